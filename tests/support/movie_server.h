#pragma once
// A small HTTP server on 127.0.0.1 for one movie file, for tests of network URLs.

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace testing_support {

// A small HTTP server for one movie file, with byte ranges (libavformat seeks in it) unless
// `ranges` is false: a server that refuses them answers every request with the whole file from
// its start (200, "Accept-Ranges: none"), so a reader can only go forward. The first request is
// answered only after `firstDelayMs`.
class MovieServer : public QObject {
  public:
    MovieServer(const QString& file, int firstDelayMs) : _firstDelayMs(firstDelayMs) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) _body = f.readAll();
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return _server.listen(QHostAddress::LocalHost); }
    QUrl url(const QString& name) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(_server.serverPort()).arg(name));
    }
    bool ranges = true;
    int requests = 0;
    // The requests that asked for a range (answered as `ranges` says).
    int rangeRequests = 0;
    bool answered = false;

  private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        ++requests;
        const int delay = requests == 1 ? _firstDelayMs : 0;
        QTimer::singleShot(delay, socket, [this, socket, head] { answer(socket, head); });
    }
    void answer(QTcpSocket* socket, const QByteArray& head) {
        answered = true;
        qint64 from = 0;
        const QRegularExpressionMatch range = QRegularExpression(QStringLiteral("Range: bytes=(\\d+)-"),
                                                                 QRegularExpression::CaseInsensitiveOption)
                                                  .match(QString::fromLatin1(head));
        if (range.hasMatch()) ++rangeRequests;
        const bool partial = range.hasMatch() && ranges;
        if (partial) from = std::min<qint64>(range.captured(1).toLongLong(), _body.size());
        const QByteArray part = _body.mid(from);
        QByteArray reply = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        reply += ranges ? "Content-Type: video/mp4\r\nAccept-Ranges: bytes\r\n"
                        : "Content-Type: video/mp4\r\nAccept-Ranges: none\r\n";
        reply += "Content-Length: " + QByteArray::number(part.size()) + "\r\n";
        if (partial) {
            reply += "Content-Range: bytes " + QByteArray::number(from) + "-" +
                     QByteArray::number(_body.size() - 1) + "/" + QByteArray::number(_body.size()) + "\r\n";
        }
        reply += "\r\n";
        socket->write(reply + part);
    }

    QTcpServer _server;
    QByteArray _body;
    int _firstDelayMs;
    QHash<QTcpSocket*, QByteArray> _buffers;
};

}  // namespace testing_support
