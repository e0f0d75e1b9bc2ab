// The VobSub index grammar: every key, the delay rules, the header rule, and line errors
// rejecting the whole index. Each case is a small index written to a private folder.

#include "subtitles/vobsub/vobsub_info.h"

#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// The version in the header changes how later lines are read: scale takes two values under v7 but
// one under v4, so the tests need both.
constexpr const char* kHeader7 = "# VobSub index file, v7 (do not modify this line!)\n";
constexpr const char* kHeader4 = "# VobSub index file, v4 (do not modify this line!)\n";

// Gives each test a folder of its own, deleted with the fixture, so that indexes of different
// tests can't meet.
class VobSubIndex : public ::testing::Test {
  protected:
    // Writes `text` as NAME.idx (with an empty NAME.sub beside it unless told otherwise).
    QString write(const QByteArray& text, const QString& name = QStringLiteral("movie"),
                  bool withSub = true) {
        // Returns the path of the index. Opening for writing truncates, so a test may write the
        // same name again and again, and each index replaces the last. Both files are closed on
        // return, before the parser opens them.
        const QString base = _dir.filePath(name);
        QFile idx(base + QStringLiteral(".idx"));
        EXPECT_TRUE(idx.open(QIODevice::WriteOnly));
        idx.write(text);
        // An empty data file is enough, since parsing looks only for its path; opening it for
        // writing creates it.
        if (withSub) {
            QFile sub(base + QStringLiteral(".sub"));
            EXPECT_TRUE(sub.open(QIODevice::WriteOnly));
        }
        return base + QStringLiteral(".idx");
    }

    QTemporaryDir _dir;
};

// The times of one language in stored order, in milliseconds after delays were applied, so a test
// can compare the whole list at once.
std::vector<std::int64_t> timestamps(const CNVobSubStreamInfo& stream) {
    std::vector<std::int64_t> t;
    for (const CNVobSubPos& p : stream.subPos()) t.push_back(p._timestamp);
    return t;
}

// One row of the table test: the text of an index and what must come of it. The name goes into the
// trace, so a failure tells which row it belongs to.
struct IndexCase {
    const char* name;
    QByteArray text;
    std::function<void(const CNVobSubInfo&)> check;  // null: the index must be rejected
};

}  // namespace

