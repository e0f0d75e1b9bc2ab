#pragma once
// CNVobSubPictureStore: the memory one load of a VobSub language decodes with. A run-length
// decoder (whose tables carry over while the subpictures' colours do) and a bitmap reused from
// one subpicture to the next (the decoder draws the whole display area into it, so it is never
// cleared), and large blocks the loaded pictures are cut from one after the other, so
// that a load of thousands of pictures maps a few dozen blocks instead of asking the allocator
// (and the kernel, page by page) for each picture. Blocks of 2 MiB are offered to the kernel as
// huge pages.
//
// Ownership: a block owns its mapping (unmapped by the block's destructor) and lives as long as
// the store or any picture cut from it: the store holds a reference on its current block (its
// destructor drops it), a picture holds one until its last copy is destroyed, on any thread.
// Memory of a block is given back only when every picture cut from it is gone (the entries of a
// load are dropped together).
//
// Thread: a store is used by one thread (the stream's loading thread); the pictures it makes may
// be copied and destroyed anywhere.

#include "subtitles/vobsub/vobsub_run_decoder.h"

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

    // `size` bytes for a new picture's pixels (contents undefined, starting on a cache line) in
    // the current block; an allocation of their own for more than a block would hold well.
    // Null when no memory is left. The memory lives as long as the last copy of the pointer.
    std::shared_ptr<std::uint8_t> pixels(std::size_t size);

    // The run-length decoder the subpictures are drawn with (its tables reused).
    CNVobSubRunDecoder& decoder() { return _decoder; }

    // Blocks mapped so far (for the tests).
    int blocksMapped() const { return _blocksMapped; }

  private:
    class Mapping;
    struct Block;
    // Drops one reference on a block; the last one destroys it, and its mapping with it.
    static void release(void* block);
    // The store's reference on its current block, dropped by its destructor.
    class BlockReference {
      public:
        BlockReference() = default;
        ~BlockReference();
        BlockReference(const BlockReference&) = delete;
        BlockReference& operator=(const BlockReference&) = delete;
        Block* get() const { return _block; }
        Block* operator->() const { return _block; }
        // Drops the reference held and holds `block`'s first one instead.
        void reset(Block* block);

      private:
        Block* _block = nullptr;
    };

    CNVobSubRunDecoder _decoder;
    std::unique_ptr<std::uint8_t[]> _bitmap;
    std::size_t _bitmapSize = 0;
    BlockReference _block;  // the current block
    std::size_t _used = 0;  // bytes of it handed out
    int _blocksMapped = 0;
};
