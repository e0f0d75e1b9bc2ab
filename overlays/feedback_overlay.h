#pragma once
// CNFeedbackOverlay: the short message every command answers with ("Quit", a jump, a volume
// change...). It fades in, stays up for its style's delay and fades out by itself; a new message
// while one is up replaces the text and starts the delay again. One shared instance, a child of
// the main window, made on first use. Main thread only.

#include "overlays/text_overlay.h"

#include <QString>

class CNFeedbackOverlay : public CNTextOverlay {
    Q_OBJECT
  public:
    // The shared instance: a process-wide service any layer may reach (docs/architecture.md).
    static CNFeedbackOverlay* sharedFeedbackOverlay();

    // initWithParent:style: with the style "CNFeedbackOverlayStyle".
    explicit CNFeedbackOverlay(platform::Window* parent);
    ~CNFeedbackOverlay() override;

    // Shows `message`, unless the setting "CNDisplayFeedback" is off.
    void postFeedback(const QString& message);
};
