#include "app/player_subtitle_style.h"

#include "settings/overlay_style.h"

#include <algorithm>
#include <cmath>

namespace {

// The height the player's lengths are given for.
constexpr double kPlayerReferenceHeight = 720;
// Room around the text in its box, in screen pixels (the subtitle view's padding).
constexpr double kBoxPadding = 4;

}  // namespace

platform::PlayerSubtitleStyle CNPlayerSubtitleStyleFor(const CNOverlayStyleDefaults& style,
                                                       double pictureHeight, double fitHeight,
                                                       double smallestSize) {
    platform::PlayerSubtitleStyle drawn;
    const double fit = fitHeight > 0 ? fitHeight : kPlayerReferenceHeight;
    const double picture = pictureHeight > 0 ? pictureHeight : fit;
    // The view's text size on screen, then in the player's pixels of a 720-high picture.
    const double base = style.textFontSize();
    const double onScreen = std::max(std::min(smallestSize, base), base * std::min(1.0, picture / fit));
    const double toPlayer = kPlayerReferenceHeight / picture;
    drawn.fontFamily = style.textFontName();
    drawn.fontSize = onScreen * toPlayer;
    if (style.textColor().isValid()) drawn.color = style.textColor();
    // The view draws no outline around the letters.
    drawn.outlineSize = 0;
    const QSizeF offset = style.shadowOffset();
    drawn.shadowOffset =
        style.shadowOn() ? std::max(std::abs(offset.width()), std::abs(offset.height())) * toPlayer : 0;
    if (style.shadowColor().isValid()) drawn.shadowColor = style.shadowColor();
    if (style.backgroundOn() && style.backgroundColor().isValid() && style.backgroundColor().alpha() > 0) {
        drawn.boxColor = style.backgroundColor();
        drawn.boxPadding = kBoxPadding * toPlayer;
    }
    return drawn;
}
