#pragma once
// CNPlaybackDelegate: what the movie view and the full-screen window hand on to the parts
// above them: key events for the key map, the quit that Escape asks for, the pointer activity
// that keeps the cursor up, drops of files, and the change of movie that ends a forced mute.
// The application controller is the delegate; without one, keys get the view's own handling
// and drops are refused. Main thread only.

class QKeyEvent;
class QMimeData;

class CNPlaybackDelegate {
  public:
    virtual ~CNPlaybackDelegate() = default;
    // A key-down or key-up event; true when the key map handled it.
    virtual bool playbackKeyEvent(QKeyEvent* event) = 0;
    // The movie view is about to show another movie.
    virtual void movieViewWillChangeMovie() = 0;
    // Escape in the main window: the quit action, with its feedback.
    virtual void quitWithFeedback() = 0;
    // The pointer moved or a button went up over the main window.
    virtual void scheduleCursorHide() = 0;
    // Drag and drop; `allowed` is the mask of drag operations the source allows.
    virtual int draggingEntered(const QMimeData* data, int allowed) = 0;
    virtual int draggingUpdated(const QMimeData* data, int allowed) = 0;
    virtual bool performDragOperation(const QMimeData* data, int allowed) = 0;
};
