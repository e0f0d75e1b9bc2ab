#pragma once
// CNVobSubRunDecoder: one pass of the run-length decoder over a VobSub subpicture unit, drawing
// its two interlaced fields straight into a bitmap of 2 bits a pixel (the form CNVobSubPicture
// keeps: four pixels to a byte, the leftmost in the low bits), each pixel value drawn with the
// code the caller gives it. Rows are kept in 64-bit groups of 32 pixels, with spare groups past
// each row's end that the fixed-size stores of short runs may write into; what lies past a
// row's last pixel is undefined.
//
// Every read stays inside the first `limit` bytes of the unit and within each field's end;
// every store stays inside the rows it was given (stride() bytes each).
//
// Thread: used by one thread at a time (a load's, or one packet's decoding).

#include <QtEndian>

#include <array>
#include <cstddef>
#include <cstdint>

class CNVobSubRunDecoder {
  public:
    // Pixel value v is drawn with code codes[v] (0..3); the tables made for them are kept until
    // other codes are set (a load's subpictures mostly share theirs).
    void setCodes(const std::array<std::uint8_t, 4>& codes);
    // The unit decoded: its first `limit` bytes are read.
    void setUnit(const std::uint8_t* data, int limit) {
        _data = data;
        _limit = limit;
    }

    // The bytes between rows of a `width`-pixel bitmap (whole groups, with the spare ones).
    static std::ptrdiff_t strideOf(int width) { return (std::ptrdiff_t(width - 1) / 32 + 3) * 8; }

    // Where the readers of the two fields stand when drawing ends (in nibbles from the unit's
    // start), the field whose turn it was, and where the data ended before the last line:
    // every pixel from column `clearedColumn` of row `clearedRow` on was not drawn.
    struct Fields {
        std::array<int, 2> position;
        int plane;
        bool cleared;
        int clearedRow;
        int clearedColumn;
    };

    // Draws the `h` lines of a `w`-pixel display area into `bits` (rows `stride` apart, at
    // least strideOf(w)), the fields' data starting at `starts` and ending at `ends` (in
    // nibbles). Lines alternate between the fields (even lines from field 0, odd ones from
    // field 1); drawing ends when the field whose turn it is has no data left, or past the last
    // line. Each line drawn ends where its field's next line starts (on a byte). The pixels
    // the data did not reach are drawn with `clearCode` (left as they are for a negative one).
    Fields draw(std::uint8_t* bits, std::ptrdiff_t stride, int w, int h, std::array<int, 2> starts,
                std::array<int, 2> ends, int clearCode) const;

    // Copies the `w` x `h` pixels from column `left` of the 2-bit rows `from` (rows `stride`
    // apart, with strideOf's spare groups) into `to` (rows `toStride` bytes apart, the last one
    // writable 8 bytes past its end), the bits past each row's last pixel zero.
    static void copyRows(const std::uint8_t* from, std::ptrdiff_t stride, int left, int w, int h,
                         std::uint8_t* to, int toStride);

    // The code repeated over a group, and the group of 32 pixels at `at`.
    static std::uint64_t spread(int code) { return 0x5555555555555555u * std::uint64_t(code & 3); }
    static std::uint64_t loadGroup(const std::uint8_t* at) { return qFromLittleEndian<std::uint64_t>(at); }
    static void storeGroup(std::uint8_t* at, std::uint64_t group) {
        qToLittleEndian<std::uint64_t>(group, at);
    }

  private:
    struct Pen;
    // What the first byte of the codes gives: the pattern of the runs it holds (pixels 2 bits
    // each), their pixels (kLongerCode, more than any line holds, for a longer code, read
    // alone) and the bits they take.
    static constexpr std::uint16_t kLongerCode = 0x4000;
    struct Entry {
        std::uint32_t pattern;
        std::uint16_t pixels;
        std::uint8_t bits;
    };
    enum Step { kGoOn, kLineDone, kDataEnded };
    struct Code {
        int value;
        int nibbles;
    };
    Code _code(int at) const;
    Step _step(Pen& p, int w, const std::uint8_t* bytes, int size, const std::uint64_t* pens,
               const Entry* entries) const;
    std::array<Step, 2> _drawTwoLines(Pen& a, Pen& b, int w) const;
    Step _drawLine(Pen& a, int w) const;

    const std::uint8_t* _data = nullptr;
    int _limit = 0;
    std::array<std::uint8_t, 4> _codes{};
    bool _made = false;                    // the tables are made for _codes
    std::array<std::uint64_t, 4> _pens{};  // each value's code spread over a group
    std::array<Entry, 256> _entries{};
};
