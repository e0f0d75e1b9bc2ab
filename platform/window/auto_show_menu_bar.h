#pragma once
// AutoShowMenuBar: a menu bar for a full-screen window, hidden until the pointer rests at the
// top edge of the window's area. It then slides down from above the edge, stays while the
// pointer is over it or one of its menus is open, and slides up again when the pointer leaves.
//
// The bar is a window of its own, kept above the full-screen window and outside the window
// manager, so it shows over the picture whatever draws the full-screen window (Qt's widgets or
// the OpenGL compositor). It never takes the keyboard: an open menu grabs pointer and keys as
// any popup menu does, and once it closes the keys return to the window that had them.
//
// The pointer is sampled on the run loop's timers (every kTickInterval), so tests drive it with
// the manual clock and their own pointer source. Main thread only.

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>

class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

class Timer;

class AutoShowMenuBar : public QObject {
  public:
    // The area (Qt's global coordinates) along whose top edge the bar appears; empty: none (the
    // bar stays hidden). The pointer in Qt's global coordinates.
    using AreaSource = std::function<QRect()>;
    using PointerSource = std::function<QPoint()>;

    static constexpr double kTickInterval = 0.05;
    // How long the pointer rests at the edge before the bar comes, and how long it slides.
    static constexpr double kRestDelay = 0.25;
    static constexpr double kSlideDuration = 0.15;
    // The pointer is at the edge within this many pixels of the area's top.
    static constexpr int kEdgeDepth = 2;

    explicit AutoShowMenuBar(AreaSource area);
    ~AutoShowMenuBar() override;
    AutoShowMenuBar(const AutoShowMenuBar&) = delete;
    AutoShowMenuBar& operator=(const AutoShowMenuBar&) = delete;

    void addMenu(QMenu* menu);
    QMenuBar* menuBar() const { return _menuBar; }
    // The bar's own window.
    QWidget* window() const { return _window.get(); }
    // Test hook: where the pointer is (the real pointer by default).
    void setPointerSource(PointerSource source);

    // How far the bar has slid in: 0 hidden, 1 fully shown.
    double slideProgress() const { return _progress; }
    bool isShown() const { return _progress > 0.0; }
    // Whether one of the bar's menus is open.
    bool isMenuOpen() const;

    // One sample of the pointer (the timer calls it; tests may too).
    void tick();

  private:
    void applyGeometry(const QRect& area);

    AreaSource _area;
    PointerSource _pointer;
    std::unique_ptr<QWidget> _window;
    QMenuBar* _menuBar = nullptr;
    std::shared_ptr<Timer> _timer;
    double _restedFor = 0.0;
    double _progress = 0.0;
};

}  // namespace platform
