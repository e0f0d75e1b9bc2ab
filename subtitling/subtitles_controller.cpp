#include "subtitling/subtitles_controller.h"

#include "platform/core/file_names.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/system/archive.h"
#include "playback/full_screen_window.h"
#include "playback/main_interface.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/drawn/embedded_subtitles.h"
#include "subtitles/drawn/player_drawn_subtitles.h"
#include "subtitles/drawn/subtitle_drawing.h"
#include "subtitles/subtitle_file.h"
#include "subtitles/subtitle_source_archive.h"
#include "subtitles/subtitles.h"
#include "subtitles/sync/subtitle_retimer.h"
#include "subtitles/vobsub/vobsub_subtitles.h"
#include "subtitling/speech_sync_runner.h"
#include "subtitling/subtitle_views.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

const QString kClassName = QStringLiteral("CNSubtitlesController");

// The frame-rate changes a synchronisation finds, as the viewer reads them: a file made for
// `from` frames per second shown on a movie of `to`.
struct RateChange {
    double from;
    double to;
    const char* fromText;
    const char* toText;
};
constexpr double kFilm = 24000.0 / 1001.0;
constexpr RateChange kRateChanges[] = {
    {25, kFilm, "25", "23.976"}, {kFilm, 25, "23.976", "25"}, {24, kFilm, "24", "23.976"},
    {kFilm, 24, "23.976", "24"}, {25, 24, "25", "24"},        {24, 25, "24", "25"},
};

// The frame-rate change of a ratio, or null for another ratio.
const RateChange* rateChangeOf(double ratio) {
    for (const RateChange& change : kRateChanges) {
        if (std::abs(ratio - change.from / change.to) <= 1e-6) return &change;
    }
    return nullptr;
}

// "Subtitles: +2.48 s" or "Subtitles: 25 → 23.976 fps, +0.31 s", localized.
QString speechSyncResultText(const CNSpeechMatch& match) {
    const QString seconds = QString::asprintf("%+.2f", match.offset);
    if (const RateChange* change = rateChangeOf(match.ratio)) {
        return CNStringWithFormat(
            CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Subtitles: %@ → %@ fps, %@ s")),
            {QString::fromLatin1(change->fromText), QString::fromLatin1(change->toText), seconds});
    }
    return CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Subtitles: %@ s")),
                              {seconds});
}

// What a match that needs stretching says for a stream the player can only delay.
QString speechSyncUnstretchableText(const CNSpeechMatch& match) {
    const RateChange* change = rateChangeOf(match.ratio);
    if (!change) {
        return CNLocalizedString(
            QT_TRANSLATE_NOOP("Localizable", "These subtitles run at another speed and cannot be corrected"));
    }
    return CNStringWithFormat(
        CNLocalizedString(
            QT_TRANSLATE_NOOP("Localizable", "These subtitles were made for %@ fps and cannot be corrected")),
        {QString::fromLatin1(change->fromText)});
}

// The display times of a stream's entries, in seconds: its own entries, or for a file the
// player draws (ASS, SSA, WebVTT) the times its timing lines give. None for the movie's own
// tracks (their times are read from the movie on the worker).
std::vector<CNTimedInterval> speechSyncEntries(const CNSubtitles& stream, int32_t timeScale) {
    std::vector<CNTimedInterval> entries;
    if (!stream.isDrawnByPlayer()) {
        const double unit = 1.0 / std::max(timeScale, 1);
        for (const auto& entry : stream.subtitles())
            entries.push_back({entry->start() * unit, entry->end() * unit});
        return entries;
    }
    if (stream.type() == kCNEmbeddedSubtitlesType) return entries;
    // Subtitle files are small (the readers take at most 256 MiB; these a tenth of it).
    QFile file;
    if (!platform::FileNames::openForReading(&file, stream.path()) ||
        file.size() > CNSubtitleFile::kMaximumFileSize / 10)
        return entries;
    return CNSubtitleRetimer(file.readAll(), 0).entries();
}

