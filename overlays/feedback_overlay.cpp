#include "overlays/feedback_overlay.h"

#include "settings/keys.h"
#include "settings/user_defaults.h"

CNFeedbackOverlay* CNFeedbackOverlay::sharedFeedbackOverlay() {
    static std::unique_ptr<CNTextOverlay> shared;
    return static_cast<CNFeedbackOverlay*>(sharedOverlay(
        shared, [](platform::Window* parent) { return std::make_unique<CNFeedbackOverlay>(parent); }));
}

CNFeedbackOverlay::CNFeedbackOverlay(platform::Window* parent)
    : CNTextOverlay(parent, CNFeedbackOverlayStyle) {}

CNFeedbackOverlay::~CNFeedbackOverlay() = default;

void CNFeedbackOverlay::postFeedback(const QString& message) {
    // The setting is read for each message, so a change applies from the next one.
    if (!CNUserDefaults::standardUserDefaults()->boolForKey(CNDisplayFeedback)) return;
    setText(message);
    autopop();
}
