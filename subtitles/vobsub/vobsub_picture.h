#pragma once
// CNVobSubPicture: a decoded VobSub subpicture as a load keeps it, 2 bits a pixel. A subpicture
// has four colours, and its fully transparent pixels (of a transparent colour, or where the
// data ended early) can take the code of a transparent colour, none of whose pixels is drawn
// with it; so the kept picture is a quarter of the 8-bit indexed one it stands for. Only a
// picture whose four colours all show and whose data ended early needs a fifth value: it keeps
// that 8-bit picture instead.
//
// Pixels are packed four to a byte, the leftmost in the low bits, rows `stride` bytes apart;
// the bits past a row's last pixel are zero.
//
// Expanded (on the main thread, for the picture shown, or by tools): indexed() gives exactly
// the 8-bit picture CNVobSubPacket describes (pixel values 0..3, or 4 for the transparent ones,
// and its five-colour table); premultiplied() gives what converting that to
// Format_RGBA8888_Premultiplied gives, without making the 8-bit picture first.
//
// Ownership: the pixels are shared between copies (the store's block, or an allocation of the
// picture's own, lives until the last copy is gone). Copies may be made and destroyed on any
// thread; a picture is never changed after it is made.

#include <QImage>
#include <QList>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>

class CNVobSubPicture {
  public:
    static constexpr int kNoClearCode = 4;

    // A null picture.
    CNVobSubPicture() = default;
    // A 2-bit picture over `bits` (rows `stride` bytes apart), `colours` its five-colour table;
    // pixels with `clearCode` stand for value 4 (kNoClearCode: none do).
    CNVobSubPicture(std::shared_ptr<std::uint8_t> bits, int width, int height, int stride,
                    const QList<QRgb>& colours, int clearCode);
    // A picture that keeps its 8-bit indexed form (five values needed).
    explicit CNVobSubPicture(const QImage& indexed);

    bool isNull() const { return _width <= 0 || _height <= 0; }
    QSize size() const { return {_width, _height}; }
    int width() const { return _width; }
    int height() const { return _height; }
    // Bytes a row of a 2-bit picture of `width` pixels takes.
    static int strideOf(int width) { return (width + 3) / 4; }

    // The 8-bit indexed picture (Format_Indexed8), made anew at each call but for one kept so.
    QImage indexed() const;
    // The picture in Format_RGBA8888_Premultiplied, made anew at each call.
    QImage premultiplied() const;

    // The packed rows (null for a picture kept at 8 bits), for the tests.
    const std::uint8_t* bits() const { return _bits.get(); }
    int stride() const { return _stride; }

  private:
    // The value each code stands for.
    std::array<std::uint8_t, 4> _values() const;

    std::shared_ptr<std::uint8_t> _bits;
    int _width = 0;
    int _height = 0;
    int _stride = 0;
    std::array<QRgb, 5> _colours{};
    std::uint8_t _clearCode = kNoClearCode;
    QImage _indexed;  // set only for a picture kept at 8 bits
};
