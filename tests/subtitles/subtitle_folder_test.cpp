// The listing the subtitle search reads: names looked up by prefix without regard to case and
// by extension, in name order, and the prefix lookup a binary search, so that a movie's lookup
// costs about as much in a folder of 5,000 movies as in one of 500.

#include "subtitles/subtitle_source_folder.h"

#include "platform/core/file_names.h"
#include "support/native_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

}  // namespace

TEST(SubtitleFolder, LooksNamesUpByPrefixAndExtensionInNameOrder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"Film.mkv", "film.EN.srt", "FILM.fr.srt", "Film 2.mkv", "Filmstrip.ass",
                             "Other.srt", "Été.mkv", "été.srt", "Zed.SRT", "noext", "Subs"})
        touch(dir.filePath(QString::fromUtf8(name)));
    const CNSubtitleFolder& listing = CNSubtitleFolder::of(dir.path());
    struct Case {
        QString prefix;
        QStringList found;
    } cases[] = {
        {"film", {"Film 2.mkv", "film.EN.srt", "FILM.fr.srt", "Film.mkv", "Filmstrip.ass"}},
        {"FILM.", {"film.EN.srt", "FILM.fr.srt", "Film.mkv"}},
        {QString::fromUtf8("ÉTÉ"), {QString::fromUtf8("Été.mkv"), QString::fromUtf8("été.srt")}},
        {"zed.srt", {"Zed.SRT"}},
        {"zz", {}},
        {"0", {}},
        {"Filmstrip.assx", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listing.namesWithPrefix(c.prefix), c.found) << c.prefix.toStdString();
    EXPECT_EQ(listing.namesWithPrefix(QString()).size(), 11);
    EXPECT_EQ(listing.namesWithExtensions({"srt"}), (QStringList{"film.EN.srt", "FILM.fr.srt", "Other.srt",
                                                                 "Zed.SRT", QString::fromUtf8("été.srt")}));
    EXPECT_EQ(listing.namesWithExtensions({"mkv", "ass"}),
              (QStringList{"Film 2.mkv", "Film.mkv", "Filmstrip.ass", QString::fromUtf8("Été.mkv")}));
    EXPECT_TRUE(listing.namesWithExtensions({"zip"}).isEmpty());
}

TEST(SubtitleFolder, PrefixLookupStaysABinarySearchAsTheFolderGrows) {
    // Name comparisons per movie's lookup: about log2 of the folder's size (10 for 500 movies and
    // their subtitles, 13 for 5,000) and the few names found; a scan of the listing would make
    // ten times as many in the larger folder.
    auto comparisonsPerLookup = [](int movies) {
        QTemporaryDir dir;
        EXPECT_TRUE(dir.isValid());
        for (int i = 0; i < movies; ++i) {
            touch(dir.filePath(QString::asprintf("Movie %04d.mkv", i)));
            touch(dir.filePath(QString::asprintf("Movie %04d.en.srt", i)));
        }
        const CNSubtitleFolder& listing = CNSubtitleFolder::of(dir.path());
        EXPECT_EQ(listing.names().size(), 2 * movies);
        const quint64 before = CNSubtitleFolder::comparisons();
        for (int i = 0; i < movies; ++i) {
            const QStringList found = listing.namesWithPrefix(QString::asprintf("movie %04d", i));
            EXPECT_EQ(found, (QStringList{QString::asprintf("Movie %04d.en.srt", i),
                                          QString::asprintf("Movie %04d.mkv", i)}));
        }
        return static_cast<double>(CNSubtitleFolder::comparisons() - before) / movies;
    };
    const double small = comparisonsPerLookup(500);
    const double large = comparisonsPerLookup(5000);
    EXPECT_GT(small, 3.0);
    EXPECT_LT(large, small * 1.6) << small << " per lookup for 500 movies, " << large << " for 5,000";
}

TEST(SubtitleFolder, FindsTheNamesOfOtherReleasesByTheirTitles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name :
         {"Film.2019.720p.WEB.en.srt", "Film.srt", "film_fr.ass", "Film 2019 2020.srt", "Film.mkv",
          "Other.Film.srt", "Film.Extra.srt", "2_English.srt", "Show S01E02.srt", "Show.S01E03.srt"})
        touch(dir.filePath(QString::fromUtf8(name)));
    CNSubtitleFolder& listing = CNSubtitleFolder::of(dir.path());
    const QStringList types{"srt", "ass"};
    struct Case {
        const char* movie;
        QStringList found;  // a superset of those of the same movie, in name order
    } cases[] = {
        {"Film.1080p.BluRay", {"Film.2019.720p.WEB.en.srt", "Film.srt", "film_fr.ass"}},
        {"Film (2019)", {"Film 2019 2020.srt", "Film.2019.720p.WEB.en.srt", "Film.srt", "film_fr.ass"}},
        {"Show.S01E02.HDTV", {"Show S01E02.srt", "Show.S01E03.srt"}},
        {"Unknown", {}},
    };
    for (const Case& c : cases) {
        const CNSubtitleName movie = CNSubtitleName::parse(QString::fromUtf8(c.movie));
        const QStringList found = listing.namesMaybeOfMovie(movie, types);
        EXPECT_EQ(found, c.found) << c.movie;
        // Nothing of the same movie is missed.
        for (const QString& name : listing.namesWithExtensions(types)) {
            const bool same = listing.parsedName(name.left(name.lastIndexOf(u'.'))).sameMovie(movie);
            EXPECT_TRUE(!same || found.contains(name)) << c.movie << " " << name.toStdString();
        }
    }
}

// A folder whose name is not UTF-8 is listed by its bytes, and listed again as soon as it
// changes (not only when the kept listing grows old).
TEST(SubtitleFolder, AFolderNamedByBytesThatAreNotUTF8IsListedAgainWhenItChanges) {
    namespace FileNames = platform::FileNames;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    testing_support::NativeFiles files;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/Films-\351\377";
    ASSERT_TRUE(files.makeFolder(folder));
    ASSERT_TRUE(files.write(folder + "/Film.\351.srt", "x"));
    EXPECT_EQ(CNSubtitleFolder::of(FileNames::decode(folder)).names(),
              QStringList{FileNames::decode("Film.\351.srt")});
    ASSERT_TRUE(files.write(folder + "/Film.en.srt", "x"));
    // A change time the kept listing cannot share, whatever the clock's grain.
    struct stat st {};
    ASSERT_EQ(::stat(folder.constData(), &st), 0);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 10, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.constData(), times, 0), 0);
    EXPECT_EQ(CNSubtitleFolder::of(FileNames::decode(folder)).names(),
              (QStringList{"Film.en.srt", FileNames::decode("Film.\351.srt")}));
}
