// CNAppController, saved state: the playback state saved at quit and while playing, and
// restored at a launch without files.

#include "app/app_controller.h"

#include "app/state_autosave.h"
#include "platform/core/log.h"
#include "settings/user_defaults.h"

CNSavedPlaybackState::Parts CNAppController::stateParts() {
    return {playlist(), _view, subtitles()};
}

void CNAppController::saveState() {
    // A list still being restored (its network URLs probed) is not yet what was saved.
    if (_restoringState) {
        CN_TRACE(QStringLiteral("CNAppController: Saved playlist still being restored; kept as it is."));
        return;
    }
    CN_TRACE(QStringLiteral("CNAppController: Saving current playlist ..."));
    CNSavedPlaybackState::save(stateParts(), CNUserDefaults::standardUserDefaults());
}

bool CNAppController::restoreState() {
    CN_TRACE(QStringLiteral("CNAppController: ... trying to load saved playlist ..."));
    // Its steps announce movies before the saved time is set: none of them is saved.
    // With network URLs in the list its steps come on a later pass: until then too.
    if (_stateAutosave) _stateAutosave->setSuspended(true);
    _restoringState = true;
    return CNSavedPlaybackState::restore(stateParts(), CNUserDefaults::standardUserDefaults(), [this](bool) {
        _restoringState = false;
        if (_stateAutosave) _stateAutosave->setSuspended(false);
    });
}
