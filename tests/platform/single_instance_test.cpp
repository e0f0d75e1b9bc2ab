// The single-instance socket: requests reach only a player of the same user, through a folder
// that is the user's alone.

#include "platform/system/single_instance.h"

#include "platform/core/defaults_store.h"
#include "platform/core/file_names.h"
#include "platform/core/unique_fd.h"
#include "platform/system/open_request.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::SingleInstance;
using platform::UniqueFd;
using testing_support::LogCapture;
using testing_support::waitUntil;

namespace {

constexpr uid_t kOtherUser = 65534;  // "nobody"

// Runs the test with the runtime folder unset, so that the socket falls back to a temporary
// folder of the test's own (TMPDIR), shared with other users as /tmp is.
class NoRuntimeFolder {
  public:
    NoRuntimeFolder() : _runtime(qgetenv("XDG_RUNTIME_DIR")), _tmp(qgetenv("TMPDIR")) {
        ::chmod(QFile::encodeName(_dir.path()).constData(), 01777);
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(_dir.path()));
    }
    ~NoRuntimeFolder() {
        qputenv("XDG_RUNTIME_DIR", _runtime);
        if (_tmp.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", _tmp);
        }
    }
    QString path() const { return _dir.path(); }

  private:
    QByteArray _runtime, _tmp;
    QTemporaryDir _dir;
};

// A socket listening at `path` for another user: a child process binds it, drops to `uid` and
// listens (the credentials a client sees are those of the listen call), answers every request
// "OK" as a player would, and counts the bytes it was sent.
class ForeignListener {
  public:
    ForeignListener(const QString& path, uid_t uid) {
        auto [readyRead, readyWrite] = UniqueFd::pipe();
        auto [controlRead, controlWrite] = UniqueFd::pipe();
        auto [resultRead, resultWrite] = UniqueFd::pipe();
        if (!readyRead || !controlRead || !resultRead) return;
        const QByteArray name = QFile::encodeName(path);
        _pid = ::fork();
        if (_pid == 0) {
            readyRead.reset();
            controlWrite.reset();
            resultRead.reset();
            serve(name.constData(), uid, readyWrite.get(), controlRead.get(), resultWrite.get());
        }
        readyWrite.reset();
        controlRead.reset();
        resultWrite.reset();
        _control = std::move(controlWrite);
        _result = std::move(resultRead);
        char c = 0;
        _ready = ::read(readyRead.get(), &c, 1) == 1 && c == 'r';
    }
    ~ForeignListener() { bytesReceived(); }
    bool ready() const { return _ready; }
    // Stops the listener; what it was sent.
    long long bytesReceived() {
        if (_pid <= 0) return _bytes;
        _control.reset();
        long long total = -1;
        if (::read(_result.get(), &total, sizeof total) == sizeof total) _bytes = total;
        _result.reset();
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
        return _bytes;
    }

  private:
    [[noreturn]] static void serve(const char* path, uid_t uid, int ready, int control, int result) {
        const UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM, 0));
        const int fd = listener.get();
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
        ::unlink(path);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(1);
        ::chmod(path, 0777);
        if (::setgid(uid) != 0 || ::setuid(uid) != 0 || ::listen(fd, 8) != 0) ::_exit(2);
        (void)!::write(ready, "r", 1);
        long long total = 0;
        for (;;) {
            pollfd watch[2] = {{fd, POLLIN, 0}, {control, POLLIN, 0}};
            if (::poll(watch, 2, -1) < 0 && errno != EINTR) break;
            if (watch[1].revents) break;
            if (!(watch[0].revents & POLLIN)) continue;
            const UniqueFd accepted(::accept(fd, nullptr, nullptr));
            const int client = accepted.get();
            if (client < 0) continue;
            char buffer[4096];
            pollfd in = {client, POLLIN, 0};
            while (::poll(&in, 1, 1000) > 0) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                total += n;
                if (memmem(buffer, static_cast<size_t>(n), "\n\n", 2)) {
                    (void)!::write(client, "OK\n", 3);
                    break;
                }
            }
        }
        (void)!::write(result, &total, sizeof total);
        ::_exit(0);
    }

    pid_t _pid = -1;
    UniqueFd _control;
    UniqueFd _result;
    bool _ready = false;
    long long _bytes = 0;
};

