#pragma once
// CNWebPageOpener: opens a web page (a download page, the donation page) in the user's
// browser. Only http and https addresses are handed on; anything else (file:, javascript:, a
// relative or malformed address) is refused with an "ERROR: " line, so a version-data file or
// a setting can never make the desktop open a local file or run a program. The hand-over
// itself is a function, the desktop's URL handler unless another is given (tests record).

#include <QUrl>

#include <functional>

class CNWebPageOpener {
  public:
    using OpenFunction = std::function<bool(const QUrl& url)>;

    // Asks the desktop to open `url` in the default browser.
    static bool openWithDesktop(const QUrl& url);

    explicit CNWebPageOpener(OpenFunction open = &CNWebPageOpener::openWithDesktop);

    // True when `url` is an absolute http or https address with a host.
    static bool isWebPage(const QUrl& url);

    // Opens `url` when it is a web page; true when the hand-over reported success.
    bool openInBrowser(const QUrl& url) const;

  private:
    OpenFunction _open;
};
