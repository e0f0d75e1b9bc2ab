#include "subtitles/subtitles_controller.h"

CNSubtitlesController::CNSubtitlesController() = default;
CNSubtitlesController::~CNSubtitlesController() = default;
