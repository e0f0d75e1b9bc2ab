/*
 * Makes each shared overlay on the first call for it.
 */
#include "overlays/feedback_osd.h"

CNOSDOverlay* CNOSDOverlay::sharedOSD() {
    static CNOSDOverlay osd;
    return &osd;
}

CNFeedbackOverlay* CNFeedbackOverlay::sharedFeedbackOverlay() {
    static CNFeedbackOverlay overlay;
    return &overlay;
}
