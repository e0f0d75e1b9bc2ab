// The wider subtitle search around a movie: Subs/ folders (any case, one folder per episode),
// files of other releases, archives, their order and titles, another episode's files left out,
// archives extracted only when asked, hostile archives refused without a write outside, the
// setting that turns the search off, and names that are not UTF-8 in each place.

#include "subtitles_test_support.h"
#include "zip_writer.h"

#include "platform/core/file_names.h"
#include "platform/system/archive.h"
#include "subtitles/string_encodings.h"
#include "subtitles/subtitle_source.h"
#include "subtitles/subtitle_source_archive.h"
#include "subtitles/subtitle_source_names.h"
#include "support/native_files.h"
#include "support/rar_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <gmock/gmock.h>

#include <memory>

using subtitles_test::makeStoredZip;
using subtitles_test::SubtitlesTest;
using subtitles_test::ZipMember;

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QByteArray kSubRip =
    "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n2\n00:00:03,000 --> 00:00:04,000\nAgain\n";
const QByteArray kMicroDVD = "{25}{50}Bonjour\n{75}{100}Encore\n";

class SubtitleSearch : public SubtitlesTest {
  protected:
    void SetUp() override {
        SubtitlesTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(movies()));
        ASSERT_TRUE(QDir().mkpath(temporary()));
        CNSubtitleArchive::setTemporaryRoot(temporary());
    }
    void TearDown() override {
        CNSubtitleArchive::setTemporaryRoot({});
        SubtitlesTest::TearDown();
    }

    // A fresh folder for each case of a table: a folder's listing is kept a few seconds.
    QString movies() const { return _dir.filePath(QStringLiteral("movies%1").arg(_case)); }
    void nextCase() { ++_case; }
    QString temporary() const { return _dir.filePath(QStringLiteral("tmp")); }

    void write(const QString& relative, const QByteArray& bytes) {
        const QString path = movies() + QLatin1Char('/') + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(testing_support::writeBytes(path, bytes)) << relative.toStdString();
    }

    CNSubtitleSource::SubtitleList search(const QString& movie, const QStringList& taken = {}) {
        write(movie, "not a movie");
        return CNSubtitleSource::registry().streamsAroundMovie(movies() + QLatin1Char('/') + movie, taken,
                                                               CNSubtitlesOwner(1000, 25.0f));
    }

    static QStringList titles(const CNSubtitleSource::SubtitleList& streams) {
        QStringList out;
        for (const auto& stream : streams) out << stream->title();
        return out;
    }

    // The private folders of extractions in the temporary folder.
    QStringList extractions() const {
        return QDir(temporary())
            .entryList({platform::ExtractedArchive::privateFolderPrefix() + '*'},
                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir _dir;
    int _case = 0;
};

// A 7z archive of one file, made with libarchive's writer (no 7z writer of the tests' own).
QByteArray make7z(const char* name, const QByteArray& data) {
    QByteArray out(64 * 1024, '\0');
    size_t used = 0;
    const std::unique_ptr<struct archive, int (*)(struct archive*)> writer(archive_write_new(),
                                                                           archive_write_free);
    archive_write_set_format_7zip(writer.get());
    archive_write_open_memory(writer.get(), out.data(), size_t(out.size()), &used);
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                         archive_entry_free);
    archive_entry_set_pathname(entry.get(), name);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), data.size());
    archive_write_header(writer.get(), entry.get());
    archive_write_data(writer.get(), data.constData(), size_t(data.size()));
    archive_write_close(writer.get());
    out.resize(qsizetype(used));
    return out;
}

std::shared_ptr<CNSubtitles> resolvedAfterExtraction(CNArchivedSubtitles& stream) {
    bool done = false;
    stream.archive()->extract([&] { done = true; });
    EXPECT_TRUE(testing_support::waitUntil([&] { return done; }, 60));
    return stream.resolved();
}

}  // namespace

