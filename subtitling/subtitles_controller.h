#pragma once
// CNSubtitlesController: decides which subtitle stream of the current movie is shown, whether
// subtitles are shown at all ("CNDisplaySubtitles"), and keeps the subtitle view up to date
// while the movie plays. The application controller creates the one instance (its subtitles());
// the keys, the remote and the menus cycle and select through it; the on-screen display and the
// feedback show its currentInfoAsString.
//
// It follows the playlist's movie changes (the new movie's streams; with display on, the
// preferred stream: a restored one, else the format and language position last selected, else
// the first), the movie's interesting times (the entry for the new time goes to the view) and
// the encoding and frame-rate settings (the current stream is decoded again or rescaled). Every
// selection and display change posts "CNSubtitlesChangedNotification" with the current stream.
//
// It owns the two subtitle views, children of the main window, each made the first time a
// stream of its kind is selected: the text view for text streams, the picture view for VobSub.
// Streams the movie player draws itself (ASS, SSA and WebVTT files, the movie's own tracks) are
// handed to its CNSubtitleDrawing while they are current and shown, and its views are hidden
// meanwhile.
//
// The subtitle delay moves the current movie's subtitles in time, for that movie only: its own
// streams are looked up at the movie's time less the delay (their entries are untouched), and
// the player is told to draw its streams as much later. The time scale stretches its own
// streams' times the same way (an entry at t shows at t x scale + delay).
//
// The synchronisation to speech finds delay and scale from the movie's sound on a worker
// (CNSpeechSyncRunner) and applies them when it is sure; a movie change cancels it. The player
// can only delay the tracks inside the movie: one that needs another scale is left as it is.
//
// It shares the streams with their movie and keeps at most one picture stream loaded: selecting
// another one unloads the previous. A stream inside an archive (CNArchivedSubtitles) is
// extracted when it is first selected, off the main thread; nothing shows meanwhile, and the
// stream read from the extracted file takes its place once there. Only the current movie's
// archives stay extracted: a movie change releases the others. Folders of extractions left by a
// player that was killed are swept when the controller is made. It is the views' context: they read the movie
// view and the current stream from it. Main thread only.

#include "overlays/overlay_snapshot.h"
#include "platform/core/notification_center.h"
#include "settings/live_settings.h"
#include "subtitling/subtitle_view_context.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class CNArchivedSubtitles;
class CNChildOverlay;
class CNSubtitleArchive;
class CNImageSubView;
class CNMainInterface;
class CNSubtitle;
class CNSubtitleDrawing;
class CNSubtitles;
class CNSpeechSyncRunner;
class CNTextSubView;
struct CNSpeechSyncResult;

namespace platform {
class Window;
}

class CNSubtitlesController : public CNSubtitleViewContext {
  public:
    using SubtitlesList = std::vector<std::shared_ptr<CNSubtitles>>;
    // _index when no stream is selected, and for a stream that is not in the list.
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
    static constexpr uint32_t kNotFound = 2147483647u;

    // `main` (not owned; null: no main window) gives the window the views are children of and
    // the movie view whose time they follow.
    explicit CNSubtitlesController(const CNMainInterface* main);
    ~CNSubtitlesController() override;
    CNSubtitlesController(const CNSubtitlesController&) = delete;
    CNSubtitlesController& operator=(const CNSubtitlesController&) = delete;

    std::shared_ptr<CNSubtitles> current() const override { return _current; }
    CNMovieView* movieView() const override;
    uint32_t index() const { return _index; }
    // The number of streams of the current movie.
    uint32_t count() const;
    uint32_t subtitlesCount() const { return count(); }
    bool isSubtitlesPresent() const { return count() > 0; }
    bool isSubtitlesOn() const { return _subtitlesOn; }
    // The stream to select for a newly current movie; null without streams.
    std::shared_ptr<CNSubtitles> preferredSubtitles() const;

    // Selects a stream (null: none) and shows its entry for the present time.
    void setCurrent(const std::shared_ptr<CNSubtitles>& subtitles);
    // Selects by position and turns display on; a position outside the list turns display off.
    void setCurrenWithIndex(int32_t index);
    void setDisplaySubtitles(bool on);
    void toggleSubtitles();
    // Steps through "Off" and the streams: +1 forwards, -1 backwards.
    void cycleSubtitles(int32_t direction);
    // The stream to prefer at the next movie change (state restore); an empty path clears it.
    void setSavedPath(const QString& path, uint32_t index);
    // "Subtitles: <title> (i/n)", "Subtitles: Off" or "Subtitles: None", localized.
    QString currentInfoAsString() const;