bool isRoot() {
    return ::geteuid() == 0;
}

mode_t modeOf(const QString& path) {
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

}  // namespace

TEST(SingleInstance, TheSocketFolderIsTheUsersAloneOrUnused) {
    NoRuntimeFolder runtime;
    // A folder made here is private; an existing folder that others may enter, or a link to a
    // folder elsewhere, is not used for listening nor for looking for a player.
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> prepare;
        bool usable;
    } cases[] = {
        {"made here", [](const QString&) {}, true},
        {"open to others",
         [](const QString& folder) {
             QDir().mkpath(folder);
             ::chmod(QFile::encodeName(folder).constData(), 0755);
         },
         false},
        {"a link",
         [&runtime](const QString& folder) {
             const QString target = runtime.path() + QStringLiteral("/elsewhere");
             QDir().mkpath(target);
             ::chmod(QFile::encodeName(target).constData(), 0700);
             QFile::link(target, folder);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance server(QStringLiteral("test.folder"));
        ASSERT_TRUE(server.folderPath().startsWith(runtime.path() + QStringLiteral("/cinelle-")));
        QDir(server.folderPath()).removeRecursively();
        QFile::remove(server.folderPath());
        c.prepare(server.folderPath());
        LogCapture log;
        EXPECT_EQ(server.listen(), c.usable);
        QStringList received;
        QObject::connect(&server, &SingleInstance::filesReceived,
                         [&](const QStringList& paths, const QStringList&) { received += paths; });
        // The second invocation, on a thread of its own: the server answers on this one.
        std::atomic<int> sent{-1};
        std::thread second([&] {
            SingleInstance client(QStringLiteral("test.folder"));
            sent = client.sendToRunningInstance({QStringLiteral("/a.mp4")}, {}) ? 1 : 0;
        });
        EXPECT_TRUE(waitUntil([&] { return sent >= 0; }, testing_support::kEventDeadline));
        second.join();
        EXPECT_EQ(sent, c.usable ? 1 : 0);
        EXPECT_EQ(received, c.usable ? QStringList{QStringLiteral("/a.mp4")} : QStringList());
        if (c.usable) {
            EXPECT_TRUE(S_ISDIR(modeOf(server.folderPath())));
            EXPECT_EQ(modeOf(server.folderPath()) & 07777, 0700u);
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
        } else {
            EXPECT_EQ(log.count(QStringLiteral("ERROR: SingleInstance: ")), 2)
                << log.lines().join(u'\n').toStdString();
        }
    }
}

TEST(SingleInstance, ASocketOfAnotherUserGetsNoFiles) {
    if (!isRoot()) {
        GTEST_SKIP() << "planting another user's socket needs root";
    }
    NoRuntimeFolder runtime;
    // Another user's player listening where ours would: in our folder, or in a folder that the
    // other user made first under our folder's name.
    struct Case {
        const char* name;
        bool folderOfTheOtherUser;
        const char* logged;
    } cases[] = {
        {"in our folder", false, "is held by another user (uid 65534)"},
        {"in their folder", true, "is not a folder private to this user (owner 65534"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance client(QStringLiteral("test.planted"));
        QDir(client.folderPath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(client.folderPath()));
        ::chmod(QFile::encodeName(client.folderPath()).constData(), 0700);
        ForeignListener planted(client.socketPath(), kOtherUser);
        ASSERT_TRUE(planted.ready());
        if (c.folderOfTheOtherUser) {
            ASSERT_EQ(::chown(QFile::encodeName(client.folderPath()).constData(), kOtherUser, kOtherUser), 0);
        }
        LogCapture log;
        EXPECT_FALSE(client.sendToRunningInstance({QStringLiteral("/movies/a.mp4")}, {}));
        EXPECT_EQ(planted.bytesReceived(), 0);
        EXPECT_EQ(log.count(QStringLiteral("ERROR: SingleInstance: ")), 1)
            << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.lines().join(u'\n').toStdString();
    }
}

TEST(SingleInstance, ThePlayerRefusesAPlantedSocketAndPlaysTheFilesItself) {
    if (!isRoot()) {
        GTEST_SKIP() << "planting another user's socket needs root";
    }
    NoRuntimeFolder runtime;
    // The player's own socket, as the real program names it, held by another user.
    SingleInstance player;
    QDir(player.folderPath()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(player.folderPath()));
    ::chmod(QFile::encodeName(player.folderPath()).constData(), 0700);
    ForeignListener planted(player.socketPath(), kOtherUser);
    ASSERT_TRUE(planted.ready());
    {
        // Tracing shows the movie played through to its end.
        platform::UserDefaults settings(platform::UserDefaults::defaultFilePath());
        settings.setBool(true, QStringLiteral("CNEnableTrace"));
        ASSERT_TRUE(settings.synchronize());
    }
    QProcess cinelle;
    cinelle.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle"), {testing_support::mediaPath("short.mp4")});
    ASSERT_TRUE(cinelle.waitForFinished(30000));
    const QString output = QString::fromUtf8(cinelle.readAllStandardError());
    EXPECT_EQ(cinelle.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(planted.bytesReceived(), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("ERROR: SingleInstance: the socket \"") + player.socketPath() +
                                QStringLiteral("\" is held by another user")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("CNPlaylistController: Current movie finished.")))
        << output.toStdString();
}

namespace {

using platform::OpenRequest;
using platform::OpenRequestCodec;

// A socket at `path` of this user that a test holds: bound and, when `listening`, listening
// without ever accepting (a player whose main thread is busy), else closed at once (the socket a
// killed player leaves).
class RawSocket {
  public:
    RawSocket(const QString& path, bool listening) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        _socket.reset(::socket(AF_UNIX, SOCK_STREAM, 0));
        _ready = _socket &&
                 ::bind(_socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 (!listening || ::listen(_socket.get(), 8) == 0);
        if (!listening) _socket.reset();
    }
    bool ready() const { return _ready; }

  private:
    UniqueFd _socket;
    bool _ready = false;
};

// A fresh folder for the socket of `name`.
void clearFolder(const SingleInstance& instance) {
    QDir(instance.folderPath()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(instance.folderPath()));
    ::chmod(QFile::encodeName(instance.folderPath()).constData(), 0700);
}

// Connects to `path` and sends `bytes`; the connected socket, or none.
UniqueFd connectAndSend(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    if (!fd || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd.get(), bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += n;
    }
    return fd;
}

// Whether the server has closed the connection `fd` (it reads the end, or an error).
bool closedByServer(int fd) {
    pollfd watch = {fd, POLLIN, 0};
    if (::poll(&watch, 1, 0) <= 0) return false;
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return n <= 0;
}

}  // namespace

TEST(SingleInstance, RequestsCarryAnyByteAndNameTheirVersion) {
    const OpenRequest request{
        {QStringLiteral("/movies/two\nlines.mp4"), QStringLiteral("/movies/\u00e9t\u00e9 \u6771.mkv"),
         QStringLiteral("/movies/colon:5:and E.mp4"),
         platform::FileNames::decode("/movies/non-utf8-\351\377.mp4")},
        {QStringLiteral("https://example.invalid/a b?c=\n")}};
    const QByteArray bytes = OpenRequestCodec::encode(request);
    // A path travels as the bytes the file system names it by.
    EXPECT_TRUE(bytes.contains("F23:/movies/non-utf8-\351\377.mp4")) << bytes.toStdString();
    const OpenRequestCodec::Parsed whole = OpenRequestCodec::parse(bytes);
    ASSERT_EQ(whole.status, OpenRequestCodec::Status::Complete) << whole.error.toStdString();
    EXPECT_EQ(whole.request, request);
    // Every part of it is a request still coming, never a shorter one.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        ASSERT_EQ(OpenRequestCodec::parse(bytes.left(n)).status, OpenRequestCodec::Status::Incomplete) << n;

    struct Case {
        const char* name;
        QByteArray bytes;
        OpenRequestCodec::Status status;
    } cases[] = {
        {"a request of the line format", "CINELLE-OPEN 1\nF /a.mp4\n\n",
         OpenRequestCodec::Status::UnsupportedVersion},
        {"a later version", "CINELLE-OPEN 3\n\nE", OpenRequestCodec::Status::UnsupportedVersion},
        {"not a request", "GET / HTTP/1.1\r\n\r\n", OpenRequestCodec::Status::Malformed},
        {"no version number", "CINELLE-OPEN x\n\nE", OpenRequestCodec::Status::Malformed},
        {"an endless version line", "CINELLE-OPEN " + QByteArray(64, '2'),
         OpenRequestCodec::Status::Malformed},
        {"an unknown item", "CINELLE-OPEN 2\n\nX3:abcE", OpenRequestCodec::Status::Malformed},
        {"an item without length", "CINELLE-OPEN 2\n\nF:abcE", OpenRequestCodec::Status::Malformed},
        {"a length of 9 digits", "CINELLE-OPEN 2\n\nF123456789:", OpenRequestCodec::Status::Malformed},
        {"an item longer than a request",
         "CINELLE-OPEN 2\n\nF99999999:", OpenRequestCodec::Status::Malformed},
        {"no items", "CINELLE-OPEN 2\n\nE", OpenRequestCodec::Status::Complete},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenRequestCodec::parse(c.bytes).status, c.status) << c.name;
}

TEST(SingleInstance, APathWithANewlineArrivesWhole) {
    SingleInstance server(QStringLiteral("test.bytes"));
    clearFolder(server);
    ASSERT_TRUE(server.listen());
    QStringList received;
    QObject::connect(&server, &SingleInstance::filesReceived,
                     [&](const QStringList& paths, const QStringList&) { received += paths; });
    const QStringList sent = {QStringLiteral("/movies/first\nsecond.mp4"),
                              QStringLiteral("/movies/\u00e9.mp4")};
    std::atomic<int> result{-1};
    std::thread second([&] {
        SingleInstance client(QStringLiteral("test.bytes"));
        result = static_cast<int>(client.handOver(sent, {}));
    });
    EXPECT_TRUE(waitUntil([&] { return result >= 0; }, 30));
    second.join();
    EXPECT_EQ(result, static_cast<int>(SingleInstance::HandOver::Taken));
    EXPECT_EQ(received, sent);
}

TEST(SingleInstance, ABusyPlayerKeepsItsSocketAndAStaleOneIsTakenOver) {
    // A player whose main thread is busy: its socket takes connections but nothing answers.
    SingleInstance instance(QStringLiteral("test.busy"));
    clearFolder(instance);
    {
        RawSocket busy(instance.socketPath(), true);
        ASSERT_TRUE(busy.ready());
        LogCapture log;
        EXPECT_EQ(instance.handOver({QStringLiteral("/a.mp4")}, {}, 500), SingleInstance::HandOver::NoAnswer);
        EXPECT_FALSE(instance.listen());
        EXPECT_TRUE(instance.isHeldByAnotherPlayer());
        EXPECT_TRUE(QFile::exists(instance.socketPath()));
        EXPECT_TRUE(log.contains(QStringLiteral("did not answer"))) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("another player listens")))
            << log.lines().join(u'\n').toStdString();
    }
    // The socket a killed player left: nobody listens on it, so it is taken over.
    clearFolder(instance);
    RawSocket stale(instance.socketPath(), false);
    ASSERT_TRUE(stale.ready());
    ASSERT_TRUE(QFile::exists(instance.socketPath()));
    EXPECT_EQ(instance.handOver({QStringLiteral("/a.mp4")}, {}, 500), SingleInstance::HandOver::NoPlayer);
    LogCapture log;
    EXPECT_TRUE(instance.listen());
    EXPECT_FALSE(instance.isHeldByAnotherPlayer());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST(SingleInstance, APlayerOfAnotherVersionIsToldAndRefusesCleanly) {
    // A player of the line format ends a request at its first empty line and refuses what is
    // not its own; a player of this version refuses the line format with an answer.
    SingleInstance server(QStringLiteral("test.version"));
    clearFolder(server);
    ASSERT_TRUE(server.listen());
    int received = 0;
    QObject::connect(&server, &SingleInstance::filesReceived, [&] { ++received; });
    LogCapture log;
    UniqueFd fd = connectAndSend(server.socketPath(), "CINELLE-OPEN 1\nF /a.mp4\n\n");
    ASSERT_TRUE(fd);
    QByteArray answer;
    EXPECT_TRUE(waitUntil(
        [&] {
            char buffer[64];
            const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) answer += QByteArray(buffer, n);
            return answer.contains('\n');
        },
        30));
    fd.reset();
    EXPECT_EQ(answer, "ERR unsupported version\n");
    EXPECT_EQ(received, 0);
    EXPECT_EQ(log.count(QStringLiteral("refused a request of another version")), 1);
    // The first line of this version's request ends a request of the line format there.
    const QByteArray request = OpenRequestCodec::encode({{QStringLiteral("/a.mp4")}, {}});
    EXPECT_TRUE(request.startsWith("CINELLE-OPEN 2\n\n"));
}

