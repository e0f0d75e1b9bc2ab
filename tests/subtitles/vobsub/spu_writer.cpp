#include "spu_writer.h"

namespace spu_writer {
namespace {

// High byte first; bits above the lowest 16 are dropped, so sizes and offsets must stay within
// 0xFFFF.
void put16(QByteArray& out, int v) {
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

}  // namespace

Field& Field::nibble(int value) {
    _nibbles.push_back(std::uint8_t(value & 0x0F));
    return *this;
}

Field& Field::run(int length, int pixel) {
    // The number of nibbles tells a reader how long the run is: length 20 of pixel 1 gives 0x51,
    // written as 0, 5, 1. Length 256 would give 0x0400, which a reader ends after three nibbles,
    // hence the limit of 255.
    const int code = (length << 2) | (pixel & 3);
    const int count = length < 4 ? 1 : length < 16 ? 2 : length < 64 ? 3 : 4;
    for (int i = count - 1; i >= 0; --i) nibble(code >> (4 * i));
    return *this;
}

Field& Field::fillLine(int pixel) {
    for (int i = 0; i < 3; ++i) nibble(0);
    return nibble(pixel & 3);
}

Field& Field::align() {
    if (_nibbles.size() % 2) nibble(0);
    return *this;
}

QByteArray Field::bytes() const {
    QByteArray out;
    for (std::size_t i = 0; i < _nibbles.size(); i += 2) {
        // An odd count gets a zero low nibble, so the bottom field's data can start on a whole
        // byte.
        const int low = i + 1 < _nibbles.size() ? _nibbles[i + 1] : 0;
        out.append(char((_nibbles[i] << 4) | low));
    }
    return out;
}

QByteArray startDisplay(bool forced) {
    return QByteArray(1, forced ? char(0x00) : char(0x01));
}
QByteArray stopDisplay() {
    return QByteArray(1, char(0x02));
}

QByteArray colours(int p3, int p2, int p1, int p0) {
    QByteArray out(1, char(0x03));
    out.append(char((p3 << 4) | p2));
    out.append(char((p1 << 4) | p0));
    return out;
}

QByteArray contrast(int p3, int p2, int p1, int p0) {
    QByteArray out = colours(p3, p2, p1, p0);
    out[0] = char(0x04);
    return out;
}

QByteArray displayArea(int x1, int x2, int y1, int y2) {
    // Each pair of coordinates packs into three bytes, 12 bits apiece: 0x123 and 0x456 become 12
    // 34 56. Values must lie in 0..4095.
    QByteArray out(1, char(0x05));
    out.append(char(x1 >> 4));
    out.append(char(((x1 & 0x0F) << 4) | (x2 >> 8)));
    out.append(char(x2 & 0xFF));
    out.append(char(y1 >> 4));
    out.append(char(((y1 & 0x0F) << 4) | (y2 >> 8)));
    out.append(char(y2 & 0xFF));
    return out;
}

QByteArray unit(const QByteArray& top, const QByteArray& bottom, std::vector<Sequence> sequences) {
    const int topAt = 4;
    const int bottomAt = topAt + int(top.size());
    const int controlAt = bottomAt + int(bottom.size());
    QByteArray offsets(1, char(0x06));
    put16(offsets, topAt);
    put16(offsets, bottomAt);
    // Appended before the offsets below are computed, because these five bytes lengthen the first
    // sequence.
    if (!sequences.empty()) sequences[0].commands.append(offsets);

    std::vector<int> at;
    int cursor = controlAt;
    for (const Sequence& s : sequences) {
        at.push_back(cursor);
        // Date and next offset take 4 bytes, the final 0xFF one more.
        cursor += 4 + int(s.commands.size()) + 1;
    }
    QByteArray control;
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const Sequence& s = sequences[i];
        const int next = s.next >= 0 ? s.next : i + 1 < sequences.size() ? at[i + 1] : at[i];
        put16(control, s.date);
        put16(control, next);
        control.append(s.commands);
        control.append(char(0xFF));
    }
    QByteArray out;
    put16(out, 4 + int(top.size() + bottom.size() + control.size()));
    put16(out, controlAt);
    out.append(top);
    out.append(bottom);
    out.append(control);
    return out;
}

QByteArray block(int language, const QByteArray& piece) {
    // The explicit lengths matter: without them the literal would end at its first zero byte.
    QByteArray out("\x00\x00\x01\xBA", 4);
    out.append("\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 10);  // rest of the pack header
    out.append("\x00\x00\x01\xBD", 4);
    // Counts what follows this field, padding included; 20 bytes are written up to here.
    put16(out, 2048 - 20);
    out.append("\x81\x80", 2);              // PES flags: a PTS follows
    out.append(char(5));                    // header data length
    out.append("\x21\x00\x01\x00\x01", 5);  // the PTS
    out.append(char(0x20 + language));
    out.append(piece);
    // The headers take 29 bytes, so a piece may hold at most 2019.
    out.append(QByteArray(2048 - int(out.size()), char(0xFF)));
    return out;
}

QByteArray shortPack(int language, const QByteArray& piece) {
    QByteArray out = block(language, piece).left(24 + 5 + int(piece.size()));
    out[18] = char((out.size() - 20) >> 8);
    out[19] = char((out.size() - 20) & 0xFF);
    return out;
}

QByteArray padding(int size) {
    QByteArray out("\x00\x00\x01\xBE", 4);
    put16(out, size - 6);
    out.append(QByteArray(size - 6, char(0xFF)));
    return out;
}

std::vector<QByteArray> blocks(int language, const QByteArray& unitBytes) {
    std::vector<QByteArray> out;
    // mid() shortens the last piece; an empty unit gives no blocks.
    for (qsizetype at = 0; at < unitBytes.size(); at += kPieceSize)
        out.push_back(block(language, unitBytes.mid(at, kPieceSize)));
    return out;
}

}  // namespace spu_writer
