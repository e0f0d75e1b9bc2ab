#pragma once
// One player per user session: a second invocation hands its files to the running player
// through a local socket and exits.
//
// The socket lives in the user's runtime folder ($XDG_RUNTIME_DIR, private to the user) and
// is created for the user only; the server also checks each peer's user id and ignores
// connections from anyone else. A request is UTF-8 text: the line "CINELLE-OPEN 1", then one
// line per item ("F <absolute path>" or "U <url>"), then an empty line.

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

    // Tries to hand `paths` and `urls` to a running player. True when one took them.
    bool sendToRunningInstance(const QStringList& paths, const QStringList& urls, int timeoutMs = 2000);
    // Becomes the running player: listens for requests. False (logged) if it cannot.
    bool listen();

    QString socketPath() const { return _socketPath; }

  signals:
    // One request of another invocation.
    void filesReceived(const QStringList& paths, const QStringList& urls);

  private:
    void readRequest(QLocalSocket* socket);

    QString _socketPath;
    QLocalServer* _server = nullptr;
};

}  // namespace platform
