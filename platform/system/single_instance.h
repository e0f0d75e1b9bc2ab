#pragma once
// One player per user session: a second invocation hands its files to the running player
// through a local socket and exits.
//
// The socket lives in a folder of the user's own, "cinelle-<uid>" in the user's runtime folder
// ($XDG_RUNTIME_DIR) or, without one, in the temporary folder. The folder is made 0700 and
// checked before every use: a folder that is not a plain directory, belongs to someone else or
// lets others in is not used (logged). The client also checks the user id of whoever listens
// (SO_PEERCRED) and hands nothing to another user's socket; the server checks each peer's user
// id the same way. A request is UTF-8 text: the line "CINELLE-OPEN 1", then one line per item
// ("F <absolute path>" or "U <url>"), then an empty line. Main thread only.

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

    // Tries to hand `paths` and `urls` to a running player of this user. True when one took
    // them; false when none listens, or when the folder or the listener is not the user's
    // (logged): the caller then plays the files itself.
    bool sendToRunningInstance(const QStringList& paths, const QStringList& urls, int timeoutMs = 2000);
    // Becomes the running player: listens for requests. False (logged) if it cannot.
    bool listen();

    // The user's folder of the socket, and the socket's path in it.
    QString folderPath() const { return _folderPath; }
    QString socketPath() const { return _socketPath; }

  signals:
    // One request of another invocation.
    void filesReceived(const QStringList& paths, const QStringList& urls);

  private:
    // Makes the folder when it is missing and checks that it is private to the user.
    bool folderIsPrivate(bool create) const;
    void readRequest(QLocalSocket* socket);

    QString _folderPath;
    QString _socketPath;
    QLocalServer* _server = nullptr;
};

}  // namespace platform
