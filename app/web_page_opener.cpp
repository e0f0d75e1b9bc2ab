#include "app/web_page_opener.h"

#include "platform/core/log.h"

#include <QDesktopServices>

bool CNWebPageOpener::openWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

CNWebPageOpener::CNWebPageOpener(OpenFunction open) : _open(std::move(open)) {}

// A relative address has an empty scheme and so fails here.
bool CNWebPageOpener::isWebPage(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

bool CNWebPageOpener::openInBrowser(const QUrl& url) const {
    if (!isWebPage(url)) {
        CN_ERROR(
            QStringLiteral("CNWebPageOpener: Refusing to open \"%1\": only http and https pages are opened.")
                .arg(url.isValid() ? url.toString() : url.errorString()));
        return false;
    }
    // An empty function counts as a failed hand-over; calling it would throw
    // std::bad_function_call.
    if (!_open || !_open(url)) {
        CN_ERROR(QStringLiteral("CNWebPageOpener: The browser could not open %1.").arg(url.toString()));
        return false;
    }
    return true;
}
