#include "overlays/color_well.h"

#include "platform/core/localization.h"
#include "platform/window/panel_window.h"

#include <QColorDialog>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>

namespace {

QPointer<QColorDialog>& panelSlot() {
    static QPointer<QColorDialog> panel;
    return panel;
}

QPointer<CNColorWell>& activeWell() {
    static QPointer<CNColorWell> well;
    return well;
}

// The window the panel was last opened from; it takes the keys back when the panel closes.
QPointer<QWidget>& openerWindow() {
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

CNColorWell::CNColorWell(QWidget* parent) : QPushButton(parent) {
    setIconSize(QSize(36, 14));
    updateSwatch();
    connect(this, &QPushButton::clicked, this, [this] { activate(); });
}

CNColorWell::~CNColorWell() {
    // The QPointer clears itself only once the base class destructors run; clearing it here keeps
    // the panel from calling a well that is already partly destroyed.
    if (activeWell() == this) activeWell() = nullptr;
}

void CNColorWell::setColor(const QColor& color) {
    _color = color;
    updateSwatch();
    if (isActive() && color.isValid()) {
        // With its signals blocked, the panel cannot answer this change through panelColorChanged,
        // where a colour it had rounded would be announced as the user's choice.
        const QSignalBlocker blocker(sharedColorPanel());
        sharedColorPanel()->setCurrentColor(color);
    }
}

void CNColorWell::updateSwatch() {
    QPixmap swatch(iconSize());
    swatch.fill(Qt::white);
    QPainter painter(&swatch);
    // A chequered ground shows how translucent the colour is.
    for (int x = 0; x < swatch.width(); x += 7) {
        // Columns start at y 0 and 7 in turn: x = 7 gives 1 % 2 * 7 = 7, so the squares alternate.
        for (int y = (x / 7) % 2 * 7; y < swatch.height(); y += 14)
            painter.fillRect(x, y, 7, 7, Qt::lightGray);
    }
    if (_color.isValid()) painter.fillRect(swatch.rect(), _color);
    painter.setPen(Qt::darkGray);
    // The one-pixel outline reaches one pixel past the rectangle's width and height, so 36 x 14 is
    // shrunk to 35 x 13 to keep it inside.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
}

QColorDialog* CNColorWell::sharedColorPanel() {
    QPointer<QColorDialog>& panel = panelSlot();
    if (!panel) {
        panel = new QColorDialog;
        panel->setAttribute(Qt::WA_DeleteOnClose, false);
        panel->setWindowTitle(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Colors")));
        panel->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons |
                          QColorDialog::DontUseNativeDialog);
        QObject::connect(panel, &QColorDialog::currentColorChanged, panel, [](const QColor& color) {
            if (CNColorWell* well = activeWell().data()) well->panelColorChanged(color);
        });
        QObject::connect(panel, &QDialog::finished, panel, [] {
            activeWell() = nullptr;
            if (QWidget* opener = openerWindow().data(); opener && opener->isVisible())
                opener->activateWindow();
        });
    }
    return panel;
}

void CNColorWell::closeSharedColorPanel() {
    activeWell() = nullptr;
    // Reads the slot directly so that closing never creates a panel.
    if (QColorDialog* panel = panelSlot().data(); panel && panel->isVisible()) panel->close();
}

bool CNColorWell::isActive() const {
    return activeWell() == this;
}

void CNColorWell::activate() {
    QColorDialog* panel = sharedColorPanel();
    activeWell() = this;
    openerWindow() = window();
    if (_color.isValid()) {
        const QSignalBlocker blocker(panel);
        panel->setCurrentColor(_color);
    }
    platform::orderPanelFront(panel, this);
}

void CNColorWell::panelColorChanged(const QColor& color) {
    if (!isEnabled() || color == _color) return;
    _color = color;
    updateSwatch();
    emit colorChanged();
}

void CNColorWell::changeEvent(QEvent* event) {
    // A disabled well no longer takes the panel's colours.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && isActive()) activeWell() = nullptr;
    QPushButton::changeEvent(event);
}