// Gives every setting a value in one index, most of them different from the defaults, so a key
// that is skipped shows up. The default cases are in the table below.
TEST_F(VobSubIndex, ReadsEveryKeyOfAFullIndex) {
    const QByteArray text = QByteArray(kHeader7) +
                            "# Settings\n"
                            "size: 720x576\n"
                            "org: 10, 20\n"
                            "scale: 100%, 90%\n"
                            "alpha: 80%\n"
                            "smooth: OLD\n"
                            "fadein/out: 50, 150\n"
                            "align: ON at CENTER BOTTOM\n"
                            "time offset: -00:00:01:500\n"
                            "forced subs: on\n"
                            "langidx: 1\n"
                            "palette: 000000, f0f0f0, cccccc, 999999, 3333fa, 1111bb, fa3333, bb1111, "
                            "33fa33, 11bb11, fafa33, bbbb11, 33fafa, 11bbbb, fa33fa, 80bb11bb\n"
                            "custom colors: OFF, tridx: 0000, colors: 000000, 000000, 000000, 000000\n"
                            "\n"
                            "id: en, index: 0\n"
                            "# Vob/Cell ID: 1, 2 (PTS: 3456)\n"
                            "timestamp: 00:00:01:234, filepos: 000000000\n"
                            "timestamp: 01:02:03:004, filepos: 0000AB800\n";
    const auto info = CNVobSubInfo::infoWithFile(write(text));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size(), QSizeF(720, 576));
    EXPECT_EQ(info->origin(), QPointF(10, 20));
    EXPECT_FLOAT_EQ(info->scaleX(), 1.0f);
    // Percentages become fractions, horizontal first, so 90% is 0.9 for the vertical scale.
    EXPECT_FLOAT_EQ(info->scaleY(), 0.9f);
    EXPECT_FLOAT_EQ(info->alpha(), 0.8f);
    // OLD is stored as 2, while a plain 1 stays 1, as the table below shows.
    EXPECT_EQ(info->smooth(), 2);
    // The file gives milliseconds and the accessor seconds: 50 becomes 0.05.
    EXPECT_DOUBLE_EQ(info->fadeIn(), 0.05);
    EXPECT_DOUBLE_EQ(info->fadeOut(), 0.15);
    EXPECT_TRUE(info->align());
    // Positions count from 0 in the order left, center, right and top, center, bottom. CENTER
    // BOTTOM is therefore 1 and 2.
    EXPECT_EQ(info->alignH(), 1);
    EXPECT_EQ(info->alignV(), 2);
    // The sign applies to the whole time: -00:00:01:500 is -(1000 + 500).
    EXPECT_EQ(info->timeOffset(), -1500);
    EXPECT_TRUE(info->onlyForced());
    EXPECT_EQ(info->idxInUse(), 1);
    // Six hex digits leave the top byte zero, so the alpha of an ordinary palette entry reads 0.
    EXPECT_EQ(info->originalPalette()[1], (CNVobSubColor{0xf0, 0xf0, 0xf0, 0}));
    EXPECT_EQ(info->originalPalette()[4], (CNVobSubColor{0x33, 0x33, 0xfa, 0}));
    EXPECT_EQ(info->originalPalette()[15],
              (CNVobSubColor{0xbb, 0x11, 0xbb, 0x80}));  // alpha from bits 24..31
    // The line lists colours, but OFF means they don't count as a custom palette.
    EXPECT_FALSE(info->hasCustomPalette());
    ASSERT_EQ(info->streams().size(), 1u);
    const CNVobSubStreamInfo& en = info->streams()[0];
    EXPECT_EQ(en.index(), 0);
    EXPECT_EQ(en.languageID(), QStringLiteral("en"));
    // The index has no alt: line, so the name is looked up from the code "en".
    EXPECT_EQ(en.languageName(), QStringLiteral("English"));
    ASSERT_EQ(en.subPos().size(), 2u);
    EXPECT_EQ(en.subPos()[0]._timestamp, 1234);
    EXPECT_EQ(en.subPos()[0]._pos, 0u);
    // These three come from the "# Vob/Cell ID" line. It looks like a comment but applies to the
    // timestamp after it, so lines starting with # can't simply be dropped.
    EXPECT_EQ(en.subPos()[0]._vobid, 1);
    EXPECT_EQ(en.subPos()[0]._cellid, 2);
    EXPECT_EQ(en.subPos()[0]._celltimestamp, 3456);
    // 1 h 2 min 3 s 4 ms: 3,600,000 + 120,000 + 3,000 + 4.
    EXPECT_EQ(en.subPos()[1]._timestamp, 3723004);
    // File positions are hexadecimal, with or without leading zeros.
    EXPECT_EQ(en.subPos()[1]._pos, 0xAB800u);
    EXPECT_EQ(info->subPath(), _dir.filePath(QStringLiteral("movie.sub")));
    // The data file lies beside the index, so nothing was extracted and there is no private
    // folder.
    EXPECT_TRUE(info->tempPath().isEmpty());
}