    // What draws the streams the player draws itself; none: such streams show nothing.
    void setSubtitleDrawing(CNSubtitleDrawing* drawing);
    // The subtitle delay in milliseconds (positive: later), for the current movie; 0 after
    // every movie change.
    int32_t subtitleDelay() const { return _delay; }
    void setSubtitleDelay(int32_t milliseconds);
    void moveSubtitles(int32_t milliseconds) { setSubtitleDelay(_delay + milliseconds); }
    // "Subtitle Delay: +0.3 s", localized.
    QString delayInfoAsString() const;
    // The time scale of the current movie's own streams; 1 after every movie change.
    double subtitleTimeScale() const { return _timeScale; }
    void setSubtitleTimeScale(double scale);

    // Starts the synchronisation of the current stream to the movie's speech, or cancels the
    // one under way. `feedback` gets the texts to show: the progress, then the result.
    void toggleSpeechSync(std::function<void(const QString&)> feedback);
    // Cancels a synchronisation under way (with its feedback); false when none was.
    bool cancelSpeechSync();
    bool isSynchronisingToSpeech() const;

    // Observers.
    void currentMovieChanged(const platform::Notification& notification);
    void movieInterestingTime(const platform::Notification& notification);
    // Follows the settings of liveSettings() as they change.
    void preferencesChanged(const platform::Notification& notification);
    static QStringList liveSettings();

    // The views as they are over the picture now, for a frame of the movie of `frameSize`
    // (a screenshot's): none when no view shows.
    CNOverlaySnapshot viewsSnapshot(const QSize& frameSize) const;

    // The views (none until a stream of their kind was first selected) and the active one.
    CNTextSubView* textView() const { return _textView.get(); }
    CNImageSubView* imageView() const { return _imageView.get(); }
    CNChildOverlay* activeView() const { return _view; }

  private:
    static std::span<const CNLiveSetting<CNSubtitlesController>> liveSettingTable();
    void _setView(CNChildOverlay* view);
    // Gives the active view an entry (none included).
    void _setSubtitle(const std::shared_ptr<CNSubtitle>& subtitle);
    // Display on or off; `select` lets a stream of an earlier movie give way to the present
    // movie's preferred one.
    void _setDisplaySubtitles(bool on, bool select);
    // Gives a stream being made current the encoding and frame-rate settings, where they
    // changed since it was loaded or last given them.
    void _applySettings(CNSubtitles& subtitles) const;
    // Puts a view whose window went back on the present main window.
    void _attach(CNChildOverlay* view) const;
    bool _isInList(const std::shared_ptr<CNSubtitles>& subtitles) const;
    // The time of the movie in the main movie view (0 without one).
    int32_t _movieTime() const;
    // The time the current stream's entry is looked up at for movie time `time`.
    int32_t _lookupTime(int32_t time) const;
    // Has the drawing draw `stream` when the player draws it, else draw nothing.
    void _draw(const std::shared_ptr<CNSubtitles>& stream);
    platform::Window* _mainWindow() const;
    // Applies a synchronisation's result to the stream it was made for, and says what it did.
    void _speechSyncDone(const std::shared_ptr<CNSubtitles>& stream, const CNSpeechSyncResult& result);
    // Selects an archive's stream: the stream read from it once extracted, nothing meanwhile.
    void _setArchived(const std::shared_ptr<CNSubtitles>& stream, CNArchivedSubtitles& archived);
    // The streams of a newly current movie, extracted ones in place of their stand-ins; the
    // archives of the movie before that are not the new one's are released.
    void _takeStreams(SubtitlesList streams);

    const CNMainInterface* _main = nullptr;
    SubtitlesList _subtitles;
    std::shared_ptr<CNSubtitles> _current;
    std::unique_ptr<CNTextSubView> _textView;
    std::unique_ptr<CNImageSubView> _imageView;
    CNChildOverlay* _view = nullptr;
    bool _subtitlesOn = false;
    uint32_t _index = kNoIndex;
    std::shared_ptr<CNSubtitles> _cached;
    QString _savedPath;
    uint32_t _savedIndex = 0;
    int32_t _preferredType = -1;
    uint32_t _preferredIndex = 0;
    CNSubtitleDrawing* _drawing = nullptr;
    int32_t _delay = 0;
    double _timeScale = 1;
    std::unique_ptr<CNSpeechSyncRunner> _speechSync;
    std::function<void(const QString&)> _speechSyncFeedback;
    std::vector<std::shared_ptr<CNSubtitleArchive>> _archives;
    // Expires with the controller: an extraction that ends later finds no one to tell.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    platform::Observers _observers;
};
