#include "platform/system/single_instance.h"

#include "platform/core/log.h"
#include "platform/core/unique_fd.h"
#include "platform/system/open_request.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// How long a second invocation tries to connect.
constexpr int kConnectTimeoutMs = 2000;

QString runtimeFolder() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath();
    return dir;
}

// The user id of the process at the other end of `socket`, or -1 when it cannot be had.
long long peerUser(QLocalSocket* socket) {
    struct ucred cred = {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return -1;
    return cred.uid;
}

bool peerIsSameUser(QLocalSocket* socket) {
    return peerUser(socket) == static_cast<long long>(::geteuid());
}

// Whether a player of this user listens on the socket at `path`. Only a refused connect (or no
// socket there) says that nothing does: a busy listener whose queue is full (EAGAIN) still
// listens.
bool somebodyListens(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!probe) return false;
    if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return errno == EAGAIN || errno == EINPROGRESS;
    // Another user's listener planted in the user's folder is no player of this user's.
    struct ucred cred = {};
    socklen_t length = sizeof cred;
    return ::getsockopt(probe.get(), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::geteuid();
}

// Sends everything written to `socket` before `deadline`.
bool writeAll(QLocalSocket& socket, const QDeadlineTimer& deadline) {
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    return true;
}

// The running player's answer line, or an empty one when it closed the connection or the
// deadline passed (`timedOut`).
QByteArray readAnswer(QLocalSocket& socket, const QDeadlineTimer& deadline, bool* timedOut) {
    QByteArray answer;
    *timedOut = false;
    while (!answer.contains('\n')) {
        if (socket.bytesAvailable() == 0) {
            if (socket.state() != QLocalSocket::ConnectedState) return {};
            if (deadline.hasExpired() ||
                !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                *timedOut = socket.state() == QLocalSocket::ConnectedState;
                if (socket.bytesAvailable() == 0) return {};
            }
        }
        answer += socket.read(256 - answer.size());
        if (answer.size() >= 256) break;
    }
    return answer.left(answer.indexOf('\n'));
}

}  // namespace

SingleInstance::SingleInstance(const QString& name) {
    _folderPath = runtimeFolder() + QStringLiteral("/cinelle-") + QString::number(::geteuid());
    _socketPath = _folderPath + QStringLiteral("/") + name + QStringLiteral(".socket");
}

bool SingleInstance::folderIsPrivate(bool create) const {
    const QByteArray path = QFile::encodeName(_folderPath);
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0) {
        if (errno != ENOENT || !create) return false;
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
            log(QStringLiteral("ERROR: SingleInstance: cannot make the folder \"%1\": %2")
                    .arg(_folderPath, QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        if (::lstat(path.constData(), &st) != 0) return false;
    }
    // Whoever could write here could stand in for the player: the folder must be the user's alone.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        log(QStringLiteral("ERROR: SingleInstance: \"%1\" is not a folder private to this user (owner %2, "
                           "mode %3); it is not used.")
                .arg(_folderPath)
                .arg(st.st_uid)
                .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
        return false;
    }
    return true;
}

SingleInstance::~SingleInstance() {
    if (_server) _server->close();
}

bool SingleInstance::sendToRunningInstance(const QStringList& paths, const QStringList& urls, int answerMs) {
    return handOver(paths, urls, answerMs) == HandOver::Taken;
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList& paths, const QStringList& urls,
                                                  int answerMs) {
    if (!folderIsPrivate(false))
        return QFileInfo::exists(_folderPath) ? HandOver::NotOurs : HandOver::NoPlayer;
    QLocalSocket socket;
    socket.connectToServer(_socketPath);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return HandOver::NoPlayer;
    const long long owner = peerUser(&socket);
    if (owner != static_cast<long long>(::geteuid())) {
        log(QStringLiteral("ERROR: SingleInstance: the socket \"%1\" is held by another user (uid %2); "
                           "the files are played here.")
                .arg(_socketPath)
                .arg(owner));
        socket.abort();
        return HandOver::NotOurs;
    }
    // A busy player (its main thread at work) answers late: it is waited for, not replaced.
    const QDeadlineTimer deadline(answerMs);
    socket.write(OpenRequestCodec::encode({paths, urls}));
    bool timedOut = false;
    const QByteArray answer =
        writeAll(socket, deadline) ? readAnswer(socket, deadline, &timedOut) : QByteArray();
    if (answer == "OK") return HandOver::Taken;
    if (timedOut || (answer.isEmpty() && socket.state() == QLocalSocket::ConnectedState)) {
        log(QStringLiteral("ERROR: SingleInstance: the running player did not answer within %1 s; the files "
                           "were not handed over.")
                .arg(answerMs / 1000.0));
        return HandOver::NoAnswer;
    }
    log(QStringLiteral("ERROR: SingleInstance: the running player refused the files (%1).")
            .arg(answer.isEmpty() ? QStringLiteral("no answer; a player of another version?")
                                  : QString::fromUtf8(answer)));
    return HandOver::Refused;
}