TEST(SubtitleNames, TitlesEpisodesAndLanguagesFromNames) {
    struct Case {
        const char* name;
        QStringList title;
        const char* episode;
        const char* language;
    };
    const Case cases[] = {
        {"Film.2019.1080p.BluRay.x264", {"film", "2019"}, "", ""},
        {"Film.2019.720p.WEB.fre", {"film", "2019"}, "", "fr"},
        {"Show S01E02 Title", {"show"}, "s01e02", ""},
        {"show.1x02.en", {"show"}, "s01e02", "en"},
        {"Film.en", {"film"}, "", "en"},
        {"2_English", {"2"}, "", "en"},
        {"English", {"english"}, "", "en"},
        {"It.2017", {"it", "2017"}, "", ""},
    };
    for (const Case& c : cases) {
        const CNSubtitleName name = CNSubtitleName::parse(QLatin1String(c.name));
        EXPECT_EQ(name.title, c.title) << c.name;
        EXPECT_EQ(name.episode, QLatin1String(c.episode)) << c.name;
        EXPECT_EQ(name.language, QLatin1String(c.language)) << c.name;
    }
    const auto same = [](const char* a, const char* b) {
        return CNSubtitleName::parse(QLatin1String(a)).sameMovie(CNSubtitleName::parse(QLatin1String(b)));
    };
    EXPECT_TRUE(same("Film.2019.1080p.BluRay.x264", "Film.2019.720p.WEB"));
    EXPECT_TRUE(same("Show S01E02 Title", "show.s01e02"));
    EXPECT_TRUE(same("Film (2019)", "film"));
    EXPECT_FALSE(same("Show S01E02 Title", "show.s01e03"));
    EXPECT_FALSE(same("Film.2019", "Other.Film.2019"));
}

TEST_F(SubtitleSearch, FoldersThenOtherReleasesThenArchivesAnotherEpisodeLeftOut) {
    write(QStringLiteral("Show S01E02 Title.srt"), kSubRip);  // the name-prefix rule's
    write(QStringLiteral("Subs/English.srt"), kSubRip);
    write(QStringLiteral("Subs/2_French.srt"), kSubRip);
    write(QStringLiteral("Subs/Show.S01E03.srt"), kSubRip);
    write(QStringLiteral("Subs/Show.S01E02/German.srt"), kSubRip);
    write(QStringLiteral("Subs/Show.S01E03/Italian.srt"), kSubRip);
    write(QStringLiteral("show.s01e02.720p.WEB.fre.srt"), kSubRip);
    write(QStringLiteral("show.s01e03.srt"), kSubRip);
    write(QStringLiteral("Other.Show.S01E02.srt"), kSubRip);
    write(
        QStringLiteral("Show.S01E02.zip"),
        makeStoredZip({{"English.srt", kSubRip}, {"Show.S01E03.srt", kSubRip}, {"spanish.sub", kMicroDVD}}));
    write(QStringLiteral("Show.S01E03.zip"), makeStoredZip({{"English.srt", kSubRip}}));

    const auto streams =
        search(QStringLiteral("Show S01E02 Title.mkv"), {QStringLiteral("Show S01E02 Title.srt")});
    EXPECT_EQ(titles(streams),
              (QStringList{"French, Subs/2_French.srt", "English, Subs/English.srt",
                           "German, Subs/Show.S01E02/German.srt", "French, show.s01e02.720p.WEB.fre.srt",
                           "English, in Show.S01E02.zip", "Spanish, in Show.S01E02.zip"}));
}

TEST_F(SubtitleSearch, EveryKindOfSubtitleFolderAndOtherReleasesOfAFilm) {
    const char* folders[] = {"Subs", "SUBTITLES", "sub", "Subtitles"};
    for (const char* folder : folders) {
        nextCase();
        write(QStringLiteral("%1/Film.en.srt").arg(QLatin1String(folder)), kSubRip);
        const auto streams = search(QStringLiteral("Film.mkv"));
        EXPECT_EQ(titles(streams),
                  QStringList{QStringLiteral("English, %1/Film.en.srt").arg(QLatin1String(folder))})
            << folder;
    }
    nextCase();
    // A folder shared by two films: the other one's file stays out.
    write(QStringLiteral("Subs/2_English.srt"), kSubRip);
    write(QStringLiteral("Subs/Film.2019.fr.srt"), kSubRip);
    write(QStringLiteral("Subs/Other.Film.fr.srt"), kSubRip);
    write(QStringLiteral("Film.2019.720p.WEB.srt"), kSubRip);
    write(QStringLiteral("Film.2021.srt"), kSubRip);
    write(QStringLiteral("Other/English.srt"), kSubRip);
    const auto streams = search(QStringLiteral("Film.2019.1080p.BluRay.x264.mkv"));
    EXPECT_EQ(titles(streams), (QStringList{"English, Subs/2_English.srt", "French, Subs/Film.2019.fr.srt",
                                            "Film.2019.720p.WEB.srt"}));
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams.back()->type(), kCNSubRipSubtitlesType);
}