// What the synchronisation of `stream` runs on the worker; null when it has no entries.
CNSpeechSyncRunner::Work speechSyncWork(const CNSubtitles& stream, const CNMovie& movie) {
    const QString moviePath = movie.URL().toLocalFile();
    CNSpeechMatchOptions options;
    if (stream.type() == kCNEmbeddedSubtitlesType) {
        // Its entries are read from the movie file on the worker. Every ratio is tried, so that
        // a track made for another frame rate is told apart from one that is only late.
        const int track = static_cast<const CNEmbeddedSubtitles&>(stream).track().streamIndex;
        return
            [moviePath, track, options](std::stop_token stop, const std::function<void(double)>& progress) {
                return CNSynchroniseEmbeddedTrackToSpeech(moviePath, track, stop, progress, options);
            };
    }
    std::vector<CNTimedInterval> entries = speechSyncEntries(stream, movie.timeScale());
    if (entries.empty()) return nullptr;
    // The player draws its files at a delay, not stretched: only the offset is looked for.
    if (stream.isDrawnByPlayer()) options.ratios.clear();
    return [moviePath, options, entries = std::move(entries)](std::stop_token stop,
                                                              const std::function<void(double)>& progress) {
        return CNSynchroniseToSpeech(moviePath, entries, stop, progress, options);
    };
}

void postSubtitlesChanged(const std::shared_ptr<CNSubtitles>& current) {
    platform::NotificationCenter::defaultCenter().postNotificationName(CNSubtitlesChangedNotification,
                                                                       current.get());
}

}  // namespace

CNSubtitlesController::CNSubtitlesController(const CNMainInterface* main) : _main(main) {
    _subtitlesOn = CNUserDefaults::standardUserDefaults()->boolForKey(CNDisplaySubtitles);
    _index = kNoIndex;
    _savedIndex = 0;
    _preferredType = -1;
    _preferredIndex = 0;
    _observers.add(CNPlaylistMovieChangedNotification,
                   [this](const platform::Notification& n) { currentMovieChanged(n); });
    _observers.add(CNMovieInterestingTimeNotification,
                   [this](const platform::Notification& n) { movieInterestingTime(n); });
    _observers.add(CNPreferencesChangedNotification,
                   [this](const platform::Notification& n) { preferencesChanged(n); });
    platform::ExtractedArchive::sweepStaleFolders(CNSubtitleArchive::extractOptions().temporaryRoot);
}

CNSubtitlesController::~CNSubtitlesController() {
    _observers.removeAll();
    _speechSync.reset();
    _view = nullptr;
    _textView.reset();
    _imageView.reset();
}

uint32_t CNSubtitlesController::count() const {
    return static_cast<uint32_t>(_subtitles.size());
}

bool CNSubtitlesController::_isInList(const std::shared_ptr<CNSubtitles>& subtitles) const {
    return std::find(_subtitles.begin(), _subtitles.end(), subtitles) != _subtitles.end();
}

CNMovieView* CNSubtitlesController::movieView() const {
    return _main ? _main->movieView() : nullptr;
}

platform::Window* CNSubtitlesController::_mainWindow() const {
    return _main ? _main->window() : nullptr;
}

CNOverlaySnapshot CNSubtitlesController::viewsSnapshot(const QSize& frameSize) const {
    CNMovieView* view = movieView();
    platform::Window* main = _mainWindow();
    if (!view || !main) return {};
    // The views' frames are on the screen; the view's picture is in the main window.
    const QRectF picture = view->pictureFrame().translated(main->frame().x(), main->frame().y());
    // The one fading out after a change of stream is on screen too.
    platform::Window* const views[] = {_imageView.get(), _textView.get()};
    return CNOverlaySnapshot::take(picture, frameSize, views);
}

int32_t CNSubtitlesController::_movieTime() const {
    CNMovieView* view = movieView();
    CNMovie* movie = view ? view->movie() : nullptr;
    return movie ? movie->time() : 0;
}

int32_t CNSubtitlesController::_lookupTime(int32_t time) const {
    const int64_t shifted = static_cast<int64_t>(time) - _delay;
    if (_timeScale == 1) return static_cast<int32_t>(std::clamp<int64_t>(shifted, INT32_MIN, INT32_MAX));
    const double scaled = std::floor(static_cast<double>(shifted) / _timeScale);
    return static_cast<int32_t>(std::clamp<double>(scaled, INT32_MIN, INT32_MAX));
}

void CNSubtitlesController::setSubtitleDrawing(CNSubtitleDrawing* drawing) {
    _drawing = drawing;
}

void CNSubtitlesController::_draw(const std::shared_ptr<CNSubtitles>& stream) {
    if (!_drawing) return;
    if (stream && stream->isDrawnByPlayer()) {
        static_cast<const CNPlayerDrawnSubtitles&>(*stream).drawWith(*_drawing);
    } else {
        _drawing->stopDrawingSubtitles();
    }
}