bool SingleInstance::listen() {
    _held = false;
    if (!folderIsPrivate(true)) return false;
    // Listening with access options moves the new socket over whatever is there: a player
    // that is busy still holds its socket, and replacing it would make two players.
    if (somebodyListens(_socketPath)) {
        _held = true;
        log(QStringLiteral("ERROR: SingleInstance: another player listens on \"%1\".").arg(_socketPath));
        return false;
    }
    // A socket left by a player that was killed: the connect was refused, so take it over.
    QLocalServer::removeServer(_socketPath);
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_socketPath)) {
        log(QStringLiteral("ERROR: SingleInstance: cannot listen on \"%1\": %2")
                .arg(_socketPath, _server->errorString()));
        return false;
    }
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server->nextPendingConnection()) accept(socket);
    });
    return true;
}

void SingleInstance::accept(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsSameUser(socket)) {
        log(QStringLiteral("ERROR: SingleInstance: refused a connection from another user."));
        drop(socket, {});
        return;
    }
    if (_pending.size() >= kMaxOpenConnections) {
        if (!_fullLogged)
            log(QStringLiteral("ERROR: SingleInstance: %1 requests are unfinished; further connections are "
                               "dropped until one ends.")
                    .arg(kMaxOpenConnections));
        _fullLogged = true;
        drop(socket, {});
        return;
    }
    _pending.insert(socket, QByteArray());
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { _pending.remove(socket); });
    QTimer::singleShot(kRequestTimeoutMs, socket, [this, socket] {
        if (!_pending.contains(socket)) return;
        log(QStringLiteral("ERROR: SingleInstance: a request unfinished after %1 s was dropped.")
                .arg(kRequestTimeoutMs / 1000));
        drop(socket, {});
    });
    if (socket->bytesAvailable() > 0) readRequest(socket);
}

void SingleInstance::drop(QLocalSocket* socket, const QByteArray& answer) {
    _pending.remove(socket);
    if (_pending.size() < kMaxOpenConnections) _fullLogged = false;
    if (answer.isEmpty()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Goes once the answer is sent (disconnected).
    socket->write(answer);
    socket->flush();
    socket->disconnectFromServer();
}

void SingleInstance::readRequest(QLocalSocket* socket) {
    const auto it = _pending.find(socket);
    if (it == _pending.end()) {
        socket->readAll();  // answered or dropped: what follows is not read
        return;
    }
    *it += socket->read(OpenRequestCodec::kMaxRequestBytes + 1 - it->size());
    const OpenRequestCodec::Parsed parsed = OpenRequestCodec::parse(*it);
    switch (parsed.status) {
        case OpenRequestCodec::Status::Incomplete:
            return;
        case OpenRequestCodec::Status::Malformed:
            log(QStringLiteral("ERROR: SingleInstance: a malformed request was dropped (%1).")
                    .arg(parsed.error));
            drop(socket, "ERR malformed request\n");
            return;
        case OpenRequestCodec::Status::UnsupportedVersion:
            log(QStringLiteral("ERROR: SingleInstance: refused a request of another version (%1).")
                    .arg(parsed.error));
            drop(socket, "ERR unsupported version\n");
            return;
        case OpenRequestCodec::Status::Complete:
            break;
    }
    _pending.remove(socket);
    if (_pending.size() < kMaxOpenConnections) _fullLogged = false;
    socket->write("OK\n");
    socket->flush();
    emit filesReceived(parsed.request.paths, parsed.request.urls);
}

}  // namespace platform
