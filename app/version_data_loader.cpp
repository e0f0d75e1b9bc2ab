#include "app/version_data_loader.h"

#include "platform/core/application.h"
#include "platform/core/bundle.h"
#include "platform/core/run_loop.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Applied to the first address and again to each redirect target, after that target was made
// absolute.
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString userAgent() {
    using platform::Bundle;
    return QStringLiteral("Cinelle/%1 (build %2)")
        .arg(Bundle::objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString(),
             Bundle::objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString());
}

}  // namespace

CNVersionDataLoader::CNVersionDataLoader(QNetworkAccessManager* network)
    : CNVersionDataLoader(network, Limits()) {}

// _network may point into _ownNetwork, so _ownNetwork has to stay declared first in the class:
// members are initialised in declaration order.
CNVersionDataLoader::CNVersionDataLoader(QNetworkAccessManager* network, Limits limits)
    : _ownNetwork(network ? nullptr : std::make_unique<QNetworkAccessManager>()),
      _network(network ? network : _ownNetwork.get()),
      _limits(limits) {}

CNVersionDataLoader::~CNVersionDataLoader() = default;

bool CNVersionDataLoader::isAllowedRedirect(const QUrl& from, const QUrl& to) {
    const bool downgrade = from.scheme().toLower() == u"https" && to.scheme().toLower() != u"https";
    return isWebAddress(to) && !downgrade;
}

bool CNVersionDataLoader::download(const QUrl& url, QByteArray* body, QString* error, double deadline) {
    auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!isWebAddress(url)) return fail(QStringLiteral("only http and https addresses are downloaded"));
    // Redirects are followed here, not by the network layer, so that each one is checked and
    // counted: they stay on https, or go from http to http or https, and at most
    // `maxRedirects` in a row. The time-out covers them all.
    if (deadline < 0) deadline = platform::now() + _limits.timeout;
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        const Answer answer = fetch(current, deadline);
        if (!answer.error.isEmpty()) return fail(answer.error);
        if (answer.status >= 300 && answer.status <= 399 && answer.location.isValid()) {
            if (redirects == _limits.maxRedirects)
                return fail(QStringLiteral("more than %1 redirects in a row").arg(_limits.maxRedirects));
            const QUrl target = current.resolved(answer.location);
            if (!isAllowedRedirect(current, target))
                return fail(QStringLiteral("refused a redirect to %1").arg(target.toString()));
            current = target;
            continue;
        }
        if (answer.status < 200 || answer.status > 299)
            return fail(QStringLiteral("the server answered %1").arg(answer.status));
        if (body) *body = answer.body;
        return true;
    }
}

CNVersionDataLoader::Answer CNVersionDataLoader::fetch(const QUrl& url, double deadline) {
    Answer answer;
    const double remaining = deadline - platform::now();
    const QString timedOut = QStringLiteral("no answer within %1 seconds").arg(_limits.timeout);
    if (remaining <= 0) {
        answer.error = timedOut;
        return answer;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The file is small: it comes as it is, so the size limit counts what the server sends and
    // no compressed answer can grow in memory.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());

    // The reply goes when this function returns, whatever state it is in.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(_network->get(request),
                                                                   [](QNetworkReply* r) {
                                                                       r->disconnect();
                                                                       r->abort();
                                                                       delete r;
                                                                   });
    QString reason;
    QEventLoop loop;
    const qint64 maxBytes = _limits.maxBytes;
    const QString tooLarge = QStringLiteral("the answer is larger than %1 bytes").arg(maxBytes);
    auto stop = [&](const QString& why) {
        if (reason.isEmpty()) reason = why;
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) stop(tooLarge);
    });
    // Qt's own buffer holds no more than the limit, so an endless answer cannot grow in memory
    // before it is read; what arrives beyond the limit ends the download.
    reply->setReadBufferSize(maxBytes + 1);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        answer.body += reply->read(maxBytes + 1 - answer.body.size());
        if (answer.body.size() > maxBytes) stop(tooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > maxBytes) stop(tooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    auto timeout = platform::Timer::scheduledTimer(remaining, false, [&](platform::Timer&) {
        stop(timedOut);
        loop.quit();
    });
    // A quit asked for meanwhile ends the download, so that the quit does not wait for it.
    auto quitting = platform::Timer::scheduledTimer(0.1, true, [&](platform::Timer&) {
        if (!platform::Application::shared()->isQuitting()) return;
        stop(QStringLiteral("the player is quitting"));
        loop.quit();
    });
    // User input waits meanwhile; timers, painting and the network go on.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    timeout->invalidate();
    quitting->invalidate();

    if (!reply->isFinished()) {
        answer.error = reason.isEmpty() ? QStringLiteral("interrupted") : reason;
        return answer;
    }
    if (!reason.isEmpty()) {
        answer.error = reason;
        return answer;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        answer.error = reply->errorString();
        return answer;
    }
    answer.status = status.toInt();
    answer.location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    answer.body += reply->read(maxBytes + 1 - answer.body.size());
    if (answer.body.size() > maxBytes) answer.error = tooLarge;
    return answer;
}