TEST_F(SubtitleSearch, AZipGivesAStreamPerFileExtractedOnlyWhenAskedAndRemovedWithTheStreams) {
    write(QStringLiteral("Film.fr.zip"),
          makeStoredZip({{"Film.srt", kSubRip}, {"Film.sub", kMicroDVD}, {"readme.nfo", "made by"}}));
    auto streams = search(QStringLiteral("Film.mkv"));
    ASSERT_EQ(titles(streams), (QStringList{"French, in Film.fr.zip", "French, in Film.fr.zip"}));
    EXPECT_TRUE(extractions().isEmpty()) << "extracted before a stream was selected";

    auto* subrip = dynamic_cast<CNArchivedSubtitles*>(streams[0].get());
    auto* microdvd = dynamic_cast<CNArchivedSubtitles*>(streams[1].get());
    ASSERT_TRUE(subrip && microdvd);
    std::shared_ptr<CNSubtitles> first = resolvedAfterExtraction(*subrip);
    std::shared_ptr<CNSubtitles> second = resolvedAfterExtraction(*microdvd);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->type(), kCNSubRipSubtitlesType);
    EXPECT_EQ(second->type(), kCNMicroDVDSubtitlesType);
    EXPECT_EQ(first->title(), QStringLiteral("French, in Film.fr.zip"));
    // Saved and restored by the member in the archive, not by the extracted file.
    EXPECT_EQ(first->path(), movies() + QStringLiteral("/Film.fr.zip/film.srt"));
    EXPECT_EQ(streams[0]->path(), first->path());
    first->preloadWithEncoding(kCNAutomaticStringEncoding, 3);
    second->preloadWithEncoding(kCNAutomaticStringEncoding, 3);
    first->waitUntilLoaded();
    second->waitUntilLoaded();
    EXPECT_EQ(first->count(), 2u);
    EXPECT_EQ(second->count(), 2u);
    ASSERT_EQ(extractions().size(), 1);
    const QString folder = temporary() + QLatin1Char('/') + extractions().front();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Film.fr/readme.nfo")));

    // Released (the movie is no longer current) and let go: the folder goes.
    subrip->archive()->release();
    EXPECT_TRUE(QFileInfo::exists(folder)) << "removed while a stream still reads it";
    streams.clear();
    first.reset();
    EXPECT_TRUE(QFileInfo::exists(folder)) << "removed while a stream still reads it";
    second.reset();
    EXPECT_TRUE(extractions().isEmpty());
}

