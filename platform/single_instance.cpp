#include "platform/single_instance.h"

#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char kHeader[] = "CINELLE-OPEN 1";
// Bounds what readRequest gathers for one connection. The sender does not check it: a longer
// request is cut off by the listener, and sendToRunningInstance returns false.
constexpr qint64 kMaxRequestBytes = 4 * 1024 * 1024;

QString runtimeFolder() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Both processes must arrive at the same folder to meet: one started with another
    // XDG_RUNTIME_DIR looks for its socket elsewhere.
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath();
    return dir;
}

bool peerIsSameUser(QLocalSocket* socket) {
    struct ucred cred = {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(const QString& name) {
    _socketPath = runtimeFolder() + QStringLiteral("/") + name + QStringLiteral("-") +
                  QString::number(::getuid()) + QStringLiteral(".socket");
}

SingleInstance::~SingleInstance() {
    if (_server) _server->close();
}

bool SingleInstance::sendToRunningInstance(const QStringList& paths, const QStringList& urls, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(_socketPath);
    if (!socket.waitForConnected(timeoutMs)) return false;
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
    // A request may arrive in several reads. The part so far is kept as a property of the socket,
    // so each connection has its own and it goes away with the socket.
    QByteArray buffer = socket->property("cinelleRequest").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxRequestBytes) {
        log(QStringLiteral("ERROR: SingleInstance: request too large; ignored."));
        socket->abort();
        return;
    }
    // For "CINELLE-OPEN 1\nF /a.mkv\n\n" the end is at 23, and the 23 bytes before it split into
    // the header and one item.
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
    // The answer goes out before the signal, because slots may run inside the emit and the sender
    // is waiting against its timeout.
    socket->write("OK\n");
    socket->flush();
    emit filesReceived(paths, urls);
}

}  // namespace platform
