#pragma once
// Writes VobSub subpicture units and data-file blocks byte by byte, for the packet tests and
// the fuzz seeds: run-length pixel data, display control sequences and the 2048-byte program-
// stream blocks that carry them.

#include <QByteArray>

#include <cstdint>
#include <utility>
#include <vector>

namespace spu_writer {

// Run-length pixel data of one field, nibble by nibble.
class Field {
  public:
    // A run of `length` pixels (1..255) of pixel value `pixel` (0..3), in the shortest code.
    Field& run(int length, int pixel);
    // The four-nibble code that fills the rest of the line with `pixel`.
    Field& fillLine(int pixel);
    // Ends a line: the next line of the field starts on a byte.
    Field& align();
    Field& nibble(int value);
    QByteArray bytes() const;

  private:
    std::vector<std::uint8_t> _nibbles;
};

// One display control sequence: its date (units of 1024/90 ms) and its commands, without the
// final 0xFF (added when written). `next` overrides the offset of the next sequence.
struct Sequence {
    int date = 0;
    QByteArray commands;
    int next = -1;
};

QByteArray startDisplay(bool forced);
QByteArray stopDisplay();
QByteArray colours(int p3, int p2, int p1, int p0);
QByteArray contrast(int p3, int p2, int p1, int p0);
QByteArray displayArea(int x1, int x2, int y1, int y2);

// A whole subpicture unit: header, the two fields' data, then the sequences. The first sequence
// gets the field offsets command; a sequence whose `next` is -1 points to the following one, or
// to itself when it is the last.
QByteArray unit(const QByteArray& top, const QByteArray& bottom, std::vector<Sequence> sequences);

// A 2048-byte block carrying `piece` for substream 0x20 + `language`, padded with 0xFF.
QByteArray block(int language, const QByteArray& piece);
// A pack whose PES packet ends with `piece` (its length counts only that), nothing after it.
QByteArray shortPack(int language, const QByteArray& piece);
// A padding stream packet of `size` bytes in all (at least 6).
QByteArray padding(int size);
// The unit cut into as many blocks as it needs, in order.
std::vector<QByteArray> blocks(int language, const QByteArray& unit);
// Bytes of a unit that fit in one block.
constexpr int kPieceSize = 2048 - 24 - 5;

}  // namespace spu_writer