TEST_F(VobSubIndex, FixtureTable) {
    const QByteArray h7(kHeader7);
    const QByteArray h4(kHeader4);
    const std::vector<IndexCase> cases = {
        {"version 8 is rejected", "# VobSub index file, v8 (do not modify this line!)\n", nullptr},
        {"version 7 is accepted", h7, [](const CNVobSubInfo& i) { EXPECT_TRUE(i.streams().empty()); }},
        {"version 0 is accepted", "# VobSub index file, v0 (do not modify this line!)\n",
         [](const CNVobSubInfo&) {}},
        {"blank lines may precede the header", "\n   \n\t" + h7, [](const CNVobSubInfo&) {}},
        {"a comment before the header is an error", "# comment\n" + h7, nullptr},
        {"a key before the header is an error", "size: 720x576\n" + h7, nullptr},
        {"no header at all", "", [](const CNVobSubInfo& i) { EXPECT_TRUE(i.streams().empty()); }},
        {"scale with a v4 header: one value for both axes", h4 + "scale: 80%\n",
         [](const CNVobSubInfo& i) {
             EXPECT_FLOAT_EQ(i.scaleX(), 0.8f);
             EXPECT_FLOAT_EQ(i.scaleY(), 0.8f);
         }},
        {"scale with a v7 header needs two values", h7 + "scale: 80%\n", nullptr},
        {"scale with a v5 header takes two values",
         "# VobSub index file, v5 (do not modify this line!)\nscale: 80%,120%\n",
         [](const CNVobSubInfo& i) {
             EXPECT_FLOAT_EQ(i.scaleX(), 0.8f);
             EXPECT_FLOAT_EQ(i.scaleY(), 1.2f);
         }},
        {"scale with a v5 header needs two values",
         "# VobSub index file, v5 (do not modify this line!)\nscale: 80%\n", nullptr},
        {"scale with a v7 header", h7 + "scale: 80%,120%\n",
         [](const CNVobSubInfo& i) {
             EXPECT_FLOAT_EQ(i.scaleX(), 0.8f);
             EXPECT_FLOAT_EQ(i.scaleY(), 1.2f);
         }},
        {"keys left out keep full scale, full alpha and 50 ms fades", h7,
         [](const CNVobSubInfo& i) {
             EXPECT_FLOAT_EQ(i.scaleX(), 1.0f);
             EXPECT_FLOAT_EQ(i.scaleY(), 1.0f);
             EXPECT_FLOAT_EQ(i.alpha(), 1.0f);
             EXPECT_DOUBLE_EQ(i.fadeIn(), 0.05);
             EXPECT_DOUBLE_EQ(i.fadeOut(), 0.05);
         }},
        {"custom colours with transparency digits 1000",
         h7 + "custom colors: ON, tridx: 1000, colors: 112233, 445566, 778899, aabbcc\n",
         [](const CNVobSubInfo& i) {
             EXPECT_TRUE(i.hasCustomPalette());
             EXPECT_EQ(i.trIdx(), 1);
             EXPECT_EQ(i.customPalette()[0], (CNVobSubColor{0x11, 0x22, 0x33, 0}));
             EXPECT_EQ(i.customPalette()[1], (CNVobSubColor{0x44, 0x55, 0x66, 255}));
             EXPECT_EQ(i.customPalette()[2], (CNVobSubColor{0x77, 0x88, 0x99, 255}));
             EXPECT_EQ(i.customPalette()[3], (CNVobSubColor{0xaa, 0xbb, 0xcc, 255}));
         }},
        {"custom colours with digits 0101", h7 + "custom colors: 1, tridx: 0101, colors: 1, 2, 3, 4\n",
         [](const CNVobSubInfo& i) { EXPECT_EQ(i.trIdx(), 2 + 8); }},
        {"custom colours without tridx", h7 + "custom colors: ON, colors: 1, 2, 3, 4\n", nullptr},
        {"custom colours with three colours", h7 + "custom colors: ON, tridx: 0000, colors: 1, 2, 3\n",
         nullptr},
        {"custom colours with another word", h7 + "custom colors: MAYBE, tridx: 0, colors: 1, 2, 3, 4\n",
         nullptr},
        {"two languages split the positions",
         h7 + "id: en, index: 0\ntimestamp: 00:00:01:000, filepos: 0\ntimestamp: 00:00:02:000, filepos: 800\n"
              "id: de, index: 3\ntimestamp: 00:00:01:500, filepos: 1000\n",
         [](const CNVobSubInfo& i) {
             ASSERT_EQ(i.streams().size(), 2u);
             EXPECT_EQ(timestamps(i.streams()[0]), (std::vector<std::int64_t>{1000, 2000}));
             EXPECT_EQ(i.streams()[1].index(), 3);
             EXPECT_EQ(i.streams()[1].languageID(), QStringLiteral("de"));
             EXPECT_EQ(i.streams()[1].languageName(), QStringLiteral("German"));
             EXPECT_EQ(timestamps(i.streams()[1]), (std::vector<std::int64_t>{1500}));
             EXPECT_EQ(i.streams()[1].subPos()[0]._pos, 0x1000u);
         }},
        {"a language without positions still counts", h7 + "id: fr, index: 2\n",
         [](const CNVobSubInfo& i) {
             ASSERT_EQ(i.streams().size(), 1u);
             EXPECT_TRUE(i.streams()[0].subPos().empty());
         }},
        {"alt: names the language", h7 + "id: xx, index: 0\nalt:   Director's comments \r\n",
         [](const CNVobSubInfo& i) {
             EXPECT_EQ(i.streams()[0].languageID(), QStringLiteral("xx"));
             EXPECT_EQ(i.streams()[0].languageName(), QStringLiteral("Director's comments"));
         }},
        {"an unknown code names itself", h7 + "id: qq, index: 0\nid: fr, index: 1\n",
         [](const CNVobSubInfo& i) {
             EXPECT_EQ(i.streams()[0].languageName(), QStringLiteral("qq"));
             EXPECT_EQ(i.streams()[1].languageName(), QStringLiteral("French"));
         }},
        {"a timestamp before any id", h7 + "timestamp: 00:00:01:000, filepos: 0\n", nullptr},
        {"a delay before any id", h7 + "delay: 00:00:01:000\n", nullptr},
        {"alt: before any id", h7 + "alt: Name\n", nullptr},
        {"id: without index:", h7 + "id: en\n", nullptr},
        {"id: with index 32", h7 + "id: en, index: 32\n", nullptr},
        {"id: with index -1", h7 + "id: en, index: -1\n", nullptr},
        {"timestamp without filepos", h7 + "id: en, index: 0\ntimestamp: 00:00:01:000\n", nullptr},
        {"timestamp with three time values", h7 + "id: en, index: 0\ntimestamp: 00:01:000, filepos: 0\n",
         nullptr},
        {"negative delay never moves an entry before the one it follows",
         h7 + "id: en, index: 0\ntimestamp: 00:00:10:000, filepos: 0\ndelay: -00:00:02:000\n"
              "timestamp: 00:00:11:000, filepos: 800\ntimestamp: 00:00:15:000, filepos: 1000\n",
         [](const CNVobSubInfo& i) {
             // 11 s - 2 s would be 9 s: set to 10 s, and the delay is -1 s from there on.
             EXPECT_EQ(timestamps(i.streams()[0]), (std::vector<std::int64_t>{10000, 10000, 14000}));
         }},
        {"without a delay line timestamps that go backwards are kept as they are",
         h7 + "id: en, index: 0\ntimestamp: 00:00:10:000, filepos: 0\n"
              "timestamp: 00:00:05:000, filepos: 800\ntimestamp: 00:00:07:000, filepos: 1000\n",
         [](const CNVobSubInfo& i) {
             EXPECT_EQ(timestamps(i.streams()[0]), (std::vector<std::int64_t>{10000, 5000, 7000}));
         }},
        {"a positive delay leaves timestamps that go backwards as they are",
         h7 + "id: en, index: 0\ndelay: 00:00:02:000\ntimestamp: 00:00:10:000, filepos: 0\n"
              "timestamp: 00:00:05:000, filepos: 800\ntimestamp: 00:00:01:000, filepos: 1000\n",
         [](const CNVobSubInfo& i) {
             EXPECT_EQ(timestamps(i.streams()[0]), (std::vector<std::int64_t>{12000, 7000, 3000}));
         }},
        {"times are summed in 64 bits, not wrapped",
         h7 + "id: en, index: 0\ntimestamp: 700:00:00:000, filepos: 0\ndelay: 600:00:00:000\n"
              "timestamp: 200:00:00:000, filepos: 800\ndelay: -1300:00:00:000\n"
              "timestamp: -00:00:01:000, filepos: 1000\n",
         [](const CNVobSubInfo& i) {
             // The last one: -1 s - 700 h would come before 2,880,000,000 ms; it is held there.
             EXPECT_EQ(timestamps(i.streams()[0]),
                       (std::vector<std::int64_t>{2520000000, 2880000000, 2880000000}));
         }},
        {"a time offset past the 32-bit range holds at its end", h7 + "time offset: -700:00:00:000\n",
         [](const CNVobSubInfo& i) { EXPECT_EQ(i.timeOffset(), std::numeric_limits<std::int32_t>::min()); }},
        {"delays add up within a language and restart with the next",
         h7 + "id: en, index: 0\ndelay: 00:00:01:000\ndelay: 00:00:00:500\ntimestamp: 00:00:01:000, filepos: "
              "0\n"
              "id: de, index: 1\ntimestamp: 00:00:01:000, filepos: 0\n",
         [](const CNVobSubInfo& i) {
             EXPECT_EQ(timestamps(i.streams()[0]), (std::vector<std::int64_t>{2500}));
             EXPECT_EQ(timestamps(i.streams()[1]), (std::vector<std::int64_t>{1000}));
         }},
        {"a negative timestamp", h7 + "id: en, index: 0\ntimestamp: -00:00:01:000, filepos: 0\n",
         [](const CNVobSubInfo& i) {
             EXPECT_EQ(timestamps(i.streams()[0]), (std::vector<std::int64_t>{-1000}));
         }},
        {"an unknown key fails the whole index",
         h7 + "id: en, index: 0\ntimestamp: 00:00:01:000, filepos: 0\ntint: 0\n", nullptr},
        {"time offset with one value", h7 + "time offset: 250\n",
         [](const CNVobSubInfo& i) { EXPECT_EQ(i.timeOffset(), 250); }},
        {"time offset with a plus sign", h7 + "time offset: +00:00:02:000\n",
         [](const CNVobSubInfo& i) { EXPECT_EQ(i.timeOffset(), 2000); }},
        {"time offset with two values is zero, not an error", h7 + "time offset: 1:2\n",
         [](const CNVobSubInfo& i) { EXPECT_EQ(i.timeOffset(), 0); }},
        {"time offset without a value", h7 + "time offset: none\n",
         [](const CNVobSubInfo& i) { EXPECT_EQ(i.timeOffset(), 0); }},
        {"align OFF ignores the rest", h7 + "align: OFF at nowhere\n",
         [](const CNVobSubInfo& i) { EXPECT_FALSE(i.align()); }},
        {"align 1 at RIGHT CENTER", h7 + "align: 1 at right center\n",
         [](const CNVobSubInfo& i) {
             EXPECT_TRUE(i.align());
             EXPECT_EQ(i.alignH(), 2);
             EXPECT_EQ(i.alignV(), 1);
         }},
        {"align ON without at", h7 + "align: ON LEFT TOP\n", nullptr},
        {"align ON at one word", h7 + "align: ON at LEFT\n", nullptr},
        {"align ON at an unknown place", h7 + "align: ON at LEFT MIDDLE\n", nullptr},
        {"align with another word", h7 + "align: YES at LEFT TOP\n", nullptr},
        {"smooth values", h7 + "smooth: 1\n", [](const CNVobSubInfo& i) { EXPECT_EQ(i.smooth(), 1); }},
        {"smooth with another word", h7 + "smooth: MAYBE\n", nullptr},
        {"smooth without a word", h7 + "smooth:\n", nullptr},
        {"forced subs with another word", h7 + "forced subs: MAYBE\n", nullptr},
        {"forced subs 0", h7 + "forced subs: 0\n",
         [](const CNVobSubInfo& i) { EXPECT_FALSE(i.onlyForced()); }},
        {"size with one value", h7 + "size: 720\n", nullptr},
        {"org with one value", h7 + "org: 5\n", nullptr},
        {"alpha without a value", h7 + "alpha: full\n", nullptr},
        {"fadein/out with one value", h7 + "fadein/out: 50\n", nullptr},
        {"langidx without a value", h7 + "langidx: x\n", nullptr},
        {"palette with 15 colours", h7 + "palette: 0,1,2,3,4,5,6,7,8,9,a,b,c,d,e\n", nullptr},
        {"palette with 0x prefixes", h7 + "palette: 0x10,1,2,3,4,5,6,7,8,9,a,b,c,d,e,0XFF\n",
         [](const CNVobSubInfo& i) {
             EXPECT_EQ(i.originalPalette()[0].blue, 0x10);
             EXPECT_EQ(i.originalPalette()[15].blue, 0xFF);
         }},
        {"keys are found anywhere in the line", h7 + "the size: 640x480 of it\n",
         [](const CNVobSubInfo& i) { EXPECT_EQ(i.size(), QSizeF(640, 480)); }},
        {"absurd numbers saturate",
         h7 + "id: en, index: 0\ntimestamp: 99999999999:0:0:0, filepos: FFFFFFFFFFFFFFFFFFFF\n",
         [](const CNVobSubInfo& i) { EXPECT_EQ(i.streams()[0].subPos()[0]._pos, ~std::uint64_t(0)); }},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        const auto info = CNVobSubInfo::infoWithFile(write(c.text));
        if (!c.check) {
            EXPECT_FALSE(info);
            EXPECT_EQ(log.count(QStringLiteral("ERROR: CNVobSubInfo: Error parsing line: \"")), 1);
        } else {
            ASSERT_TRUE(info);
            // Codes that name no language are reported by the name lookup, and by nothing else.
            EXPECT_EQ(log.count(QStringLiteral("ERROR: ")),
                      log.count(QStringLiteral(
                          "ERROR: CNLocalizedNameForLanguageID(): Unable to create locale ref")))
                << log.lines().join('\n').toStdString();
            c.check(*info);
        }
    }
}