TEST(SingleInstance, UnfinishedRequestsAreBoundedInNumberAndSize) {
    SingleInstance server(QStringLiteral("test.limits"));
    clearFolder(server);
    ASSERT_TRUE(server.listen());
    LogCapture log;
    // Requests that never end hold a place each, up to the limit; the next connection is dropped.
    std::vector<UniqueFd> open;
    for (int i = 0; i < SingleInstance::kMaxOpenConnections; ++i)
        open.push_back(connectAndSend(server.socketPath(), "CINELLE-OPEN 2\n\nF100:abc"));
    const UniqueFd over = connectAndSend(server.socketPath(), "CINELLE-OPEN 2\n\nF100:abc");
    EXPECT_TRUE(waitUntil([&] { return closedByServer(over.get()); }, 30));
    EXPECT_EQ(log.count(QStringLiteral("requests are unfinished; further connections are dropped")), 1)
        << log.lines().join(u'\n').toStdString();
    for (const UniqueFd& fd : open) EXPECT_FALSE(closedByServer(fd.get()));
    // A request larger than the limit is dropped once the limit is passed, and its place freed.
    open.pop_back();
    ASSERT_TRUE(
        waitUntil([&] { return server.unfinishedRequests() < SingleInstance::kMaxOpenConnections; }, 30));
    UniqueFd large;
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        large =
            connectAndSend(server.socketPath(),
                           "CINELLE-OPEN 2\n\nF" + QByteArray::number(OpenRequestCodec::kMaxRequestBytes) +
                               ":" + QByteArray(OpenRequestCodec::kMaxRequestBytes, 'x'));
        sent = true;
    });
    EXPECT_TRUE(waitUntil([&] { return sent && closedByServer(large.get()); }, 30));
    sender.join();
    EXPECT_TRUE(log.contains(QStringLiteral("a malformed request was dropped")))
        << log.lines().join(u'\n').toStdString();
}
