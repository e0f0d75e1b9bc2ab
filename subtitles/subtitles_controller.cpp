#include "subtitles/subtitles_controller.h"

#include "platform/localization.h"

CNSubtitlesController::CNSubtitlesController() = default;
CNSubtitlesController::~CNSubtitlesController() = default;

QString CNSubtitlesController::currentInfoAsString() const {
    return CNStringWithFormat(CNLocalizedString("Subtitles: %@"), {CNLocalizedString("None")});
}
