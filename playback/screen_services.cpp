#include "playback/screen_services.h"

#include "platform/core/log.h"
#include "platform/system/system_services.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <cmath>
#include <limits>

namespace {

bool nameStartsWithAny(const QString& name, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace

bool CNScreen::isScreen(const QScreen* screen) {
    // The list is searched by pointer before geometry() is called, so a pointer to a screen that
    // has since gone is not dereferenced.
    return screen && QGuiApplication::screens().contains(const_cast<QScreen*>(screen)) &&
           !screen->geometry().isEmpty();
}

uint32_t CNScreen::displayID(const QScreen* screen) {
    if (!isScreen(screen)) return 0;
    return static_cast<uint32_t>(QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen)) + 1);
}

bool CNScreen::isBuiltInPanel(const QScreen* screen) {
    return isScreen(screen) && isBuiltInPanelName(screen->name(), QGuiApplication::screens().size());
}

bool CNScreen::isBuiltInPanelName(const QString& name, qsizetype screenCount) {
    if (nameStartsWithAny(name, {"eDP", "LVDS", "DSI"})) return true;
    // Connectors of external displays (DisplayPort as "DP-1" or "DisplayPort-0").
    static const QRegularExpression external(
        QStringLiteral("^(HDMI|DP|DisplayPort|DVI|VGA|USB|Virtual|TV|S-video|Composite)(?![a-z])"),
        QRegularExpression::CaseInsensitiveOption);
    // With one screen, "DP-1" is external because a hyphen, not a letter, follows the prefix. A
    // name on neither list counts as built in when it is the only screen, but not when there are
    // two.
    return screenCount == 1 && !external.match(name).hasMatch();
}

float CNScreen::brightness(const QScreen* screen) {
    float value = std::numeric_limits<float>::infinity();
    if (!isScreen(screen)) return value;
    // Other screens take the code -1 and are logged like a failed read, with the value still
    // infinity.
    const int result = isBuiltInPanel(screen) ? platform::readBacklightBrightness(value) : -1;
    if (result != 0)
        platform::log(
            QStringLiteral("CNScreen: ERROR: Retrieving brightness for current screen: %1").arg(result));
    return value;
}

void CNScreen::setBrightness(const QScreen* screen, float brightness) {
    if (!isScreen(screen)) return;
    // Not-a-number fails both comparisons, so the negated range refuses it; testing for below 0 or
    // above 1 would let it through.
    if (!(brightness >= 0.0f && brightness <= 1.0f)) {
        platform::log(QStringLiteral("CNScreen: ERROR: Attempt to set invalid brightness: %1")
                          .arg(QString::asprintf("%f", static_cast<double>(brightness))));
        return;
    }
    const int result = isBuiltInPanel(screen) ? platform::writeBacklightBrightness(brightness) : -1;
    if (result != 0)
        platform::log(
            QStringLiteral("CNScreen: ERROR: Setting brightness for current screen: %1").arg(result));
}