void CNSubtitlesController::setSubtitleDelay(int32_t milliseconds) {
    _delay = milliseconds;
    CN_TRACE(QStringLiteral("%1: Subtitle delay: %2 ms").arg(kClassName).arg(_delay));
    if (_drawing) _drawing->setDrawnSubtitleDelay(_delay / 1000.0);
    // Paused or not, the entry of the present time shows at once.
    if (_current && _subtitlesOn && !_current->isDrawnByPlayer())
        _setSubtitle(_current->subtitleForTime(_lookupTime(_movieTime())));
}

void CNSubtitlesController::setSubtitleTimeScale(double scale) {
    _timeScale = scale > 0 && std::isfinite(scale) ? scale : 1;
    CN_TRACE(QStringLiteral("%1: Subtitle time scale: %2").arg(kClassName).arg(_timeScale, 0, 'f', 6));
    if (_current && _subtitlesOn && !_current->isDrawnByPlayer())
        _setSubtitle(_current->subtitleForTime(_lookupTime(_movieTime())));
}

bool CNSubtitlesController::isSynchronisingToSpeech() const {
    return _speechSync && _speechSync->isRunning();
}

void CNSubtitlesController::toggleSpeechSync(std::function<void(const QString&)> feedback) {
    if (cancelSpeechSync()) return;
    _speechSyncFeedback = std::move(feedback);
    const auto say = [this](const QString& text) {
        if (_speechSyncFeedback) _speechSyncFeedback(text);
    };
    CNMovieView* view = movieView();
    CNMovie* movie = view ? view->movie() : nullptr;
    const std::shared_ptr<CNSubtitles> stream = _subtitlesOn ? _current : nullptr;
    CNSpeechSyncRunner::Work work = movie && stream ? speechSyncWork(*stream, *movie) : nullptr;
    if (!work) {
        say(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "No subtitles to synchronise")));
        return;
    }
    if (!movie->URL().isLocalFile()) {
        say(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Could not read the movie's sound")));
        return;
    }
    if (!_speechSync) _speechSync = std::make_unique<CNSpeechSyncRunner>();
    const auto progressText = [](int percent) {
        return CNStringWithFormat(
            CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Synchronising subtitles… %@ %")),
            {QString::number(percent)});
    };
    say(progressText(0));
    _speechSync->start(
        std::move(work), [say, progressText](int percent) { say(progressText(percent)); },
        [this, stream](const CNSpeechSyncResult& result) { _speechSyncDone(stream, result); });
}

bool CNSubtitlesController::cancelSpeechSync() {
    if (!_speechSync || !_speechSync->cancel()) return false;
    if (_speechSyncFeedback)
        _speechSyncFeedback(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Synchronisation cancelled")));
    return true;
}

void CNSubtitlesController::_speechSyncDone(const std::shared_ptr<CNSubtitles>& stream,
                                            const CNSpeechSyncResult& result) {
    using Status = CNSpeechSyncResult::Status;
    QString text;
    // The player cannot stretch the tracks inside the movie: it only delays them.
    const bool stretchable = stream->type() != kCNEmbeddedSubtitlesType || result.match.ratio == 1;
    if (result.status == Status::Matched && stream == _current && stretchable) {
        setSubtitleTimeScale(result.match.ratio);
        setSubtitleDelay(static_cast<int32_t>(std::lround(result.match.offset * 1000)));
        text = speechSyncResultText(result.match);
    } else if (result.status == Status::Matched && stream == _current) {
        text = speechSyncUnstretchableText(result.match);
    } else if (result.status == Status::NoSubtitles) {
        text = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "No subtitles to synchronise"));
    } else if (result.status == Status::Unreadable || result.status == Status::NoSound) {
        text = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Could not read the movie's sound"));
    } else {
        text = CNLocalizedString(
            QT_TRANSLATE_NOOP("Localizable", "Could not find speech that matches these subtitles"));
    }
    if (_speechSyncFeedback) _speechSyncFeedback(text);
}

QString CNSubtitlesController::delayInfoAsString() const {
    const QString seconds = _delay == 0 ? QStringLiteral("0.0") : QString::asprintf("%+.1f", _delay / 1000.0);
    return CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Subtitle Delay: %@ s")),
                              {seconds});
}