// The first language is complete and correct when the bad line comes, yet no index is returned:
// callers get either the whole index or none.
TEST_F(VobSubIndex, ALineErrorRejectsTheLanguagesReadBeforeIt) {
    testing_support::LogCapture log;
    const QByteArray text = QByteArray(kHeader7) +
                            "id: en, index: 0\ntimestamp: 00:00:01:000, filepos: 0\n"
                            "  tint: 0\r\n"
                            "id: de, index: 1\n";
    EXPECT_FALSE(CNVobSubInfo::infoWithFile(write(text)));
    // The line as read, leading blanks and line end included.
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR: CNVobSubInfo: Error parsing line: \"  tint: 0\r\n\".")))
        << log.lines().join('\n').toStdString();
}

// Alternates good and bad indexes, so whatever the parser remembers about having seen a header
// must start afresh with each file. If it lasted, the index with its key ahead of the header would
// pass once a good one had been read.
TEST_F(VobSubIndex, TheHeaderRuleHoldsForEveryIndexRead) {
    const QString good = write(QByteArray(kHeader7) + "id: en, index: 0\n", QStringLiteral("good"));
    // The header is present but comes second, so the first line already fails.
    const QString bad = write("id: en, index: 0\n" + QByteArray(kHeader7), QStringLiteral("bad"));
    EXPECT_TRUE(CNVobSubInfo::infoWithFile(good));
    EXPECT_FALSE(CNVobSubInfo::infoWithFile(bad));
    EXPECT_TRUE(CNVobSubInfo::infoWithFile(good));
    EXPECT_FALSE(CNVobSubInfo::infoWithFile(bad));
}