TEST_F(SubtitleSearch, HostileZipsGiveNoStreamsNoWriteOutsideAndALogLine) {
    std::vector<ZipMember> many;
    for (int i = 0; i < 10000; ++i) many.push_back({QStringLiteral("f%1.srt").arg(i).toUtf8(), "x"});
    struct Case {
        const char* what;
        std::vector<ZipMember> members;
        const char* line;
    };
    const Case cases[] = {
        {"traversal",
         {{"../../escaped.srt", kSubRip}, {"/tmp/absolute-escaped.srt", kSubRip}},
         "Skipping member \"../../escaped.srt\" of \"Film.zip\": name contains \"..\""},
        {"link",
         {{"Film.srt", "../../escaped.srt", true}},
         "Skipping member \"Film.srt\" of \"Film.zip\": links"},
        {"2 GiB entry",
         {{"Film.srt", kSubRip, false, 0x80000000u}},
         "Refusing archive \"Film.zip\": it unpacks to more than"},
        {"10,000 entries", many, "Refusing archive \"Film.zip\": it holds more than 1000 members"},
    };
    for (const Case& c : cases) {
        nextCase();
        write(QStringLiteral("Film.zip"), makeStoredZip(c.members));
        testing_support::LogCapture log;
        EXPECT_TRUE(search(QStringLiteral("Film.mkv")).empty()) << c.what;
        EXPECT_TRUE(log.contains(QString::fromUtf8("ERROR: ExtractedArchive: ") + QLatin1String(c.line)))
            << c.what << "\n"
            << log.lines().join('\n').toStdString();
        // Extracted as a whole all the same: nothing lands outside the private folder.
        auto extracted =
            platform::ExtractedArchive::extract(movies() + QStringLiteral("/Film.zip"),
                                                QStringLiteral("Film"), CNSubtitleArchive::extractOptions());
        EXPECT_FALSE(QFileInfo::exists(_dir.filePath(QStringLiteral("escaped.srt")))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(movies() + QStringLiteral("/escaped.srt"))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute-escaped.srt"))) << c.what;
        if (extracted) {
            EXPECT_EQ(extracted->writtenMembers(), 0) << c.what;
        }
    }
}

TEST_F(SubtitleSearch, TheSettingTurnsTheWiderSearchOff) {
    write(QStringLiteral("Subs/English.srt"), kSubRip);
    write(QStringLiteral("Film.zip"), makeStoredZip({{"Film.srt", kSubRip}}));
    EXPECT_EQ(search(QStringLiteral("Film.mkv")).size(), 2u);
    defaults()->setBool(false, CNSubtitlesWiderSearch);
    EXPECT_TRUE(search(QStringLiteral("Film.mkv")).empty());
}

TEST_F(SubtitleSearch, AnIndexWithItsPicturesInARarGetsAStreamPerLanguageExtractedWhenSelected) {
    QFile index(testing_support::dataPath(QStringLiteral("subtitles/vobsub/two.idx")));
    QFile data(testing_support::dataPath(QStringLiteral("subtitles/vobsub/two.sub")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly) && data.open(QIODevice::ReadOnly));
    write(QStringLiteral("Film.idx"), index.readAll());
    write(QStringLiteral("Film.rar"),
          testing_support::makeStoredRar5(
              {{testing_support::RarMember::Kind::File, "readme.txt", "x", {}},
               {testing_support::RarMember::Kind::File, "Film.SUB", data.readAll(), {}}}));
    auto streams = CNSubtitleSource::registry().subtitlesWithFilePath(movies() + QStringLiteral("/Film.idx"),
                                                                      CNSubtitlesOwner(1000, 25.0f));
    ASSERT_EQ(titles(streams), (QStringList{"English, Film.idx", "German, Film.idx"}));
    EXPECT_TRUE(extractions().isEmpty()) << "extracted when the list was made";
    EXPECT_EQ(streams[1]->type(), kCNVobSubSubtitlesType);
    EXPECT_EQ(streams[1]->streamIndex(), 1);
    EXPECT_EQ(streams[1]->path(), movies() + QStringLiteral("/Film.idx"));
    // Nor does the wider search take the archive for a subtitle archive of its own.
    EXPECT_TRUE(search(QStringLiteral("Film.mkv")).empty());

    auto* german = dynamic_cast<CNArchivedSubtitles*>(streams[1].get());
    ASSERT_TRUE(german);
    std::shared_ptr<CNSubtitles> stream = resolvedAfterExtraction(*german);
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->isImageBased());
    EXPECT_EQ(stream->streamIndex(), 1);
    EXPECT_EQ(stream->path(), movies() + QStringLiteral("/Film.idx"));
    EXPECT_TRUE(stream->title().endsWith(QStringLiteral(", Film.idx"))) << stream->title().toStdString();
    stream->preloadWithEncoding(kCNAutomaticStringEncoding, 3);
    stream->waitUntilLoaded();
    EXPECT_GT(stream->count(), 0u);
    ASSERT_EQ(extractions().size(), 1);
    const QString folder = temporary() + QLatin1Char('/') + extractions().front() + QStringLiteral("/Film");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"film.idx", "film.sub"}));
    streams.clear();
    stream.reset();
    EXPECT_TRUE(extractions().isEmpty());
}