std::shared_ptr<CNSubtitles> CNSubtitlesController::preferredSubtitles() const {
    if (!_savedPath.isEmpty()) {
        for (const auto& stream : _subtitles) {
            if (stream->path() == _savedPath && static_cast<uint32_t>(stream->streamIndex()) == _savedIndex)
                return stream;
        }
    }
    if (_preferredType != -1) {
        for (const auto& stream : _subtitles) {
            if (stream->type() == _preferredType &&
                static_cast<uint32_t>(stream->streamIndex()) == _preferredIndex)
                return stream;
        }
    }
    return _subtitles.empty() ? nullptr : _subtitles.front();
}

// Selection

void CNSubtitlesController::setCurrent(const std::shared_ptr<CNSubtitles>& s) {
    if (auto* archived = dynamic_cast<CNArchivedSubtitles*>(s.get())) {
        _setArchived(s, *archived);
        return;
    }
    _current = s;
    if (!s) {
        _index = kNoIndex;
    } else {
        const auto it = std::find(_subtitles.begin(), _subtitles.end(), s);
        _index = it == _subtitles.end() ? kNotFound : static_cast<uint32_t>(it - _subtitles.begin());
    }
    CN_TRACE(QStringLiteral("%1: Switching to subtitles stream: \"%2\"")
                 .arg(kClassName, s ? s->title() : QString()));
    if (s && s->isImageBased() && s != _cached) {
        // At most one picture stream stays loaded; text streams are never unloaded.
        if (_cached) _cached->unload();
        _cached = s;
    }
    if (s) {
        _preferredType = s->type();
        _preferredIndex = static_cast<uint32_t>(s->streamIndex());
        s->preload();
        _applySettings(*s);
        platform::Window* parent = _mainWindow();
        if (s->isTextBased()) {
            if (!_textView) {
                _textView = CNTextSubView::subTextViewWithParent(parent, this);
                _textView->orderFront();
            }
            _setView(_textView.get());
        } else if (s->isImageBased()) {
            if (!_imageView) {
                _imageView = CNImageSubView::subImageViewWithParent(parent, this);
                _imageView->orderFront();
            }
            if (const auto* vobsub = dynamic_cast<const CNVobSubSubtitles*>(s.get());
                vobsub && vobsub->info()) {
                _imageView->setMaxAlpha(vobsub->info()->alpha());
                _imageView->setFadingInInterval(vobsub->info()->fadeIn());
                _imageView->setFadingOutInterval(vobsub->info()->fadeOut());
            }
            _setView(_imageView.get());
        } else if (s->isDrawnByPlayer()) {
            // The player draws it: the views stay hidden meanwhile.
            _setView(nullptr);
        }
        _draw(s);
        _setSubtitle(s->subtitleForTime(_lookupTime(_movieTime())));
    } else {
        _draw(nullptr);
        _setSubtitle(nullptr);
    }
    postSubtitlesChanged(_current);
}

void CNSubtitlesController::_setArchived(const std::shared_ptr<CNSubtitles>& stream,
                                         CNArchivedSubtitles& archived) {
    if (std::shared_ptr<CNSubtitles> extracted = archived.resolved()) {
        std::replace(_subtitles.begin(), _subtitles.end(), stream, extracted);
        setCurrent(extracted);
        return;
    }
    _current = stream;
    const auto it = std::find(_subtitles.begin(), _subtitles.end(), stream);
    _index = it == _subtitles.end() ? kNotFound : static_cast<uint32_t>(it - _subtitles.begin());
    _preferredType = stream->type();
    _preferredIndex = static_cast<uint32_t>(stream->streamIndex());
    _setView(nullptr);
    _draw(nullptr);
    postSubtitlesChanged(_current);
    if (archived.archive()->state() == CNSubtitleArchive::State::Failed) return;
    CN_TRACE(QStringLiteral("%1: Extracting \"%2\"").arg(kClassName, stream->title()));
    const std::weak_ptr<bool> alive = _alive;
    const std::weak_ptr<CNSubtitles> selected = stream;
    archived.archive()->extract([this, alive, selected] {
        // Shown only when it is still the one selected.
        const std::shared_ptr<CNSubtitles> still = selected.lock();
        if (alive.expired() || !still || still != _current) return;
        auto* archivedStill = static_cast<CNArchivedSubtitles*>(still.get());
        if (archivedStill->resolved()) setCurrent(still);
    });
}

