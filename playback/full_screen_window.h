#pragma once
// CNFullScreenWindow: the player's one main window, covering a whole screen.
// SKELETON: a frameless full-screen window that holds the movie view; fading, levels, the
// edge zones and child overlays come with the full-screen picture.

#include <QWidget>

class CNMovieView;
class QScreen;

class CNFullScreenWindow : public QWidget {
    Q_OBJECT
  public:
    CNFullScreenWindow();
    ~CNFullScreenWindow() override;

    CNMovieView* movieView() const { return _movieView; }

    // Fade in (show) and fade out (hide).
    void showWindow();
    void hideWindow();
    double fadingInInterval() const { return 0.0; }
    void setTerminating(bool terminating) { _terminating = terminating; }
    bool isTerminating() const { return _terminating; }
    int level() const { return _level; }
    void setLevel(int level) { _level = level; }
    void orderChildrens() {}
    void adoptScreen(QScreen* screen);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void postFadeOut();

    CNMovieView* _movieView = nullptr;
    bool _terminating = false;
    int _level = 0;
};
