#pragma once
// CNVobSubDataReader: the bytes of a VobSub data file by position, for the packet reader. Each
// read of the device fills a window of the file from the position asked for, and the blocks
// that follow are served from it, so that a load reading its language's subpictures in order
// reads the file in a few large pieces instead of seeking and reading each 2048-byte block.
//
// Ownership: it reads, and does not own, the open device. Thread: one (the loading thread).

#include <QtGlobal>

#include <cstdint>
#include <memory>

class QIODevice;

class CNVobSubDataReader {
  public:
    // Reads `device` in windows of `window` bytes (at least the size asked for at a time).
    CNVobSubDataReader(QIODevice* device, qint64 window);
    ~CNVobSubDataReader();
    CNVobSubDataReader(const CNVobSubDataReader&) = delete;
    CNVobSubDataReader& operator=(const CNVobSubDataReader&) = delete;

    // Up to `size` bytes at `at` in `*bytes` (valid until the next call): their number, fewer
    // at the end of the file, -1 when nothing could be read (or the position not reached).
    qint64 read(qint64 at, qint64 size, const std::uint8_t** bytes);

    QIODevice* device() const { return _device; }

  private:
    QIODevice* _device = nullptr;
    qint64 _window = 0;
    std::unique_ptr<std::uint8_t[]> _bytes;
    qint64 _start = -1;   // position of the window in the file; -1 before the first read
    qint64 _length = 0;   // bytes in it
    bool _ended = false;  // the window reaches the end of the file
};
