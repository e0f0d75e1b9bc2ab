// URL lists: URL strings to URLs, paths to file URLs with folders walked and files filtered by
// type, and percent escapes. Folder trees are made in a temporary folder.

#include "playlist/url_lists.h"

#include "platform/core/file_names.h"

#include "support/native_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::mediaPath;

namespace {

// Each test has a temporary folder of its own. Results are compared relative to it, so its
// generated name never shows up in an expected list.
class UrlListsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(_dir.isValid()); }

    QString path(const QString& relative) const { return _dir.filePath(relative); }
    // Makes the parent folders as needed. The default content is plain text even for files named
    // like movies, which is enough where the extension decides.
    void write(const QString& relative, const QByteArray& content = "text\n") {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Real MP4 content, for the case where the type has to come from what is in the file.
    void copyClip(const QString& relative) {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        ASSERT_TRUE(QFile::copy(mediaPath(QStringLiteral("blue.mp4")), path(relative)));
    }
    // The target is stored as given, so a relative one counts from the link's own folder. Unlike
    // write(), this makes no parent folders: they have to exist already.
    void link(const QString& target, const QString& relative) {
        ASSERT_TRUE(QFile::link(target, path(relative))) << relative.toStdString();
    }
    // The found files, relative to the temporary folder.
    QStringList relative(const QList<QUrl>& urls) const {
        // Nothing is sorted here, so comparisons with the result check the order of the URLs too.
        QStringList out;
        const QDir base(_dir.path());
        for (const QUrl& url : urls) {
            EXPECT_TRUE(url.isLocalFile());
            out << base.relativeFilePath(url.toLocalFile());
        }
        return out;
    }

    QTemporaryDir _dir;
};

// Lower case and without a dot. A file's extension matches in either case, so c.MP4 fits "mp4".
const QStringList kMovieTypes{QStringLiteral("mov"), QStringLiteral("mp4")};

}  // namespace

TEST_F(UrlListsTest, FolderWalkTakesMoviesAtAnyDepthAndNothingElse) {
    write(QStringLiteral("drop/a.mov"));
    write(QStringLiteral("drop/sub/b.mp4"));
    write(QStringLiteral("drop/sub/deeper/still/c.MP4"));
    write(QStringLiteral("drop/notes.txt"));
    write(QStringLiteral("drop/sub/cover.jpg"));
    QDir().mkpath(path(QStringLiteral("drop/empty")));
    QDir().mkpath(path(QStringLiteral("drop/folder.mp4")));  // a folder named like a movie
    write(QStringLiteral("drop/folder.mp4/inside.mov"));

    // The list comes in path order: a.mov, then folder.mp4/inside.mov, then sub. The folder named
    // like a movie is walked as a folder and is not itself a result.
    EXPECT_EQ(relative(CNURLLists::urlsWithPathStrings({path(QStringLiteral("drop"))}, kMovieTypes)),
              (QStringList{QStringLiteral("drop/a.mov"), QStringLiteral("drop/folder.mp4/inside.mov"),
                           QStringLiteral("drop/sub/b.mp4"), QStringLiteral("drop/sub/deeper/still/c.MP4")}));
}

// Following the links would lead from drop/sub/loop back to drop without end, and would bring in
// outside.mp4 through drop/away.
TEST_F(UrlListsTest, LinksToFoldersAreNeitherEnteredNorKept) {
    write(QStringLiteral("drop/a.mp4"));
    write(QStringLiteral("elsewhere/outside.mp4"));
    write(QStringLiteral("drop/sub/b.mp4"));
    link(path(QStringLiteral("drop")), QStringLiteral("drop/sub/loop"));  // back up the tree
    link(QStringLiteral(".."), QStringLiteral("drop/sub/up"));            // relative, also a loop
    link(path(QStringLiteral("elsewhere")), QStringLiteral("drop/away"));
    link(path(QStringLiteral("elsewhere/outside.mp4")), QStringLiteral("drop/linked.mp4"));  // a file
    // The name fits the types, but the target does not exist, so the link is dropped.
    link(path(QStringLiteral("gone.mp4")), QStringLiteral("drop/dangling.mp4"));

    // A link to a file is listed under its own path, drop/linked.mp4, not under that of its
    // target.
    EXPECT_EQ(relative(CNURLLists::urlsWithPathStrings({path(QStringLiteral("drop"))}, kMovieTypes)),
              (QStringList{QStringLiteral("drop/a.mp4"), QStringLiteral("drop/linked.mp4"),
                           QStringLiteral("drop/sub/b.mp4")}));
}

