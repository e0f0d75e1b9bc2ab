/*
 * Serves canned responses over HTTP on the loopback address, driven by socket signals, so it needs
 * a running event loop. Bytes gather per socket in _pending until a request's blank line arrives;
 * then the path is logged, reported to onRequest and looked up in _responses. A silent response
 * parks the request in _held, and that socket's later requests wait until answerHeld() is called.
 * Membership in _pending also marks a socket as still alive.
 */
#include "support/http_test_server.h"

#include <QTcpSocket>
#include <QUrl>

#include <utility>

namespace testing_support {

HttpTestServer::HttpTestServer() {
    QObject::connect(&_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

// Handlers are disconnected before abort(), whose disconnected signal would otherwise reach the
// lambda from accept() in the middle of this loop.
HttpTestServer::~HttpTestServer() {
    _server.close();
    const QList<QTcpSocket*> open = _pending.keys();
    _pending.clear();
    for (QTcpSocket* socket : open) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
}

bool HttpTestServer::listen() {
    // Port 0 lets the system pick a free port, so url() is only meaningful after this succeeds.
    return _server.listen(QHostAddress::LocalHost, 0);
}

QString HttpTestServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void HttpTestServer::serve(const QString& path, const Response& response) {
    _responses.insert(path, response);
}

void HttpTestServer::redirect(const QString& path, const QString& location) {
    serve(path, Response{302, QByteArray(), {{"Location", location.toUtf8()}}, true, false});
}

// Binding and then closing yields a port that nothing was listening on at that moment, for
// connections meant to fail.
quint16 HttpTestServer::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void HttpTestServer::accept() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        _pending.insert(socket, QByteArray());
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            _pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpTestServer::read(QTcpSocket* socket) {
    if (!_pending.contains(socket)) return;
    _pending[socket] += socket->readAll();
    for (const auto& held : _held) {
        if (held.first == socket) return;  // answers go out in order: wait for the held one
    }
    // One read may bring several requests, so the loop runs until no complete header is left. For
    // "GET /a HTTP/1.1" with no headers, end is 15 and 19 bytes are removed, leaving the next
    // request at the front.
    for (;;) {
        QByteArray& buffer = _pending[socket];
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        // "GET /path HTTP/1.1"
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffer.remove(0, end + 4);
        // Only the path counts for the lookup: "/a?x=1" is served as "/a".
        const QString path =
            requestLine.size() >= 2 ? QUrl(QString::fromUtf8(requestLine.at(1))).path() : QStringLiteral("/");
        _requests.append(path);
        if (onRequest) onRequest(path);
        // The callback or the answer may have closed the socket and dropped its buffer, so
        // membership is checked again before the next pass.
        if (!_pending.contains(socket) || !answer(socket, path)) return;
    }
}

void HttpTestServer::answerHeld() {
    // The list is emptied first, because read() stops at any socket still in it, and a response
    // that is still silent adds its request again.
    const auto held = std::exchange(_held, {});
    for (const auto& [socket, path] : held) {
        // Requests already buffered behind the held one raise no new readyRead, so they are read
        // here.
        if (_pending.contains(socket) && answer(socket, path)) read(socket);
    }
}

bool HttpTestServer::answer(QTcpSocket* socket, const QString& path) {
    const Response response = _responses.value(path, Response{404, "not found", {}, true, false});
    if (response.silent) {
        _held.append({socket, path});
        return false;
    }
    // With a length the connection stays open for the client's next request.
    const bool keepAlive = response.sendLength;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "Content-Type: application/xml\r\n";
    if (response.sendLength) head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& header : response.headers) head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";
    socket->write(head);
    socket->write(response.body);
    // With no length sent, closing the connection is what tells the client the body has ended.
    // Data still waiting is written out first.
    if (!keepAlive) socket->disconnectFromHost();
    return keepAlive;
}

}  // namespace testing_support
