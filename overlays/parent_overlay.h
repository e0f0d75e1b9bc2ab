#pragma once
// CNParentOverlay: a styled, fading window that owns child overlays. Hiding it hides its
// children and remembers which of them were up; showing it brings exactly those back. The
// window layer keeps the children above the parent and moves them with it. The full-screen
// main window is the one parent in the program. Main thread only.

#include "overlays/styled_overlay.h"

#include <QList>
#include <QPointer>

class CNParentOverlay : public CNStyledOverlay {
    Q_OBJECT
  public:
    CNParentOverlay(const QRectF& contentRect, const QString& style);
    ~CNParentOverlay() override;

    bool canBecomeKeyWindow() const override { return true; }
    bool canBecomeMainWindow() const { return true; }

    // Puts every child back above the parent. The window layer keeps them there by itself, so
    // there is nothing to do; callers keep calling it when focus changes.
    void orderChildrens() {}

    void show() override;
    void hide() override;

    void mouseMoved(QMouseEvent* event) override;
    void mouseUp(QMouseEvent* event) override;
    void rightMouseUp(QMouseEvent* event) override;
    void otherMouseUp(QMouseEvent* event) override;

    // The children that were visible when the parent was last hidden (tests, diagnostics).
    QList<platform::Window*> hiddenChildren() const;

  private:
    QList<QPointer<platform::Window>> _hiddenChldrens;
};
