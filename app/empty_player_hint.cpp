#include "app/empty_player_hint.h"

#include "settings/keys.h"
#include "overlays/child_overlay.h"
#include "overlays/text_overlay.h"
#include "platform/core/localization.h"
#include "playback/full_screen_window.h"
#include "playback/main_interface.h"
#include "playback/movie_view.h"

// Nothing is shown here: the first update() comes from a notification or a caller.
CNEmptyPlayerHint::CNEmptyPlayerHint(const CNMainInterface* main) : _main(main) {
    // The playlist's batches and movie changes; a batch that opened nothing changes no movie.
    _observers.add(CNPlaylistMovieChangedNotification, [this](const platform::Notification&) { update(); });
    _observers.add(CNPlaylistChangedNotification, [this](const platform::Notification&) { update(); });
}

CNEmptyPlayerHint::~CNEmptyPlayerHint() {
    _observers.removeAll();
}

bool CNEmptyPlayerHint::isShown() const {
    return _shown;
}

void CNEmptyPlayerHint::update() {
    CNFullScreenWindow* window = _main ? _main->window() : nullptr;
    CNMovieView* view = _main ? _main->movieView() : nullptr;
    // Without a window or a view this is false, so a hint already shown is hidden.
    const bool wanted = window && view && !view->movie();
    if (wanted == _shown) return;
    _shown = wanted;
    if (!wanted) {
        if (_overlay) _overlay->hide();
        return;
    }
    // Made on first need, since it takes the window as parent, then kept for reuse.
    if (!_overlay) {
        _overlay = CNTextOverlay::textOverlayWithParent(window, CNFeedbackOverlayStyle);
        _overlay->setAlignmentStyle(kCNAlignRelative | kCNAlignCenter | kCNAlignMiddle);
        _overlay->setText(CNLocalizedString(
            QT_TRANSLATE_NOOP("Localizable", "Drop movies here, or press Ctrl+O to open them")));
    }
    _overlay->show();
}
