#pragma once
// The widget of a Window (window_layer.h): its frameless native window, or, once the window is
// a child, its layer inside the root window's native window. It paints a native window's
// background, keeps the content view and the fade layer over its whole area, and hands the
// window its keys, drops, close requests and geometry changes. Owned by its Window; main thread.

#include <QWidget>

namespace platform {

class Window;
struct DraggingInfo;

class WindowWidget : public QWidget {
  public:
    explicit WindowWidget(Window* owner);
    Window* owner() const { return _owner; }
    // Gives the content view and the fade layer the widget's whole area.
    void layoutChildren();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    DraggingInfo info(QDropEvent* event) const;

    Window* _owner;
};

}  // namespace platform
