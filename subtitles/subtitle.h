#pragma once
// CNSubtitle: one timed subtitle entry, a text or a picture, shown for every movie time t with
// start <= t <= end (both ends included). Times are in the owning movie's time-scale units.
//
// Entries are shared (std::shared_ptr): the stream keeps them in its list, and whoever got an
// entry from a lookup may hold it after the stream has dropped it. Text, picture, rectangle
// and forced flag are set before the entry is handed to the stream and then only changed on
// the main thread; start and end may be corrected by a stream's loading thread while the main
// thread reads them, so they are atomic.

#include "subtitles/vobsub/vobsub_picture.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class CNSubtitle {
  public:
    static std::shared_ptr<CNSubtitle> subtitleWithText(const QString& text, int32_t start, int32_t end);
    static std::shared_ptr<CNSubtitle> subtitleWithImage(const QImage& image, int32_t start, int32_t end);
    static std::shared_ptr<CNSubtitle> subtitleWithImage(const CNVobSubPicture& picture, int32_t start,
                                                         int32_t end);

    // A text entry with null text and times 0.
    CNSubtitle() = default;
    CNSubtitle(const QString& text, int32_t start, int32_t end);
    CNSubtitle(const QImage& image, int32_t start, int32_t end);
    CNSubtitle(const CNSubtitle&) = delete;
    CNSubtitle& operator=(const CNSubtitle&) = delete;

    // The text, lines separated by the line ends kept from the file; null for a picture entry.
    QString text() const { return _text; }
    void setText(const QString& text) { _text = text; }
    // The picture; null for a text entry. VobSub pictures are kept at 2 bits a pixel
    // (CNVobSubPicture) to keep a film's subtitles small: image() gives them expanded to 8-bit
    // indexed (Format_Indexed8, a colour table of straight-alpha colours), made at each call.
    QImage image() const;
    // The picture as a view draws it: a VobSub one expanded once, straight to
    // Format_RGBA8888_Premultiplied (QPainter would otherwise convert an indexed picture on
    // every paint); an indexed one converted so; any other as it is.
    QImage shownImage() const;
    // Whether the entry has a picture, and its size in pixels, without expanding it.
    bool hasImage() const;
    QSize pixelSize() const;
    void setImage(const QImage& image);
    void setImage(const CNVobSubPicture& picture);

    int32_t start() const { return _start.load(std::memory_order_relaxed); }
    void setStart(int32_t start) { _start.store(start, std::memory_order_relaxed); }
    int32_t end() const { return _end.load(std::memory_order_relaxed); }
    void setEnd(int32_t end) { _end.store(end, std::memory_order_relaxed); }

    // Where a picture entry goes, in the coordinates of its subtitle frame, origin at the
    // bottom left; all zero for text entries. Setting it also sets the size the picture is
    // drawn at to the rectangle's size.
    QRectF rect() const { return _picture ? _picture->rect : QRectF(); }
    void setRect(const QRectF& rect);
    // The size the picture is drawn at (scaled): its pixel size until a rectangle is set.
    QSizeF imageSize() const { return _picture ? _picture->imageSize : QSizeF(); }

    bool forced() const { return _forced; }
    void setForced(bool forced) { _forced = forced; }

  private:
    // What only picture entries have, kept apart so that text entries stay small.
    struct Picture {
        QImage image;
        CNVobSubPicture packed;  // a VobSub picture (image then null)
        QSizeF imageSize;
        QRectF rect;
    };
    Picture& picture();

    std::atomic<int32_t> _start{0};
    std::atomic<int32_t> _end{0};
    bool _forced = false;
    QString _text;
    std::unique_ptr<Picture> _picture;
};