TEST_F(UrlListsTest, UnreadableFoldersAndSpecialFilesAreSkipped) {
    write(QStringLiteral("drop/a.mp4"));
    write(QStringLiteral("drop/locked/secret.mp4"));
    write(QStringLiteral("drop/z.mp4"));
    // With mode 0 an ordinary user can neither list nor enter the folder. The mode is put back
    // right after the walk, before any check, so that the temporary folder can be removed.
    ASSERT_EQ(::chmod(path(QStringLiteral("drop/locked")).toUtf8().constData(), 0), 0);
    // A pipe named like a movie: opening it would block the player.
    ASSERT_EQ(::mkfifo(path(QStringLiteral("drop/pipe.mp4")).toUtf8().constData(), 0600), 0);

    // The pipe is passed by its own path as well as found in the walk, so both ways in have to
    // leave it out.
    const QStringList found = relative(CNURLLists::urlsWithPathStrings(
        {path(QStringLiteral("drop")), path(QStringLiteral("drop/pipe.mp4"))}, kMovieTypes));
    ::chmod(path(QStringLiteral("drop/locked")).toUtf8().constData(), 0700);

    EXPECT_FALSE(found.contains(QStringLiteral("drop/pipe.mp4")));
    EXPECT_TRUE(found.contains(QStringLiteral("drop/a.mp4")));
    EXPECT_TRUE(found.contains(QStringLiteral("drop/z.mp4")));  // the walk goes on past the locked folder
    // Root can read the folder despite its mode and may find secret.mp4, so the exact list is
    // checked for other users only.
    if (::geteuid() != 0) {
        EXPECT_EQ(found, (QStringList{QStringLiteral("drop/a.mp4"), QStringLiteral("drop/z.mp4")}));
    }
}

TEST_F(UrlListsTest, APipeNamedByItselfIsSaidNotLeftOutSilently) {
    write(QStringLiteral("drop/a.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.mp4"))).constData(), 0600), 0);
    testing_support::LogCapture log;
    const QStringList found = relative(CNURLLists::urlsWithPathStrings(
        {path(QStringLiteral("pipe.mp4")), path(QStringLiteral("drop"))}, kMovieTypes));
    EXPECT_EQ(found, QStringList{QStringLiteral("drop/a.mp4")});
    EXPECT_EQ(log.count(QStringLiteral("pipe.mp4\" is not a movie file (a named pipe).")), 1)
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.lines().size(), 1);

    EXPECT_EQ(CNURLLists::whyNotAMovieFile(path(QStringLiteral("pipe.mp4"))), QStringLiteral("a named pipe"));
    EXPECT_EQ(CNURLLists::whyNotAMovieFile(QStringLiteral("/dev/null")), QStringLiteral("a device"));
    EXPECT_EQ(CNURLLists::whyNotAMovieFile(path(QStringLiteral("drop/a.mp4"))), QString());
    EXPECT_EQ(CNURLLists::whyNotAMovieFile(path(QStringLiteral("drop"))), QString());
    EXPECT_EQ(CNURLLists::whyNotAMovieFile(path(QStringLiteral("missing.mp4"))), QString());
}

// Names as the file system gives them, in a folder whose own name is not UTF-8: each found
// movie's path gives back its exact bytes, in name order; a name without a movie's extension
// is told by its content, read through its bytes too.
TEST_F(UrlListsTest, NamesThatAreNotUTF8OrHoldANewlineAreFoundByTheirBytes) {
    namespace FileNames = platform::FileNames;
    testing_support::NativeFiles files;
    const QByteArray folder = QFile::encodeName(_dir.path()) + "/drop-\351\377";
    ASSERT_TRUE(files.makeFolder(folder));
    QFile clip(mediaPath(QStringLiteral("blue.mp4")));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray movie = clip.readAll();
    struct Entry {
        QByteArray name;
        QByteArray content;
        bool found;
    } entries[] = {
        {"a.mp4", "text\n", true},
        {"b-\351\377.mp4", "text\n", true},  // by its extension
        {"c-new\nline.mp4", "text\n", true},
        {"d-\351\377.txt", "text\n", false},
        {"e-\377", movie, true},  // by its content
        {"f-\377", "text\n", false},
        {"pipe-\377.mp4", QByteArray(), false},  // a named pipe
    };
    QList<QByteArray> made;
    QStringList expected;
    for (const Entry& e : entries) {
        const QByteArray native = folder + '/' + e.name;
        made << native;
        ASSERT_TRUE(e.name.startsWith("pipe") ? files.makePipe(native) : files.write(native, e.content));
        if (e.found) expected << FileNames::decode(native);
    }
    const QStringList types{QStringLiteral("mp4"), QStringLiteral("'video/mp4'")};
    QStringList found;
    for (const QUrl& url : CNURLLists::urlsWithPathStrings({FileNames::decode(folder)}, types))
        found << url.toLocalFile();
    EXPECT_EQ(found, expected);
    for (const QString& path : found) EXPECT_TRUE(made.contains(FileNames::encode(path)));
    // Named by itself, and said to be a pipe by its bytes.
    const QList<QUrl> named = CNURLLists::urlsWithPathStrings({FileNames::decode(made[1])}, types);
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(FileNames::encode(named.first().toLocalFile()), made[1]);
    EXPECT_EQ(CNURLLists::whyNotAMovieFile(FileNames::decode(made.last())), QStringLiteral("a named pipe"));
}