TEST_F(VobSubIndex, LongLinesAreReadInPiecesOf999Bytes) {
    // 999 bytes of a comment, then "size: 1x2" continuing the same line: the rest is a line of
    // its own and is read as a key.
    QByteArray comment = "#" + QByteArray(998, 'c');
    // The mark and 998 letters fill the first piece exactly. Were the piece one byte longer, it
    // would swallow the "s" and leave "ize: 1x2", which is no key.
    const auto info = CNVobSubInfo::infoWithFile(write(QByteArray(kHeader7) + comment + "size: 1x2\n"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size(), QSizeF(1, 2));
}

// Treats the two files differently: without the index there is no result, without the data file
// there is one whose subPath() is empty. Callers must check that path before opening it.
TEST_F(VobSubIndex, MissingFilesAreReported) {
    testing_support::LogCapture log;
    const QString path = _dir.filePath(QStringLiteral("absent.idx"));
    EXPECT_FALSE(CNVobSubInfo::infoWithFile(path));
    EXPECT_TRUE(log.contains(
        QStringLiteral("ERROR: CNVobSubInfo: Unable to open index file \"%1\" for parsing.").arg(path)));

    // An index without its data file still parses; the data file is simply unknown.
    const auto info = CNVobSubInfo::infoWithFile(
        write(QByteArray(kHeader7) + "id: en, index: 0\n", QStringLiteral("lonely"), false));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->subPath().isEmpty());
}

