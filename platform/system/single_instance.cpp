#include "platform/system/single_instance.h"

#include "platform/core/log.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char kHeader[] = "CINELLE-OPEN 1";
constexpr qint64 kMaxRequestBytes = 4 * 1024 * 1024;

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

bool SingleInstance::sendToRunningInstance(const QStringList& paths, const QStringList& urls, int timeoutMs) {
    if (!folderIsPrivate(false)) return false;
    QLocalSocket socket;
    socket.connectToServer(_socketPath);
    if (!socket.waitForConnected(timeoutMs)) return false;
    const long long owner = peerUser(&socket);
    if (owner != static_cast<long long>(::geteuid())) {
        log(QStringLiteral("ERROR: SingleInstance: the socket \"%1\" is held by another user (uid %2); "
                           "the files are played here.")
                .arg(_socketPath)
                .arg(owner));
        socket.abort();
        return false;
    }
    QByteArray request = QByteArray(kHeader) + '\n';
    for (const QString& p : paths) request += "F " + p.toUtf8() + '\n';
    for (const QString& u : urls) request += "U " + u.toUtf8() + '\n';
    request += '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The running player answers "OK" once it has taken the request.
    if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.readAll().startsWith("OK");
}

bool SingleInstance::listen() {
    if (!folderIsPrivate(true)) return false;
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_socketPath)) {
        // A socket left by a player that crashed: nobody answers on it, so take it over.
        QLocalServer::removeServer(_socketPath);
        if (!_server->listen(_socketPath)) {
            log(QStringLiteral("ERROR: SingleInstance: cannot listen on \"%1\": %2")
                    .arg(_socketPath, _server->errorString()));
            return false;
        }
    }
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server->nextPendingConnection()) {
            if (!peerIsSameUser(socket)) {
                log(QStringLiteral("ERROR: SingleInstance: refused a connection from another user."));
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

void SingleInstance::readRequest(QLocalSocket* socket) {
    QByteArray buffer = socket->property("cinelleRequest").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxRequestBytes) {
        log(QStringLiteral("ERROR: SingleInstance: request too large; ignored."));
        socket->abort();
        return;
    }
    const qsizetype end = buffer.indexOf("\n\n");
    if (end < 0) {
        socket->setProperty("cinelleRequest", buffer);
        return;
    }
    socket->setProperty("cinelleRequest", QByteArray());
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    if (lines.isEmpty() || lines.first() != kHeader) {
        log(QStringLiteral("ERROR: SingleInstance: malformed request ignored."));
        socket->abort();
        return;
    }
    QStringList paths, urls;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith("F ") && line.size() > 2)
            paths << QString::fromUtf8(line.mid(2));
        else if (line.startsWith("U ") && line.size() > 2)
            urls << QString::fromUtf8(line.mid(2));
    }
    socket->write("OK\n");
    socket->flush();
    emit filesReceived(paths, urls);
}

}  // namespace platform
