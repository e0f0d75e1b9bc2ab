#include "platform/window/native_display.h"

#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>

namespace platform {

NativeDisplay nativeDisplay() {
    NativeDisplay display;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) return display;
    const QString platform = QGuiApplication::platformName();
    if (platform == u"xcb") {
        if (auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>())
            display.x11Display = x11->display();
    } else if (platform.startsWith(u"wayland")) {
        if (QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface())
            display.waylandDisplay = native->nativeResourceForIntegration("wl_display");
    }
    return display;
}

}  // namespace platform