// The header must start at the first character and carry a version up to 7, while the words after
// the version may be missing. Skipping blank lines ahead of it is left to the reader of the file,
// as the table test shows.
TEST(VobSubIndexHeader, MatchesFromTheFirstCharacter) {
    // Starts at a value no header gives, so the check for 7 proves that the variable was written.
    // The later check for 3 proves that it is written again.
    int version = -1;
    EXPECT_TRUE(
        CNVobSubInfo::isIndexHeader("# VobSub index file, v7 (do not modify this line!)\n", &version));
    EXPECT_EQ(version, 7);
    EXPECT_TRUE(
        CNVobSubInfo::isIndexHeader("# VobSub index file, v3", &version));  // the version is what counts
    EXPECT_EQ(version, 3);
    // The version pointer may be left out when only the answer matters.
    EXPECT_FALSE(CNVobSubInfo::isIndexHeader("# VobSub index file, v8 (do not modify this line!)"));
    EXPECT_FALSE(CNVobSubInfo::isIndexHeader(" # VobSub index file, v7 (do not modify this line!)"));
    // A "v" alone is not enough: the number has to follow it directly.
    EXPECT_FALSE(CNVobSubInfo::isIndexHeader("# VobSub index file, version 7"));
    EXPECT_FALSE(CNVobSubInfo::isIndexHeader(""));
}

