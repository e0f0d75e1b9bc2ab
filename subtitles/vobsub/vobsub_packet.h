#pragma once
// One subpicture of one language of a VobSub data file: read at the byte position the index
// gives, reassembled from the MPEG program-stream packs it is spread over (2048-byte blocks, or
// packs written one after the other, with or without padding or stuffing after their packet:
// each PES packet gives the bytes its length counts; blocks of other languages in between are
// skipped), its display control sequences parsed (display time, forced flag, display area,
// colours, contrast, field offsets), and its run-length pixel data decoded into a picture
// cropped to its visible part: an 8-bit indexed picture, one byte per pixel holding its pixel
// value 0..3 (or 4 where the data ends before the picture does), with a colour table of the
// subpicture's four colours (CNVobSubInfo::paletteColor) and a fully transparent fifth.
// Converted to Format_RGBA8888_Premultiplied (or any premultiplied format) it gives each colour
// premultiplied by its alpha, trunc(c x a / 255), in a quarter of the memory of such a picture.
//
// Every read stays inside the subpicture unit and the blocks actually read; a malformed or
// truncated subpicture gives no packet (the log says why), never a crash.
//
// Thread: a packet is made, decoded and dropped on one thread (the stream's loading thread).

#include "subtitles/vobsub/vobsub_picture.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class CNVobSubDataReader;
class CNVobSubInfo;
class CNVobSubPictureStore;
struct CNVobSubPos;

class CNVobSubPacket {
  public:
    // A rectangle by its edges; right and bottom are exclusive.
    struct Box {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int width() const { return right - left; }
        int height() const { return bottom - top; }
        bool operator==(const Box&) const = default;
    };

    static constexpr int kBlockSize = 2048;

    // Reads the subpicture of language `idx` (the substream number 0..31 of the index, not the
    // language's position) starting at `pos` in the open data file `file`. Null when it cannot
    // be read or its control sequences are malformed. Its pieces are looked for only before
    // the byte position `limit` (the language's next subpicture), or, without a limit, among at
    // most a few dozen blocks of other substreams.
    static std::unique_ptr<CNVobSubPacket> packetWithFile(QIODevice* file, const CNVobSubPos& pos, int idx,
                                                          std::uint64_t limit = ~std::uint64_t(0));
    // The same from a reader of the data file (a load's, which reads ahead).
    static std::unique_ptr<CNVobSubPacket> packetWithReader(CNVobSubDataReader& reader,
                                                            const CNVobSubPos& pos, int idx,
                                                            std::uint64_t limit = ~std::uint64_t(0));

    // Decodes the pixels with the info's palette (or custom colours) and palette cache into a
    // picture kept at 2 bits a pixel (CNVobSubPicture; expanded, the indexed picture described
    // above), and narrows rect() to the visible part. A null picture when
    // the display area is empty or the picture cannot be allocated. Call once per packet. With
    // a store (a load's), the bitmap drawn into is the store's and the picture is cut from its
    // blocks; without one, both are allocated for this picture alone.
    CNVobSubPicture decodePicture(const CNVobSubInfo& info, CNVobSubPictureStore* store = nullptr);
    // The same, expanded to the 8-bit indexed picture (for tools and tests).
    QImage decodeWithInfo(const CNVobSubInfo& info, CNVobSubPictureStore* store = nullptr);

    // Size of the whole subpicture unit, and offset in it of the first control sequence.
    int packetSize() const { return _packetsize; }
    int dataSize() const { return _datasize; }
    // Display area in pixels of the subtitle frame; after decoding, the cropped picture's place.
    const Box& rect() const { return _rect; }
    // Bounding box of the visible pixels met while decoding, relative to the display area.
    const Box& crop() const { return _crop; }
    // Milliseconds from the subpicture's start to its stop-display command; 0 without one.
    int displayTime() const { return _displayTime; }
    // Started by the forced start-display command.
    bool forced() const { return _forced; }
    // Per pixel value 0..3: palette index (low 4 bits) and contrast (high 4 bits).
    const std::array<std::uint8_t, 4>& pal() const { return _pal; }
    // Offsets in the unit of the run-length data of the two fields; decoding advances them.
    const std::array<std::uint16_t, 2>& offset() const { return _offset; }
    // The reassembled subpicture unit.
    const std::vector<std::uint8_t>& data() const { return _data; }

  private:
    CNVobSubPacket() = default;
    bool _readPacketFromFile(CNVobSubDataReader& reader, const CNVobSubPos& pos, int idx,
                             std::uint64_t limit);
    // The palette and contrast commands' values, which make up _pal at the end.
    struct Colours {
        int palette = 0;
        int contrast = 0;
    };
    // Parses the control sequences into the packet's fields; false when one is malformed.
    bool _fillPacketInfo();
    // Reads the commands of the sequence at `cur` (within the first `size` bytes): where it
    // ends; `*ok` becomes false when a command reaches past the unit.
    int _readSequence(int cur, int size, Colours& colours, bool* ok);
    // Applies one display control command with its arguments `a`.
    void _readCommand(int code, const std::uint8_t* a, int date, Colours& colours);
    // The colour table of the decoded picture, and whether each pixel value's colour shows.
    QList<QRgb> _colourTable(const CNVobSubInfo& info, std::array<bool, 4>& shows) const;

    int _packetsize = 0;
    int _datasize = 0;
    std::vector<std::uint8_t> _data;
    Box _rect;
    Box _crop;
    int _displayTime = 0;
    bool _forced = false;
    std::array<std::uint16_t, 2> _offset{};
    std::uint16_t _plane = 0;
    bool _aligned = true;
    std::array<std::uint8_t, 4> _pal{};
};
