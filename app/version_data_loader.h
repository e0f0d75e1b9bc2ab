#pragma once
// CNVersionDataLoader: downloads one version-data file over http or https. The download is
// synchronous for its caller but keeps the event loop turning meanwhile (everything except
// user input: the window goes on painting and fading), and it always ends: after the time-out,
// once the answer passes the size limit, after too many HTTP redirects in a row, when a
// redirect leaves http/https or goes from https to http, or when the application quits. Main
// thread only.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

class CNVersionDataLoader {
  public:
    struct Limits {
        double timeout = 10.0;          // seconds for the whole download, on the run loop's clock
        qint64 maxBytes = 1024 * 1024;  // larger answers are dropped
        int maxRedirects = 5;           // HTTP redirects followed in a row
    };

    // Downloads through `network` (not owned; a private manager when null).
    explicit CNVersionDataLoader(QNetworkAccessManager* network = nullptr);
    CNVersionDataLoader(QNetworkAccessManager* network, Limits limits);
    ~CNVersionDataLoader();
    CNVersionDataLoader(const CNVersionDataLoader&) = delete;
    CNVersionDataLoader& operator=(const CNVersionDataLoader&) = delete;

    const Limits& limits() const { return _limits; }

    // The body of a successful (2xx) answer for `url`. On failure returns false and a
    // one-line reason in `error`. The download ends by `deadline` (run loop clock), or after the
    // time-out when none is given.
    bool download(const QUrl& url, QByteArray* body, QString* error, double deadline = -1);

    // Whether a redirect (an HTTP redirect, or the version data's "RedirectURL") from `from` may
    // go to `to`: it stays on http or https, and never goes from https to http.
    static bool isAllowedRedirect(const QUrl& from, const QUrl& to);

  private:
    // One request, redirects not followed.
    struct Answer {
        int status = 0;
        QUrl location;  // of a redirect
        QByteArray body;
        QString error;  // when there is no usable answer
    };
    Answer fetch(const QUrl& url, double deadline);

    std::unique_ptr<QNetworkAccessManager> _ownNetwork;
    QNetworkAccessManager* _network;
    Limits _limits;
};