TEST_F(SubtitleSearch, ZipRarAnd7zArchivesAllGiveTheirSubtitles) {
    const std::pair<const char*, QByteArray> archives[] = {
        {"Film.zip", makeStoredZip({{"English.srt", kSubRip}})},
        {"Film.rar", testing_support::makeStoredRar5(
                         {{testing_support::RarMember::Kind::File, "English.srt", kSubRip, {}}})},
        {"Film.7z", make7z("English.srt", kSubRip)},
    };
    for (const auto& [name, bytes] : archives) {
        nextCase();
        write(QLatin1String(name), bytes);
        auto streams = search(QStringLiteral("Film.mkv"));
        ASSERT_EQ(titles(streams), QStringList{QStringLiteral("English, in ") + QLatin1String(name)}) << name;
        auto* archived = dynamic_cast<CNArchivedSubtitles*>(streams.front().get());
        ASSERT_TRUE(archived) << name;
        std::shared_ptr<CNSubtitles> stream = resolvedAfterExtraction(*archived);
        ASSERT_TRUE(stream) << name;
        stream->preloadWithEncoding(kCNAutomaticStringEncoding, 3);
        stream->waitUntilLoaded();
        EXPECT_EQ(stream->count(), 2u) << name;
    }
}

TEST_F(SubtitleSearch, AnIndexInsideAnArchiveGivesAStreamPerLanguage) {
    QFile index(testing_support::dataPath(QStringLiteral("subtitles/vobsub/two.idx")));
    QFile data(testing_support::dataPath(QStringLiteral("subtitles/vobsub/two.sub")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly) && data.open(QIODevice::ReadOnly));
    const QByteArray idx = index.readAll();
    const QByteArray sub = data.readAll();
    using Kind = testing_support::RarMember::Kind;
    const std::pair<const char*, QByteArray> archives[] = {
        {"Film.zip", makeStoredZip({{"Film.sub", sub}, {"Film.idx", idx}})},
        {"Film.rar", testing_support::makeStoredRar5(
                         {{Kind::File, "Film.idx", idx, {}}, {Kind::File, "Film.sub", sub, {}}})},
    };
    for (const auto& [name, bytes] : archives) {
        SCOPED_TRACE(name);
        nextCase();
        write(QString::fromLatin1(name), bytes);
        auto streams = search(QStringLiteral("Film.mkv"));
        const QString place = QStringLiteral(", in ") + QLatin1String(name);
        ASSERT_EQ(titles(streams), (QStringList{"English" + place, "German" + place}));
        EXPECT_TRUE(extractions().isEmpty()) << "an extraction was left when the list was made";
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(streams[size_t(i)]->type(), kCNVobSubSubtitlesType);
            EXPECT_EQ(streams[size_t(i)]->streamIndex(), i);
            EXPECT_EQ(streams[size_t(i)]->path(),
                      movies() + '/' + QLatin1String(name) + QStringLiteral("/film.idx"));
        }
        auto* german = dynamic_cast<CNArchivedSubtitles*>(streams[1].get());
        ASSERT_TRUE(german);
        std::shared_ptr<CNSubtitles> stream = resolvedAfterExtraction(*german);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->streamIndex(), 1);
        EXPECT_EQ(stream->title(), "German" + place);
        stream->preloadWithEncoding(kCNAutomaticStringEncoding, 3);
        stream->waitUntilLoaded();
        EXPECT_EQ(stream->count(), 2u);  // the German entries, not the three English ones
        streams.clear();
        stream.reset();
        EXPECT_TRUE(extractions().isEmpty());
    }
    // An index too long to be read as the movie opens stays one stream.
    nextCase();
    write(QStringLiteral("Film.zip"),
          makeStoredZip({{"Film.idx", idx + QByteArray(9 << 20, '#')}, {"Film.sub", sub}}));
    EXPECT_EQ(titles(search(QStringLiteral("Film.mkv"))), QStringList{"in Film.zip"});
}