TEST_F(UrlListsTest, PathsKeepTheirOrderAndMissingOnesAreDropped) {
    write(QStringLiteral("b.mp4"));
    write(QStringLiteral("a.mp4"));
    write(QStringLiteral("c.txt"));
    // b comes before a on purpose: paths given one by one keep the caller's order and are not
    // sorted. The missing file and the empty string are dropped whatever the types.
    const QStringList paths{path(QStringLiteral("b.mp4")), path(QStringLiteral("missing.mp4")),
                            path(QStringLiteral("c.txt")), path(QStringLiteral("a.mp4")), QString()};
    // c.txt exists but has the wrong type, so it is missing here and comes back below, where no
    // types are given.
    EXPECT_EQ(relative(CNURLLists::urlsWithPathStrings(paths, kMovieTypes)),
              (QStringList{QStringLiteral("b.mp4"), QStringLiteral("a.mp4")}));
    // No types list: every existing file.
    EXPECT_EQ(relative(CNURLLists::urlsWithPathStrings(paths, {})),
              (QStringList{QStringLiteral("b.mp4"), QStringLiteral("c.txt"), QStringLiteral("a.mp4")}));
}

TEST_F(UrlListsTest, FileTypesByExtensionAndByMimeType) {
    write(QStringLiteral("CLIP.MOV"));
    write(QStringLiteral("notes.txt"));
    write(QStringLiteral("noextension"));
    copyClip(QStringLiteral("movie"));  // MP4 content, no extension

    // A plain entry is compared with the file's extension. An entry whose text includes single
    // quotes is a MIME type: "movie" has no extension and fails "mov" and "mp4", but its content
    // satisfies 'video/mp4'. "noextension" holds text, so it fails the same entry. An empty list
    // accepts each file tried.
    struct Case {
        const char* file;
        QStringList types;
        bool accepted;
    } cases[] = {
        {"CLIP.MOV", {QStringLiteral("mov")}, true},
        {"CLIP.MOV", {QStringLiteral("MOV")}, false},  // entries are compared as they are
        {"CLIP.MOV", {}, true},
        {"notes.txt", kMovieTypes, false},
        {"movie", kMovieTypes, false},
        {"movie", {QStringLiteral("mov"), QStringLiteral("'video/mp4'")}, true},
        {"movie", {QStringLiteral("'video/mpeg'")}, false},
        {"noextension", {QStringLiteral("'video/mp4'")}, false},
        {"noextension", {}, true},
    };
    for (const Case& c : cases) {
        // The message names the file and its types, since the failing line is the same for all
        // cases.
        EXPECT_EQ(CNURLLists::isFileOfType(path(QString::fromLatin1(c.file)), c.types), c.accepted)
            << c.file << " with " << c.types.join(u',').toStdString();
    }
}

TEST(UrlLists, UrlStringsDropEmptyAndInvalidOnesAndKeepOrder) {
    // Of the six strings the first, fourth and sixth survive and become results 0, 1 and 2. The
    // empty one, the plain words and the one with a space in its host are dropped.
    const QStringList strings{QStringLiteral("http://example.com/b.mp4"),
                              QString(),
                              QStringLiteral("not a url"),
                              QStringLiteral("file:///tmp/a%20b.mp4"),
                              QStringLiteral("http://exa mple.com/x"),
                              QStringLiteral("rtsp://host:554/live")};
    const QList<QUrl> urls = CNURLLists::urlsWithURLStrings(strings);
    // ASSERT, because the lines below index the list and would run past its end if it were
    // shorter.
    ASSERT_EQ(urls.size(), 3);
    EXPECT_EQ(urls[0].toString(), QStringLiteral("http://example.com/b.mp4"));
    // The local path has its escape decoded: a%20b becomes "a b".
    EXPECT_EQ(urls[1].toLocalFile(), QStringLiteral("/tmp/a b.mp4"));
    EXPECT_EQ(urls[2].toString(), QStringLiteral("rtsp://host:554/live"));
}

TEST(UrlLists, PercentEscapesLeaveLegalUrlCharacters) {
    // Characters outside the legal set are escaped byte by byte in UTF-8, so the two bytes C3 A9
    // of one accented letter become %C3%A9. Delimiters such as : / ? & # stay as they are, so a
    // whole URL can be passed without losing its structure.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"two words", "two%20words"},
        {"caf\xc3\xa9", "caf%C3%A9"},
        {"http://host/p?a=1&b=2#frag", "http://host/p?a=1&b=2#frag"},
        {"<tag> \"q\" {x}|^`\\", "%3Ctag%3E%20%22q%22%20%7Bx%7D%7C%5E%60%5C"},
        {"-_.~!*'();:@&=+$,/?#[]", "-_.~!*'();:@&=+$,/?#[]"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Both sides are read as UTF-8, so the bytes C3 A9 arrive as one character and not as two.
        EXPECT_EQ(CNURLLists::stringByAddingPercentEscapes(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
    }
}
