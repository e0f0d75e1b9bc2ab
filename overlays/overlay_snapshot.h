#pragma once
// CNOverlaySnapshot: overlays as they are over the movie picture at one moment, to be drawn
// over a frame of the movie at the frame's own size: each at its place relative to the picture
// and at the picture's scale (from the size the picture is shown at to the frame's), at the
// alpha it had. One that lies partly or wholly beside the picture (subtitles in the bar under
// a letterboxed movie) is moved in to the picture's edge, as far as it fits.
//
// Taken on the main thread: each overlay's content is drawn then, at the frame's scale, so
// that text is drawn sharp at that size rather than stretched. Drawn on any thread: it holds
// pictures only, and goes with whatever carries it.

#include <QImage>
#include <QRectF>
#include <QSize>

#include <span>
#include <vector>

namespace platform {
class Window;
}

class CNOverlaySnapshot {
  public:
    CNOverlaySnapshot() = default;

    // The overlays of `overlays` on screen and not fully transparent, over `picture` (where the
    // movie picture is, in screen coordinates) for frames of `frameSize`. None for an empty
    // picture or size.
    static CNOverlaySnapshot take(const QRectF& picture, const QSize& frameSize,
                                  std::span<platform::Window* const> overlays);

    bool isEmpty() const { return _layers.empty(); }
    // Draws the overlays over `frame`, bottom first, clipped to it; a frame of another size than
    // the one taken for has them scaled to it. A frame without alpha stays without.
    void drawOver(QImage& frame) const;

  private:
    struct Layer {
        QImage image;
        // The overlay's rectangle in fractions of the picture, origin at its top left.
        QRectF place;
        float alpha = 1.0f;
    };
    std::vector<Layer> _layers;
};