// Names that are not UTF-8 (bytes the file system holds as they are) are found in each place
// the search looks, and their streams read: in Subs/, an archive beside the movie, a VobSub
// pair, and the folders of a movie itself so named.
TEST_F(SubtitleSearch, NamesThatAreNotUTF8AreFoundInEveryPlaceAndRead) {
    namespace FileNames = platform::FileNames;
    QFile index(testing_support::dataPath(QStringLiteral("subtitles/vobsub/two.idx")));
    QFile data(testing_support::dataPath(QStringLiteral("subtitles/vobsub/two.sub")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly) && data.open(QIODevice::ReadOnly));
    const QByteArray idx = index.readAll();
    const QByteArray sub = data.readAll();
    struct Case {
        const char* what;
        QByteArray movie;                                     // relative to the case's folder
        std::vector<std::pair<QByteArray, QByteArray>> made;  // folders (empty content) and files
        QByteArray title;                                     // of the first stream, as bytes
        size_t streams;
    };
    const Case cases[] = {
        {"a SubRip in Subs/",
         "Show.S01E02.mkv",
         {{"Subs", {}}, {"Subs/Show.S01E02.\351\377.srt", kSubRip}},
         "Subs/Show.S01E02.\351\377.srt",
         1},
        {"a zip beside the movie",
         "Film.mkv",
         {{"Film.\351\377.zip", makeStoredZip({{"English.srt", kSubRip}})}},
         "English, in Film.\351\377.zip",
         1},
        {"another release's SubRip",
         "Film.2019.1080p.mkv",
         {{"Film.2019.720p.\351\377.srt", kSubRip}},
         "Film.2019.720p.\351\377.srt",
         1},
        {"a VobSub pair in a zip beside the movie",
         "Film.mkv",
         {{"Film.\351\377.zip", makeStoredZip({{"Film.sub", sub}, {"Film.idx", idx}})}},
         "English, in Film.\351\377.zip",
         2},
        {"a VobSub pair in Subs/",
         "Show.S01E02.mkv",
         {{"Subs", {}}, {"Subs/Show.S01E02.\351\377.idx", idx}, {"Subs/Show.S01E02.\351\377.sub", sub}},
         "English, Subs/Show.S01E02.\351\377.idx",
         2},
        {"a VobSub index in Subs/ with its pictures in a RAR",
         "Show.S01E02.mkv",
         {{"Subs", {}},
          {"Subs/Show.S01E02.\351\377.idx", idx},
          {"Subs/Show.S01E02.\351\377.rar",
           testing_support::makeStoredRar5({{testing_support::RarMember::Kind::File, "Show.SUB", sub, {}}})}},
         "Subs/Show.S01E02.\351\377.idx",
         2},
        {"a movie so named",
         "Film-\351\377.mkv",
         {{"Subs", {}}, {"Subs/English.srt", kSubRip}},
         "English, Subs/English.srt",
         1},
        {"a movie in a folder so named",
         "F-\351\377/Film.mkv",
         {{"F-\351\377", {}}, {"F-\351\377/Subs", {}}, {"F-\351\377/Subs/English.srt", kSubRip}},
         "English, Subs/English.srt",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase();
        ASSERT_TRUE(QDir().mkpath(movies()));
        testing_support::NativeFiles files;
        const QByteArray folder = QFile::encodeName(movies()) + '/';
        for (const auto& [name, bytes] : c.made) {
            ASSERT_TRUE(bytes.isEmpty() ? files.makeFolder(folder + name) : files.write(folder + name, bytes))
                << name.toStdString();
        }
        ASSERT_TRUE(files.write(folder + c.movie, "not a movie"));
        auto streams = CNSubtitleSource::registry().streamsAroundMovie(FileNames::decode(folder + c.movie),
                                                                       {}, CNSubtitlesOwner(1000, 25.0f));
        EXPECT_EQ(streams.size(), c.streams);
        if (streams.size() != c.streams) continue;
        EXPECT_EQ(streams.front()->title(), FileNames::decode(c.title));
        std::shared_ptr<CNSubtitles> stream = streams.front();
        if (auto* archived = dynamic_cast<CNArchivedSubtitles*>(stream.get()))
            stream = resolvedAfterExtraction(*archived);
        EXPECT_TRUE(stream);
        if (!stream) continue;
        stream->preloadWithEncoding(kCNAutomaticStringEncoding, 3);
        stream->waitUntilLoaded();
        if (stream->isImageBased()) {
            EXPECT_EQ(stream->count(), 3u);  // the English entries
        } else {
            EXPECT_EQ(stream->count(), 2u);
            const auto entries = stream->subtitles();
            EXPECT_EQ(entries.empty() ? QString() : entries.front()->text(), QStringLiteral("Hello"));
        }
        streams.clear();
        stream.reset();
        EXPECT_TRUE(extractions().isEmpty()) << "an extraction was left";
    }
}
