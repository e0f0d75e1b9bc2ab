#include "app/version_data_loader.h"

#include "build_info.h"
#include "platform/run_loop.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

bool isWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

}  // namespace

CNVersionDataLoader::CNVersionDataLoader(QNetworkAccessManager* network)
    : CNVersionDataLoader(network, Limits()) {}

CNVersionDataLoader::CNVersionDataLoader(QNetworkAccessManager* network, Limits limits)
    : _ownNetwork(network ? nullptr : std::make_unique<QNetworkAccessManager>()),
      _network(network ? network : _ownNetwork.get()),
      _limits(limits) {}

CNVersionDataLoader::~CNVersionDataLoader() = default;

bool CNVersionDataLoader::download(const QUrl& url, QByteArray* body, QString* error) {
    auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty())
        return fail(QStringLiteral("only http and https addresses are downloaded"));

    QNetworkRequest request(url);
    // Redirects stay on https, or go from http to either; never to another scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(_limits.maxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Cinelle/%1 (build %2)")
                                                            .arg(QLatin1String(CINELLE_VERSION_STRING))
                                                            .arg(CINELLE_BUILD_NUMBER));

    // The reply goes when this function returns, whatever state it is in.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(_network->get(request),
                                                                   [](QNetworkReply* r) {
                                                                       r->disconnect();
                                                                       r->abort();
                                                                       delete r;
                                                                   });
    QByteArray data;
    QString reason;
    QEventLoop loop;
    const qint64 maxBytes = _limits.maxBytes;
    auto stop = [&](const QString& why) {
        if (reason.isEmpty()) reason = why;
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        if (!isWebScheme(target)) stop(QStringLiteral("refused a redirect to %1").arg(target.toString()));
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            stop(QStringLiteral("the answer is larger than %1 bytes").arg(maxBytes));
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        data += reply->read(maxBytes + 1 - data.size());
        if (data.size() > maxBytes) stop(QStringLiteral("the answer is larger than %1 bytes").arg(maxBytes));
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    auto timeout = platform::Timer::scheduledTimer(_limits.timeout, false, [&](platform::Timer&) {
        stop(QStringLiteral("no answer within %1 seconds").arg(_limits.timeout));
        loop.quit();
    });
    // User input waits meanwhile; timers, painting and the network go on.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    timeout->invalidate();

    if (!reply->isFinished()) return fail(reason.isEmpty() ? QStringLiteral("interrupted") : reason);
    if (!reason.isEmpty()) return fail(reason);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299) &&
        reply->error() != QNetworkReply::TooManyRedirectsError)
        return fail(QStringLiteral("the server answered %1").arg(status.toInt()));
    if (reply->error() != QNetworkReply::NoError) return fail(reply->errorString());
    data += reply->read(maxBytes + 1 - data.size());
    if (data.size() > maxBytes)
        return fail(QStringLiteral("the answer is larger than %1 bytes").arg(maxBytes));
    if (body) *body = std::move(data);
    return true;
}
