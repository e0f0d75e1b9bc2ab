#pragma once
// A small HTTP server on 127.0.0.1 for tests, answering GET requests from a table of paths on
// the test's own event loop. Connections stay open for further requests (HTTP/1.1 keep-alive)
// except after an answer without a length, whose end is the connection's end.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace testing_support {

class HttpTestServer : public QObject {
  public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Without a length the body ends when the connection closes.
        bool sendLength = true;
        // Accepts the request and holds it unanswered (see answerHeld).
        bool silent = false;
    };

    HttpTestServer();
    ~HttpTestServer() override;

    // Listens on a free port of 127.0.0.1.
    bool listen();
    quint16 port() const { return _server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `path` (which starts with "/").
    QString url(const QString& path) const;

    // What GET `path` answers; unknown paths answer 404.
    void serve(const QString& path, const Response& response);
    void serve(const QString& path, const QByteArray& body) {
        serve(path, Response{200, body, {}, true, false});
    }
    // A redirect (302) to `location`.
    void redirect(const QString& path, const QString& location);

    // Answers the held requests from the table as it is now.
    void answerHeld();

    // The paths requested, in arrival order.
    QStringList requests() const { return _requests; }
    int count(const QString& path) const { return static_cast<int>(_requests.count(path)); }
    // Called with each request's path when it has arrived, before the answer.
    std::function<void(const QString& path)> onRequest;

    // A port of 127.0.0.1 on which nothing listens: connections are refused.
    static quint16 closedPort();

  private:
    void accept();
    void read(QTcpSocket* socket);
    // Answers one request; true when the connection stays open for the next.
    bool answer(QTcpSocket* socket, const QString& path);

    QTcpServer _server;
    QHash<QString, Response> _responses;
    QStringList _requests;
    QHash<QTcpSocket*, QByteArray> _pending;
    QList<QPair<QTcpSocket*, QString>> _held;
};

}  // namespace testing_support