void CNSubtitlesController::_takeStreams(SubtitlesList streams) {
    std::vector<std::shared_ptr<CNSubtitleArchive>> archives;
    for (auto& stream : streams) {
        auto* archived = dynamic_cast<CNArchivedSubtitles*>(stream.get());
        if (!archived) continue;
        if (std::find(archives.begin(), archives.end(), archived->archive()) == archives.end())
            archives.push_back(archived->archive());
        if (std::shared_ptr<CNSubtitles> extracted = archived->resolved()) stream = extracted;
    }
    for (const auto& archive : _archives) {
        if (std::find(archives.begin(), archives.end(), archive) == archives.end()) archive->release();
    }
    _archives = std::move(archives);
    _subtitles = std::move(streams);
}

void CNSubtitlesController::_applySettings(CNSubtitles& s) const {
    // Changes of the settings reach only the current stream; one made current again (text
    // streams stay loaded) takes those made meanwhile. A picture stream has no text to decode
    // again (and would make the main thread wait for its load).
    auto* defaults = CNUserDefaults::standardUserDefaults();
    const auto encoding = static_cast<uint32_t>(defaults->integerForKey(CNSubtitlesDefaultEncoding));
    if (s.isDrawnByPlayer()) {
        // The player reads the file again in the present character set.
        if (s.isLoaded() && s.requestedEncoding() != encoding) {
            s.unload();
            s.preload();
        }
        return;
    }
    if (s.isTextBased() && s.isLoaded() && s.requestedEncoding() != encoding) s.setEncoding(encoding);
    const auto fps = static_cast<int32_t>(defaults->integerForKey(CNSubtitlesDefaultFPS));
    if (s.isFrameBased() && s.isLoaded() && s.fps() != fps) s.setFrameRate(fps);
}

void CNSubtitlesController::_attach(CNChildOverlay* view) const {
    platform::Window* main = _mainWindow();
    if (!view || !main || view->parentWindow()) return;
    main->addChildWindow(view, platform::kWindowAbove);
    view->orderFront();
    view->contentSizeChanged(nullptr);
}

void CNSubtitlesController::_setView(CNChildOverlay* view) {
    if (view != _view) {
        if (_view) {
            _setSubtitle(nullptr);
            _view->hide();
        }
        _view = view;
    }
    _attach(_view);
    if (_view) _view->currentSubtitlesChanged(platform::Notification{});
}

void CNSubtitlesController::_setSubtitle(const std::shared_ptr<CNSubtitle>& subtitle) {
    if (!_view) return;
    if (_view == _textView.get()) {
        _textView->setSubtitle(subtitle);
    } else if (_view == _imageView.get()) {
        _imageView->setSubtitle(subtitle);
    }
}

void CNSubtitlesController::setCurrenWithIndex(int32_t i) {
    if (i >= 0 && static_cast<uint32_t>(i) < count()) {
        _setDisplaySubtitles(true, false);
        // The stream already shown: display on is all. (After a movie change with display off,
        // the same position of the new movie is another stream.)
        if (static_cast<uint32_t>(i) == _index && _subtitles[static_cast<size_t>(i)] == _current) {
            _draw(_current);
            return;
        }
        _index = static_cast<uint32_t>(i);
        setCurrent(_subtitles[static_cast<size_t>(i)]);
    } else {
        _index = kNoIndex;
        _setDisplaySubtitles(false, false);
    }
}

// Display

void CNSubtitlesController::setDisplaySubtitles(bool on) {
    _setDisplaySubtitles(on, true);
}

void CNSubtitlesController::_setDisplaySubtitles(bool on, bool select) {
    if (count() == 0 || on == _subtitlesOn) return;
    CN_TRACE(QStringLiteral("%1: Turning subtitles %2")
                 .arg(kClassName, on ? QStringLiteral("ON") : QStringLiteral("OFF")));
    const bool currentIsHere = _current && _isInList(_current);
    // The entry the view kept from when display went off may have ended meanwhile.
    if (on && currentIsHere) _setSubtitle(_current->subtitleForTime(_lookupTime(_movieTime())));
    // The player draws the stream that stays current (a selection by position draws its own).
    if (!on) {
        _draw(nullptr);
    } else if (currentIsHere && select) {
        _draw(_current);
    }
    if (_view) {
        if (on) {
            _view->show();
        } else {
            _view->hide();
        }
    }
    _subtitlesOn = on;
    CNUserDefaults::standardUserDefaults()->setBool(on, CNDisplaySubtitles);
    if (on && select && !currentIsHere) {
        // Nothing of this movie was selected while display was off.
        setCurrent(preferredSubtitles());
        return;  // setCurrent posted the change
    }
    postSubtitlesChanged(_current);
}

void CNSubtitlesController::toggleSubtitles() {
    setDisplaySubtitles(!_subtitlesOn);
}

