#pragma once
// CNVobSubPictureStore: the memory one load of a VobSub language decodes with. A bitmap reused
// from one subpicture to the next (the decoder draws the whole display area into it, so it is
// never cleared), and large blocks the loaded pictures are cut from one after the other, so
// that a load of thousands of pictures maps a few dozen blocks instead of asking the allocator
// (and the kernel, page by page) for each picture. Blocks of 2 MiB are offered to the kernel as
// huge pages.
//
// Ownership: a block lives as long as the store or any picture cut from it; a picture holds its
// block until its last copy is destroyed, on any thread. Memory of a block is given back only
// when every picture cut from it is gone (the entries of a load are dropped together).
//
// Thread: a store is used by one thread (the stream's loading thread); the pictures it makes may
// be copied and destroyed anywhere.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

class CNVobSubPictureStore {
  public:
    CNVobSubPictureStore() = default;
    ~CNVobSubPictureStore();
    CNVobSubPictureStore(const CNVobSubPictureStore&) = delete;
    CNVobSubPictureStore& operator=(const CNVobSubPictureStore&) = delete;

    // The reused bitmap, at least `size` bytes (its content is whatever was drawn last); null
    // when it cannot be allocated.
    std::uint8_t* bitmap(std::size_t size);

    // A new `width` x `height` Format_Indexed8 picture (rows of whole 32-bit words, contents
    // undefined) in the current block; a picture of its own for one larger than a block would
    // hold well. Null when no memory is left.
    QImage picture(int width, int height);

    // Blocks mapped so far (for the tests).
    int blocksMapped() const { return _blocksMapped; }

  private:
    struct Block;
    static void release(void* block);

    std::unique_ptr<std::uint8_t[]> _bitmap;
    std::size_t _bitmapSize = 0;
    Block* _block = nullptr;  // the current block; the store holds one reference on it
    std::size_t _used = 0;    // bytes of it handed out
    int _blocksMapped = 0;
};