TEST_F(VobSubIndex, PathWithoutExtension) {
    // The directory has a dot of its own, which must not be taken for the start of the extension.
    // The next case, a file name without any extension, would be cut at "/a/b" if it were.
    EXPECT_EQ(CNVobSubInfo::pathWithoutExtension(QStringLiteral("/a/b.c/movie.idx")),
              QStringLiteral("/a/b.c/movie"));
    EXPECT_EQ(CNVobSubInfo::pathWithoutExtension(QStringLiteral("/a/b.c/movie")),
              QStringLiteral("/a/b.c/movie"));
    // A name that is only a dot and letters has no extension and stays whole; otherwise the path
    // would end in a bare slash.
    EXPECT_EQ(CNVobSubInfo::pathWithoutExtension(QStringLiteral("/a/.idx")), QStringLiteral("/a/.idx"));
    // Only the last extension goes, so "x.y.idx" keeps its "x.y".
    EXPECT_EQ(CNVobSubInfo::pathWithoutExtension(QStringLiteral("/a/x.y.idx")), QStringLiteral("/a/x.y"));
}

// Reads real indexes instead of text written for a test, so layouts the small cases don't have are
// covered too. The numbers below belong to these fixture files and must change with them.
TEST(VobSubIndexFixtures, ReadsThePairsMadeByTheAuthoringTools) {
    const auto one =
        CNVobSubInfo::infoWithFile(testing_support::dataPath(QStringLiteral("subtitles/vobsub/one.idx")));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), QSizeF(720, 576));
    // Fatal, because the next line takes the first stream.
    ASSERT_EQ(one->streams().size(), 1u);
    EXPECT_EQ(timestamps(one->streams()[0]), (std::vector<std::int64_t>{1000, 4000, 7500}));
    // Only the end of the path is compared, since the data folder's location differs between
    // machines.
    EXPECT_TRUE(one->subPath().endsWith(QStringLiteral("one.sub")));

    const auto two =
        CNVobSubInfo::infoWithFile(testing_support::dataPath(QStringLiteral("subtitles/vobsub/two.idx")));
    ASSERT_TRUE(two);
    ASSERT_EQ(two->streams().size(), 2u);
    EXPECT_EQ(two->streams()[0].languageID(), QStringLiteral("en"));
    EXPECT_EQ(two->streams()[1].languageID(), QStringLiteral("de"));
    EXPECT_EQ(two->streams()[1].index(), 1);
    // Both times come from the second language's own section, so positions of the first one
    // leaking into it would be noticed.
    EXPECT_EQ(timestamps(two->streams()[1]), (std::vector<std::int64_t>{1500, 6000}));

    const auto forced =
        CNVobSubInfo::infoWithFile(testing_support::dataPath(QStringLiteral("subtitles/vobsub/forced.idx")));
    ASSERT_TRUE(forced);
    // Checks the index-wide setting only; whether a single subpicture is forced is told by its own
    // start command, not by the index.
    EXPECT_TRUE(forced->onlyForced());
}
