// The single-instance socket: requests reach only a player of the same user, through a folder
// that is the user's alone.

#include "platform/system/single_instance.h"
#include "platform/core/defaults_store.h"
#include "platform/core/unique_fd.h"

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
        EXPECT_TRUE(waitUntil([&] { return sent >= 0; }, 10));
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
