#pragma once
// One player per user session: a second invocation hands its files to the running player
// through a local socket and exits.
//
// The socket lives in a folder of the user's own, "cinelle-<uid>" in the user's runtime folder
// ($XDG_RUNTIME_DIR) or, without one, in the temporary folder. The folder is made 0700 and
// checked before every use: a folder that is not a plain directory, belongs to someone else or
// lets others in is not used (logged). The client also checks the user id of whoever listens
// (SO_PEERCRED) and hands nothing to another user's socket; the server checks each peer's user
// id the same way. Requests are OpenRequestCodec's. The server keeps at most
// kMaxOpenConnections unfinished requests, each for at most kRequestTimeout seconds and
// OpenRequestCodec::kMaxRequestBytes; it drops the others with a log line.
//
// A socket is taken over only when nothing listens on it (a connect is refused): a player that
// is busy (its main thread extracting an archive) still holds it, and a second invocation waits
// for its answer rather than becoming a second player. Main thread only.

#include <QHash>
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `name` distinguishes independent players (tests use their own).
    explicit SingleInstance(const QString& name = QStringLiteral("org.cinelle.player"));
    ~SingleInstance() override;

    static constexpr int kMaxOpenConnections = 8;
    static constexpr int kRequestTimeoutMs = 10000;
    // How long a second invocation waits for a busy player's answer.
    static constexpr int kAnswerTimeoutMs = 30000;

    enum class HandOver {
        Taken,     // the running player took the files
        NoPlayer,  // none listens: play them here
        NotOurs,   // the folder or the listener is not the user's (logged): play them here
        Refused,   // a running player refused them (another version; logged)
        NoAnswer,  // a player listens but did not answer in time (logged)
    };
    // Hands `paths` and `urls` to a running player of this user, waiting up to `answerMs` for
    // its answer once connected.
    HandOver handOver(const QStringList& paths, const QStringList& urls, int answerMs = kAnswerTimeoutMs);
    // Whether a running player took them (handOver's Taken).
    bool sendToRunningInstance(const QStringList& paths, const QStringList& urls,
                               int answerMs = kAnswerTimeoutMs);

    // Becomes the running player: listens for requests, taking over a socket nobody listens on.
    // False (logged) if it cannot, or when another player listens (`isHeldByAnotherPlayer`).
    bool listen();
    // The requests being received now.
    qsizetype unfinishedRequests() const { return _pending.size(); }
    // Whether the last listen found another player listening on the socket.
    bool isHeldByAnotherPlayer() const { return _held; }

    // The user's folder of the socket, and the socket's path in it.
    QString folderPath() const { return _folderPath; }
    QString socketPath() const { return _socketPath; }

  signals:
    // One request of another invocation.
    void filesReceived(const QStringList& paths, const QStringList& urls);

  private:
    // Makes the folder when it is missing and checks that it is private to the user.
    bool folderIsPrivate(bool create) const;
    void accept(QLocalSocket* socket);
    void readRequest(QLocalSocket* socket);
    void drop(QLocalSocket* socket, const QByteArray& answer);

    QString _folderPath;
    QString _socketPath;
    QLocalServer* _server = nullptr;
    // What each unfinished request has sent so far.
    QHash<QLocalSocket*, QByteArray> _pending;
    bool _fullLogged = false;
    bool _held = false;
};

}  // namespace platform
