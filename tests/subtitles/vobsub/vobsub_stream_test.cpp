// VobSub streams: one per language of an index, loaded on a thread of their own into timed
// picture entries placed in the subtitle frame; forced-only streams; unloading during a load.

#include "subtitles/vobsub/vobsub_subtitles.h"

#include "../subtitles_test_support.h"
#include "spu_writer.h"
#include "support/rar_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>


using namespace spu_writer;
using subtitles_test::SubtitlesTest;
using subtitles_test::waitForCount;

namespace {

// Builds small index and data file pairs in a temporary folder, reads them back as subtitle
// streams and compares the resulting entries with known times, places and pictures. A test joins
// header, language and `timestamp` lines into an index while appending encoded units to a data
// array, so that a recorded file position matches the place of its unit. `write` stores the pair,
// `streamsOf` parses the index into streams that hold no entries yet, and `preload` followed by
// `waitUntilLoaded` brings the entries in from a worker thread. Tests about unloading and
// destruction leave out that wait on purpose, to act while the worker still runs.
const QByteArray kHead =
    "# VobSub index file, v7 (do not modify this line!)\n"
    "size: 720x576\n"
    "palette: 000000, ffffff, ff0000, 00ff00, 000000, 000000, 000000, 000000, "
    "000000, 000000, 000000, 000000, 000000, 000000, 000000, 000000\n";

// "timestamp: hh:mm:ss:mmm, filepos: XXXXXXXXX" for a start in ms and a byte position.
QByteArray timestamp(int ms, qint64 filepos) {
    // The time is decimal and the position is hexadecimal, nine digits wide: 123456 ms at 0x1000
    // gives "00:02:03:456" and "000001000".
    return QStringLiteral("timestamp: %1:%2:%3:%4, filepos: %5\n")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'))
        .arg(filepos, 9, 16, QLatin1Char('0'))
        .toLatin1();
}

// A subpicture whose display area (x1..x2, y1..y2, inclusive) is opaque white everywhere, so
// that cropping keeps the area whole; `stopDate` (units of 1024/90 ms) adds a stop command.
QByteArray solidUnit(int x1, int x2, int y1, int y2, int stopDate = -1, bool forced = false) {
    Field top, bottom;
    const int lines = y2 - y1 + 1;
    for (int y = 0; y < lines; ++y) (y % 2 ? bottom : top).fillLine(1);
    std::vector<Sequence> sequences{Sequence{0, startDisplay(forced) + colours(3, 2, 1, 0) +
                                                    contrast(15, 15, 15, 0) + displayArea(x1, x2, y1, y2)}};
    // The default of -1 means no stop command, which leaves the end of the entry to the loader. A
    // date of 0 would still add one.
    if (stopDate >= 0) sequences.push_back(Sequence{stopDate, stopDisplay()});
    return unit(top.bytes(), bottom.bytes(), sequences);
}

QByteArray join(const std::vector<QByteArray>& parts) {
    QByteArray out;
    for (const QByteArray& p : parts) out.append(p);
    return out;
}

// A fixture that cannot be opened comes back as a null array, which `write` takes to mean that no
// data file is wanted. A wrong name therefore shows up as a stream count of 0 rather than as an
// error here.
QByteArray readFixture(const char* name) {
    QFile f(testing_support::dataPath(QStringLiteral("subtitles/vobsub/") + QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The values are in units of the movie's time scale, so they equal milliseconds only with the
// default scale of 1000.
std::vector<int32_t> starts(const CNSubtitles& stream) {
    std::vector<int32_t> out;
    for (const auto& subtitle : stream.subtitles()) out.push_back(subtitle->start());
    return out;
}

std::vector<int32_t> ends(const CNSubtitles& stream) {
    std::vector<int32_t> out;
    for (const auto& subtitle : stream.subtitles()) out.push_back(subtitle->end());
    return out;
}

// Gives each test its own folder and points TMPDIR into it, so that extracted data files can be
// found and their removal checked. The old value is put back afterwards because the environment
// belongs to the whole process and would otherwise lead later tests to a deleted folder.
class VobSubStream : public SubtitlesTest {
  protected:
    // Archives are extracted into the test's own temporary folder.
    void SetUp() override {
        SubtitlesTest::SetUp();
        _oldTmp = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(tmp()));
        qputenv("TMPDIR", QFile::encodeName(tmp()));
    }
    void TearDown() override {
        // `qgetenv` returns an empty array both for an unset variable and for an empty one, so
        // either is restored as unset.
        if (_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", _oldTmp);
        SubtitlesTest::TearDown();
    }
    QString tmp() const { return _dir.filePath(QStringLiteral("tmp")); }

    // Writes NAME.idx and, unless `data` is null, NAME.sub; the index's path.
    QString write(const QString& name, const QByteArray& index, const QByteArray& data = QByteArray()) {
        const QString base = _dir.filePath(name);
        EXPECT_TRUE(testing_support::writeBytes(base + QStringLiteral(".idx"), index));
        // The test is for null, not for empty: an empty but non-null array still creates a data
        // file of zero bytes.
        if (!data.isNull()) {
            EXPECT_TRUE(testing_support::writeBytes(base + QStringLiteral(".sub"), data));
        }
        return base + QStringLiteral(".idx");
    }

    // The streams of an index, for a movie of time scale `timeScale`.
    static std::vector<std::shared_ptr<CNSubtitles>> streamsOf(const QString& path,
                                                               int32_t timeScale = 1000) {
        return CNSubtitles::subtitlesWithFilePath(path, CNSubtitlesOwner(timeScale, 25.0f));
    }

    // The first stream of an index, loaded to the end.
    static std::shared_ptr<CNSubtitles> loaded(const QString& path, int32_t timeScale = 1000) {
        // Returns null when the index yields no stream, so callers check the pointer first. The
        // other streams are released on return, and the shared pointer alone keeps the first one
        // alive.
        auto streams = streamsOf(path, timeScale);
        if (streams.empty()) return nullptr;
        // `preload` starts the worker and `waitUntilLoaded` blocks until it is done. Without the
        // second call the caller could see a partial list of entries.
        streams.front()->preload();
        streams.front()->waitUntilLoaded();
        return streams.front();
    }

    QTemporaryDir _dir;
    QByteArray _oldTmp;
};

TEST_F(VobSubStream, OneStreamPerLanguageOfTheIndex) {
    EXPECT_EQ(CNSubtitles::typeForExtension(QStringLiteral("idx")), kCNVobSubSubtitlesType);
    EXPECT_TRUE(CNSubtitles::subtitleUnfilteredFileTypes().contains(QStringLiteral("idx")));

    // The two languages of the fixture, and a third reading substream 0 again.
    const QByteArray index = readFixture("two.idx") + "\nid: fr, index: 0\n" + timestamp(1000, 0) +
                             timestamp(4000, 0x1000) + timestamp(7500, 0x2000);
    // The added French language points at positions 0, 0x1000 and 0x2000 of substream 0, so it
    // must give the same starts as the English one.
    const auto streams = streamsOf(write(QStringLiteral("three"), index, readFixture("two.sub")));
    ASSERT_EQ(streams.size(), 3u);
    const QStringList titles = {"English, three.idx", "German, three.idx", "French, three.idx"};
    for (size_t i = 0; i < streams.size(); ++i) {
        SCOPED_TRACE(i);
        auto* stream = dynamic_cast<CNVobSubSubtitles*>(streams[i].get());
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->type(), kCNVobSubSubtitlesType);
        // The stream index is the language's place in the index file, not its substream number:
        // French is stream 2 but reads substream 0.
        EXPECT_EQ(stream->streamIndex(), int32_t(i));
        EXPECT_EQ(stream->title(), titles[int(i)]);
        EXPECT_TRUE(stream->isImageBased());
        EXPECT_TRUE(stream->isThreaded());
        EXPECT_FALSE(stream->isTextBased());
        EXPECT_FALSE(stream->onlyForced());
        EXPECT_EQ(stream->info(), dynamic_cast<CNVobSubSubtitles&>(*streams[0]).info());  // one parse
        EXPECT_EQ(stream->size(), QSizeF(720, 576));
        // 720 / 576 = 1.25, the plain ratio of the frame's size in pixels.
        EXPECT_FLOAT_EQ(stream->aspectRatio(), 1.25f);
        EXPECT_FALSE(stream->isLoaded());
    }
    // Each stream reads its own language's subpictures.
    const std::vector<std::vector<int32_t>> expected = {{1000, 4000, 7500}, {1500, 6000}, {1000, 4000, 7500}};
    for (size_t i = 0; i < streams.size(); ++i) {
        streams[i]->preload();
        streams[i]->waitUntilLoaded();
        EXPECT_EQ(starts(*streams[i]), expected[i]) << i;
    }
}

TEST_F(VobSubStream, ContentTest) {
    const QByteArray data = readFixture("one.sub");
    // The fixture without its first line, so that the version 8 case differs from a good index in
    // nothing but the header.
    const QByteArray body = readFixture("one.idx").mid(readFixture("one.idx").indexOf('\n') + 1);
    // `valid` and `streams` are separate because the format check passes files that the full parse
    // then gives no streams for: a malformed line or an index without a language is valid with 0
    // streams. The header must start at the very first byte, so a leading space or blank line
    // already fails the check.
    struct Case {
        const char* name;
        QByteArray index;
        bool withData;
        bool withArchive;
        bool valid;
        size_t streams;
    };
    const Case cases[] = {
        {"the fixture", readFixture("one.idx"), true, false, true, 1},
        {"header after a space", " " + readFixture("one.idx"), true, false, false, 0},
        {"header after a blank line", "\n" + readFixture("one.idx"), true, false, false, 0},
        {"version 8", "# VobSub index file, v8 (do not modify this line!)\n" + body, true, false, false, 0},
        {"no data file beside", readFixture("one.idx"), false, false, false, 0},
        {"an archive beside", readFixture("one.idx"), false, true, true, 1},
        {"an empty file", "", true, false, false, 0},
        {"a malformed line", readFixture("one.idx") + "tint: 0\n", true, false, true, 0},
        {"no language", kHead, true, false, true, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("c%1").arg(n++);
        const QString path = write(name, c.index, c.withData ? data : QByteArray());
        // The archive's content is deliberately useless. Its presence under the same base name is
        // enough for the index to count as valid and to give a stream.
        if (c.withArchive) {
            ASSERT_TRUE(testing_support::writeBytes(_dir.filePath(name + QStringLiteral(".rar")),
                                                    QByteArray("Rar!, but not really")));
        }
        EXPECT_EQ(CNVobSubSubtitles::isFileFormatValid(path), c.valid);
        EXPECT_EQ(streamsOf(path).size(), c.streams);
    }
    // A capitalised extension is found in the probing order.
    const QString upper = _dir.filePath(QStringLiteral("UPPER.IDX"));
    ASSERT_TRUE(testing_support::writeBytes(upper, readFixture("one.idx")));
    ASSERT_TRUE(testing_support::writeBytes(_dir.filePath(QStringLiteral("UPPER.sub")), data));
    // The lookup by extension is case-sensitive and answers -1 for "IDX", so the stream below can
    // only come from looking at the file's content.
    EXPECT_EQ(CNSubtitles::typeForExtension(QStringLiteral("IDX")), -1);
    ASSERT_EQ(streamsOf(upper).size(), 1u);
    EXPECT_EQ(streamsOf(upper)[0]->type(), kCNVobSubSubtitlesType);
}

TEST_F(VobSubStream, LoadsThePairsOfTheAuthoringTools) {
    struct Pair {
        const char* name;
        size_t language;
        std::vector<int32_t> starts;  // as in the SRT the pair was made from, in ms
        std::vector<int32_t> ends;
    };
    const Pair pairs[] = {
        {"one", 0, {1000, 4000, 7500}, {2500, 5200, 9000}},
        {"two", 0, {1000, 4000, 7500}, {2500, 5200, 9000}},
        {"two", 1, {1500, 6000}, {3000, 7000}},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.name) + " " + std::to_string(p.language));
        auto streams = streamsOf(subtitles_test::fixture("vobsub/") + QLatin1String(p.name) + ".idx");
        ASSERT_GT(streams.size(), p.language);
        auto& stream = dynamic_cast<CNVobSubSubtitles&>(*streams[p.language]);
        stream.preload();
        // `isLoaded` is already true here, before the wait: it tells that a load was begun, not
        // that the entries are complete.
        EXPECT_TRUE(stream.isLoaded());
        stream.waitUntilLoaded();
        EXPECT_EQ(starts(stream), p.starts);
        const auto entries = stream.subtitles();
        ASSERT_EQ(entries.size(), p.ends.size());

        // Each entry holds its subpicture as the packet decodes it, placed with y upward.
        const CNVobSubInfo& info = *stream.info();
        QFile data(info.subPath());
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        const CNVobSubStreamInfo& language = *stream.streamInfo();
        for (size_t k = 0; k < entries.size(); ++k) {
            SCOPED_TRACE(k);
            const CNSubtitle& entry = *entries[k];
            // Stop dates are whole 1024/90 ms steps; the re-encode rounds down once more.
            EXPECT_NEAR(entry.end(), p.ends[k], 2 * 1024 / 90);
            EXPECT_TRUE(entry.text().isNull());
            EXPECT_FALSE(entry.forced());
            // The same packet is read and decoded a second time, directly from the data file, as
            // the reference for what the worker stored.
            auto packet = CNVobSubPacket::packetWithFile(&data, language.subPos()[k], language.index());
            ASSERT_TRUE(packet);
            const QImage picture = packet->decodeWithInfo(info);
            EXPECT_EQ(entry.image(), picture);
            const CNVobSubPacket::Box box = packet->rect();
            // Subpicture rows count downward and the subtitle frame upward, so the lower edge
            // becomes the origin. `bottom` is exclusive: for rows 500 to 559 it is 560, which
            // gives y = 576 - 560 = 16.
            EXPECT_EQ(entry.rect(), QRectF(box.left, 576 - box.bottom, box.width(), box.height()));
            EXPECT_EQ(entry.imageSize(), QSizeF(picture.size()));
        }
        // Lookups: inside the first entry, between two, before the first.
        EXPECT_EQ(stream.subtitleForTime(p.starts[0] + 100), entries[0]);
        // The first entry ends long before the second starts, for example near 2500 against 4000
        // ms, so 3900 falls in a gap and finds nothing.
        EXPECT_FALSE(stream.subtitleForTime(p.starts[1] - 100));
        EXPECT_FALSE(stream.subtitleForTime(p.starts[0] - 100));
    }
}

TEST_F(VobSubStream, PlacementInTheFrame) {
    // The display area x 100..619, y 500..559: a 520 x 60 picture, kept whole by the crop.
    const QByteArray data = join(blocks(0, solidUnit(100, 619, 500, 559)));
    struct Case {
        // Index lines put between the header and the language line, so they are in force when the
        // timestamp is read.
        const char* lines;
        QRectF rect;
    };
    // With align ON, `org` is the anchor point: RIGHT CENTER at 700, 288 gives left 700 - 520 =
    // 180 and lower edge 288 + 30 = 318, so y = 576 - 318 = 258. With align OFF or absent, `org`
    // is added to the display area: 100 + 360 = 460 and 560 + 560 = 1120, so y = -544, outside the
    // frame and not clamped. Scaling comes before the offset: 100 * 0.5 + 10 = 60, and the lower
    // edge 560 * 0.5 + 20 = 300 gives y = 276.
    const Case cases[] = {
        {"", QRectF(100, 16, 520, 60)},
        {"org: 360, 560\nalign: ON at CENTER BOTTOM\n", QRectF(100, 16, 520, 60)},
        {"org: 8, 8\nalign: ON at LEFT TOP\n", QRectF(8, 508, 520, 60)},
        {"org: 700, 288\nalign: ON at RIGHT CENTER\n", QRectF(180, 258, 520, 60)},
        {"org: 360, 560\nalign: OFF at CENTER BOTTOM\n", QRectF(460, -544, 520, 60)},
        {"org: 10, 20\nscale: 50%, 50%\n", QRectF(60, 276, 260, 30)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const QString path = write(QStringLiteral("p%1").arg(n++),
                                   kHead + c.lines + "id: en, index: 0\n" + timestamp(5000, 0), data);
        const auto stream = loaded(path);
        ASSERT_TRUE(stream);
        ASSERT_EQ(stream->count(), 1u);
        const auto entry = stream->subtitles()[0];
        EXPECT_EQ(entry->rect(), c.rect);
        // Scaling changes only the size at which the picture is drawn; the stored pixels stay at
        // 520 x 60.
        EXPECT_EQ(entry->image().size(), QSize(520, 60));
        EXPECT_EQ(entry->imageSize(), c.rect.size());  // drawn scaled by the index's factors
    }
}

TEST_F(VobSubStream, TimesInMovieUnits) {
    // Stop dates: 176 (2002 ms), none, 79 (898 ms), none.
    const std::vector<QByteArray> units = {solidUnit(0, 9, 0, 1, 176), solidUnit(0, 9, 0, 1),
                                           solidUnit(0, 9, 0, 1, 79), solidUnit(0, 9, 0, 1)};
    QByteArray data;
    QByteArray index = kHead + "id: en, index: 0\n";
    const int at[] = {5000, 10000, 12000, 12500};
    for (size_t i = 0; i < units.size(); ++i) {
        // The position is taken before the unit is appended, so it names the unit's first byte.
        // Swapping the two lines would make each timestamp point at the following unit.
        index += timestamp(at[i], data.size());
        data += join(blocks(0, units[i]));
    }
    // Time scale 600 makes rounding visible. Stop date 176 is 176 * 1024 / 90 = 2002 ms, so the
    // first entry ends at 7002 ms, or 4201.2 units, rounded down to 4201. The third would end at
    // 12898 ms, or 7738 units, which lies past the next start at 7500.
    const auto stream = loaded(write(QStringLiteral("times"), index, data), 600);
    ASSERT_TRUE(stream);
    EXPECT_EQ(starts(*stream), (std::vector<int32_t>{3000, 6000, 7200, 7500}));
    // 7002 ms; until the next start; cut back to the next start; the last without a stop lasts
    // no time.
    EXPECT_EQ(ends(*stream), (std::vector<int32_t>{4201, 7200, 7500, 7500}));
    // A subpicture at 5000 ms shown for 2000 ms, in a movie of time scale 600.
    EXPECT_EQ(dynamic_cast<CNVobSubSubtitles&>(*stream).entryTimes(5000, 2000), std::make_pair(3000, 4200));
}

TEST_F(VobSubStream, ForcedSubsShowOnlyForcedEntries) {
    const QByteArray index = readFixture("forced.idx");
    const QByteArray data = readFixture("forced.sub");
    for (const bool onlyForced : {true, false}) {
        SCOPED_TRACE(onlyForced);
        QByteArray text = index;
        // Both runs use the same subpictures and differ in this one setting, so any difference in
        // the lookups comes from the index and not from the data.
        if (!onlyForced) text.replace("forced subs: ON", "forced subs: OFF");
        const auto stream = loaded(write(QStringLiteral("forced%1").arg(onlyForced), text, data));
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->onlyForced(), onlyForced);
        const auto entries = stream->subtitles();
        // The setting does not drop entries while loading: three are stored in either case, and
        // the choice is made in the lookup.
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_FALSE(entries[0]->forced());
        EXPECT_FALSE(entries[1]->forced());
        EXPECT_TRUE(entries[2]->forced());
        // At 1500 ms there is an ordinary entry. It is found with the setting off and hidden with
        // it on, while the forced one at 7500 shows both ways.
        EXPECT_EQ(stream->subtitleForTime(1500), onlyForced ? nullptr : entries[0]);
        EXPECT_EQ(stream->subtitleForTime(7500), entries[2]);
    }
}

TEST_F(VobSubStream, UnloadWhileLoadingThenReload) {
    // Many small subpictures, all from the one block: a load that takes a while.
    constexpr int kCount = 50000;
    QByteArray index = kHead + "id: en, index: 0\n";
    // Starts are 100 ms apart. Stop date 9 is 102 ms, so each entry but the last is cut back to
    // the next start and the entries follow one another without gaps.
    for (int i = 0; i < kCount; ++i) index += timestamp(i * 100, 0);
    const QString path = write(QStringLiteral("long"), index, join(blocks(0, solidUnit(0, 7, 0, 1, 9))));
    auto streams = streamsOf(path);
    ASSERT_EQ(streams.size(), 1u);
    CNSubtitles& stream = *streams[0];

    // The worker reports its entry count only as a trace line, so tracing has to be on from before
    // the load until `unload` returns.
    gTracingEnabled = true;
    testing_support::LogCapture log;
    stream.preload();
    // Lookups go on while entries arrive.
    for (int t = 0; stream.count() < 10 && t < 100000; ++t) stream.subtitleForTime((t % 50) * 100 + 50);
    ASSERT_TRUE(waitForCount(stream, 10));
    // The checks below rely on the worker having ended when this returns: the count must stay 0,
    // and the closing line must already be in the log.
    stream.unload();
    gTracingEnabled = false;
    EXPECT_FALSE(stream.isLoaded());
    EXPECT_EQ(stream.count(), 0u);
    // Time 50 lies inside the first entry, which had been loaded, so finding nothing shows that
    // the entries were really dropped.
    EXPECT_FALSE(stream.subtitleForTime(50));
    // The load stopped after the entry it was reading.
    const QRegularExpression endLine(
        QStringLiteral("CNVobSubSubtitles: End parsing subtitles, (\\d+) entries"));
    // Stays at -1 if the worker logged no closing line, which then fails the lower bound below.
    int loadedBeforeUnload = -1;
    for (const QString& line : log.lines()) {
        const auto match = endLine.match(line);
        if (match.hasMatch()) loadedBeforeUnload = match.captured(1).toInt();
    }
    EXPECT_GE(loadedBeforeUnload, 10);
    // Fewer than 50,000 entries proves that the load was cut short. The large number is what keeps
    // it from finishing before `unload` is called.
    EXPECT_LT(loadedBeforeUnload, kCount);

    // Selected again: loaded from the first subpicture on.
    stream.preload();
    ASSERT_TRUE(waitForCount(stream, 1));
    // The list is taken while the worker still appends. A start of 0 shows that the second load
    // began anew instead of going on where the first one stopped.
    EXPECT_EQ(stream.subtitles()[0]->start(), 0);
    stream.waitUntilLoaded();
    EXPECT_EQ(stream.count(), size_t(kCount));
    // Entry 1234 covers 123400 up to 123500, so 123456 falls inside it.
    EXPECT_EQ(stream.subtitleForTime(123456)->start(), 123400);

    // A stream destroyed while it loads stops; the index stays with the other holders.
    auto again = streamsOf(path);
    auto info = dynamic_cast<CNVobSubSubtitles&>(*again[0]).info();
    again[0]->preload();
    ASSERT_TRUE(waitForCount(*again[0], 1));
    again.clear();
    // Only the local pointer is left, so neither the destroyed stream nor its worker still holds
    // the index.
    EXPECT_EQ(info.use_count(), 1);
}

TEST_F(VobSubStream, DamagedSubpicturesAreLeftOut) {
    QByteArray data;
    QByteArray index = kHead + "id: en, index: 0\n";
    // Notes the position first and then appends, so a damaged unit takes up its own place and the
    // units after it keep correct positions.
    auto add = [&](int ms, const QByteArray& unitBytes) {
        index += timestamp(ms, data.size());
        data += join(blocks(0, unitBytes));
    };
    add(1000, solidUnit(0, 9, 0, 1, 90));
    add(2000, QByteArray(8, '\0'));  // a unit of size 0
    add(3000, solidUnit(0, 9, 0, 1, 90));
    index += timestamp(4000, 0x100000);  // past the end of the data file
    add(5000, solidUnit(0, 9, 0, 1, 90));
    testing_support::LogCapture log;
    const auto stream = loaded(write(QStringLiteral("damaged"), index, data));
    ASSERT_TRUE(stream);
    // The two bad subpictures at 2000 and 4000 ms neither end the load nor leave empty entries
    // behind.
    EXPECT_EQ(starts(*stream), (std::vector<int32_t>{1000, 3000, 5000}));
    // Failures are gathered into one message for the whole load, not logged one by one.
    EXPECT_EQ(log.count(QStringLiteral("ERROR: ")), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(
        log.contains(QStringLiteral("ERROR: CNVobSubSubtitles: Left out 2 of the 5 subpictures of "
                                    "\"damaged.sub\": they could not be read.")));
}

TEST_F(VobSubStream, MissingDataFileLoadsNothing) {
    const QString path = write(QStringLiteral("gone"), readFixture("one.idx"), readFixture("one.sub"));
    auto streams = streamsOf(path);
    ASSERT_EQ(streams.size(), 1u);
    ASSERT_TRUE(QFile::remove(_dir.filePath(QStringLiteral("gone.sub"))));
    testing_support::LogCapture log;
    streams[0]->preload();
    streams[0]->waitUntilLoaded();
    EXPECT_TRUE(streams[0]->isLoaded());
    EXPECT_TRUE(streams[0]->loadFailed());
    EXPECT_EQ(streams[0]->count(), 0u);
    EXPECT_FALSE(streams[0]->subtitleForTime(1500));
    EXPECT_TRUE(log.contains(
        QStringLiteral("ERROR: CNVobSubSubtitles: Unable to open subtitles file \"gone.sub\" for reading.")));

    // A stream made without an index has no language and loads nothing either.
    const auto bare = CNVobSubSubtitles::formatClass().newStream(path, CNSubtitlesOwner(1000, 25.0f));
    EXPECT_EQ(bare->title(), QStringLiteral("gone.idx"));
    bare->preload();
    bare->waitUntilLoaded();
    EXPECT_EQ(bare->count(), 0u);
    EXPECT_TRUE(bare->loadFailed());
    EXPECT_EQ(log.count(QStringLiteral("Unable to open subtitles file \"gone.sub\"")), 2);
}

TEST_F(VobSubStream, DataFileFromAnArchive) {
    // No data is passed, so no data file lies beside the index and the stream must take it from
    // the archive.
    const QString path = write(QStringLiteral("Movie"), readFixture("one.idx"));
    // The member is named in capitals while the index is "Movie", so it has to be matched without
    // regard to case.
    const testing_support::RarMember member{
        testing_support::RarMember::Kind::File, "MOVIE.SUB", readFixture("one.sub"), {}};
    ASSERT_TRUE(testing_support::writeBytes(_dir.filePath(QStringLiteral("Movie.rar")),
                                            testing_support::makeStoredRar4({member})));
    {
        auto streams = streamsOf(path);
        ASSERT_EQ(streams.size(), 1u);
        const QString folder = dynamic_cast<CNVobSubSubtitles&>(*streams[0]).info()->tempPath();
        // The folder is compared with the canonical path because the temporary directory may be
        // reached through a symbolic link, which would make the plain prefixes differ.
        EXPECT_TRUE(folder.startsWith(QFileInfo(tmp()).canonicalFilePath()));
        streams[0]->preload();
        streams[0]->waitUntilLoaded();
        EXPECT_EQ(starts(*streams[0]), (std::vector<int32_t>{1000, 4000, 7500}));
        // The folder outlives the load itself: it stays as long as a stream holds the index, here
        // until the end of this block.
        EXPECT_TRUE(QFileInfo::exists(folder));
    }
    // The extracted folder went with the last stream of the index.
    EXPECT_TRUE(QDir(tmp()).isEmpty());
}

}  // namespace
