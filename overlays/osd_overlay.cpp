#include "overlays/osd_overlay.h"

#include "overlays/osd_information_source.h"
#include "platform/core/localization.h"
#include "settings/keys.h"

namespace {

CNOSDInformationSource* gInformationSource = nullptr;

}  // namespace

QString stringWithTimeIntervalInSeconds(int32_t s) {
    // 3725 seconds give 3725 / 3600 = 1 hour and a rest of 125, which is 2 minutes and 5 seconds:
    // "1:02:05".
    return QString::asprintf("%d:%02d:%02d", s / 3600, (s % 3600) / 60, (s % 3600) % 60);
}

CNOSDOverlay* CNOSDOverlay::sharedOSDOverlay() {
    static std::unique_ptr<CNTextOverlay> shared;
    // The holder has the base type that sharedOverlay takes; the downcast holds because the
    // factory makes nothing but a CNOSDOverlay.
    return static_cast<CNOSDOverlay*>(sharedOverlay(
        shared, [](platform::Window* parent) { return std::make_unique<CNOSDOverlay>(parent); }));
}

void CNOSDOverlay::setInformationSource(CNOSDInformationSource* source) {
    // This does not refresh the display; the new source is first read at the next update.
    gInformationSource = source;
}

CNOSDInformationSource* CNOSDOverlay::informationSource() {
    return gInformationSource;
}

CNOSDOverlay::CNOSDOverlay(platform::Window* parent) : CNTextOverlay(parent, CNOSDOverlayStyle) {
    _type = kDisplayNone;
    // The movie change reaches currentMovieChanged through the styled overlay's own observer.
    _observers.add(CNMovieInterestingTimeNotification,
                   [this](const platform::Notification& n) { movieInterestingTime(n); });
    _observers.add(CNSubtitlesChangedNotification,
                   [this](const platform::Notification& n) { currentSubtitlesChanged(n); });
    _observers.add(CNMovieVolumeChangedNotification,
                   [this](const platform::Notification& n) { movieVolumeChanged(n); });
    _observers.add(CNPlaylistLoopingChangedNotification,
                   [this](const platform::Notification& n) { playlistLoopingChanged(n); });
}

CNOSDOverlay::~CNOSDOverlay() {
    // The handlers capture this, so they must be gone before the object is.
    _observers.removeAll();
}

void CNOSDOverlay::setDisplayType(int32_t type) {
    if (type == _type) return;
    _type = type;
    updateDisplay();
}

void CNOSDOverlay::cycleDisplays(int32_t step) {
    // Only steps of +1 and -1 wrap, at the two ends. Other steps are simply added: type 4 with
    // step 2 becomes 6, which updateDisplay ignores.
    if (_type == kDisplayVolume && step == 1) {
        _type = kDisplayNone;
    } else if (_type == kDisplayNone && step == -1) {
        _type = kDisplayVolume;
    } else {
        _type += step;
    }
    updateDisplay();
}

QString CNOSDOverlay::textForType() const {
    CNOSDInformationSource* source = gInformationSource;
    switch (_type) {
        case kDisplayTime: {
            const QString time = CNStringWithFormat(
                CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Time: %@/%@")),
                {stringWithTimeIntervalInSeconds(source ? source->movieTimeInSeconds() : 0),
                 stringWithTimeIntervalInSeconds(source ? source->movieDurationInSeconds() : 0)});
            const QString chapter = source ? source->chapterInfo() : QString();
            return chapter.isEmpty() ? time : time + QStringLiteral(" \u2014 ") + chapter;
        }
        case kDisplayMovie:
            return CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie: %@")),
                                      {source ? source->movieInfo() : QString()});
        case kDisplaySubtitles:
            return source ? source->subtitlesInfo() : QString();
        case kDisplayLooping:
            return source ? source->loopingInfo() : QString();
        case kDisplayVolume:
            return source ? source->volumeInfo() : QString();
        default:
            return QString();
    }
}

void CNOSDOverlay::updateDisplay() {
    // A type out of range returns before hide or setText, so whatever is on screen stays as it
    // was.
    if (_type < kDisplayNone || _type > kDisplayVolume) return;
    if (_type == kDisplayNone) {
        hide();
        return;
    }
    setText(textForType());
    show();
}

void CNOSDOverlay::currentMovieChanged(const platform::Notification&) {
    // Two types depend on the movie: one shows its time and duration, the other its description.
    if (_type == kDisplayTime || _type == kDisplayMovie) updateDisplay();
}

void CNOSDOverlay::movieInterestingTime(const platform::Notification&) {
    if (_type == kDisplayTime) updateDisplay();
}

void CNOSDOverlay::currentSubtitlesChanged(const platform::Notification&) {
    if (_type == kDisplaySubtitles) updateDisplay();
}

void CNOSDOverlay::movieVolumeChanged(const platform::Notification&) {
    if (_type == kDisplayVolume) updateDisplay();
}

void CNOSDOverlay::playlistLoopingChanged(const platform::Notification&) {
    if (_type == kDisplayLooping) updateDisplay();
}