void CNSubtitlesController::cycleSubtitles(int32_t d) {
    if (count() == 0) return;
    // In 64 bits: the index of a stream not in the list is the largest 31-bit number.
    const int64_t index = _index == kNoIndex ? -1 : static_cast<int64_t>(_index);
    int64_t target = index;
    if (d == -1) {
        target = _subtitlesOn ? index - 1 : static_cast<int64_t>(count()) - 1;
    } else if (d == 1) {
        target = _subtitlesOn ? index + 1 : 0;
    }
    if (target < 0 || target >= static_cast<int64_t>(count())) target = -1;
    setCurrenWithIndex(static_cast<int32_t>(target));
}

void CNSubtitlesController::setSavedPath(const QString& path, uint32_t index) {
    _savedPath = path;
    _savedIndex = index;
}

QString CNSubtitlesController::currentInfoAsString() const {
    QString what;
    if (count() == 0) {
        what = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "None"));
    } else if (_subtitlesOn) {
        what = QStringLiteral("%1 (%2/%3)")
                   .arg(_current ? _current->title() : QString())
                   .arg(_index == kNoIndex ? 0 : static_cast<int64_t>(_index) + 1)
                   .arg(count());
    } else {
        what = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Off"));
    }
    return CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Subtitles: %@")), {what});
}

// Observers

void CNSubtitlesController::currentMovieChanged(const platform::Notification& n) {
    CNMovie* movie = n.objectAs<CNMovie>();
    const CNMovie::SubtitleList* list = movie ? movie->subtitles() : nullptr;
    _takeStreams(list ? *list : SubtitlesList());
    // The delay, the time scale, a synchronisation under way and what the player drew
    // belonged to the movie before.
    if (_speechSync) _speechSync->cancel();
    _delay = 0;
    _timeScale = 1;
    if (_drawing) _drawing->setDrawnSubtitleDelay(0);
    _draw(nullptr);
    if (_subtitlesOn) setCurrent(preferredSubtitles());
    if (_view) _view->currentMovieChanged(n);
}

void CNSubtitlesController::movieInterestingTime(const platform::Notification& n) {
    if (!_current || !_subtitlesOn) return;
    CNMovie* movie = n.objectAs<CNMovie>();
    _setSubtitle(_current->subtitleForTime(_lookupTime(movie ? movie->time() : _movieTime())));
}

std::span<const CNLiveSetting<CNSubtitlesController>> CNSubtitlesController::liveSettingTable() {
    using C = CNSubtitlesController;
    static const CNLiveSetting<C> table[] = {
        {&CNDisplaySubtitles,
         [](C& c) {
             c.setDisplaySubtitles(CNUserDefaults::standardUserDefaults()->boolForKey(CNDisplaySubtitles));
         }},
        {&CNSubtitlesDefaultEncoding,
         [](C& c) {
             if (c._current && c._current->isDrawnByPlayer()) {
                 // The player reads the file again in the new character set.
                 c._current->unload();
                 c._current->preload();
                 if (c._subtitlesOn) c._draw(c._current);
                 return;
             }
             // A picture stream has no text to decode again (and would make the main thread wait
             // for its load).
             if (!c._current || !c._current->isTextBased()) return;
             c._current->setEncoding(static_cast<uint32_t>(
                 CNUserDefaults::standardUserDefaults()->integerForKey(CNSubtitlesDefaultEncoding)));
             if (c._subtitlesOn) {
                 // The null first makes the view draw the new text of the same entry; the entry
                 // is the one of the present time (the stream's cached one may have ended, or
                 // not begun).
                 c._setSubtitle(nullptr);
                 c._setSubtitle(c._current->subtitleForTime(c._lookupTime(c._movieTime())));
             }
         }},
        {&CNSubtitlesDefaultFPS,
         [](C& c) {
             if (!c._current || !c._current->isFrameBased()) return;
             c._current->setFrameRate(static_cast<int32_t>(
                 CNUserDefaults::standardUserDefaults()->integerForKey(CNSubtitlesDefaultFPS)));
             if (c._subtitlesOn) c._setSubtitle(c._current->subtitleForTime(c._lookupTime(c._movieTime())));
         }},
    };
    return table;
}

QStringList CNSubtitlesController::liveSettings() {
    return CNLiveSettingKeys(liveSettingTable());
}

void CNSubtitlesController::preferencesChanged(const platform::Notification& n) {
    CNApplyLiveSetting(liveSettingTable(), *this, n);
}
