#include "subtitles/vobsub/vobsub_picture_store.h"

#include <sys/mman.h>

#include <atomic>
#include <new>

namespace {

// The first blocks are small (a language of a few pictures maps little); from the fourth on,
// each is a huge page's 2 MiB, aligned to it.
constexpr std::size_t kFirstBlockSize = std::size_t(256) << 10;
constexpr std::size_t kHugePageSize = std::size_t(2) << 20;
// Pictures start on cache lines.
constexpr std::size_t kAlignment = 64;

// `size` bytes of fresh anonymous memory aligned to `alignment` (a multiple of the page size);
// null when none is left.
void* mapAligned(std::size_t size, std::size_t alignment) {
    if (alignment <= 4096) {
        void* start = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return start == MAP_FAILED ? nullptr : start;
    }
    // mmap promises page alignment only, so one alignment more is mapped and the ends are cut off.
    // For 2 MiB aligned to 2 MiB, at an address 1 MiB past a boundary, 4 MiB are mapped and 1 MiB
    // is given back at each end.
    const std::size_t mapped = size + alignment;
    void* start = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned = (at + alignment - 1) / alignment * alignment;
    if (aligned > at) ::munmap(start, aligned - at);
    if (const std::size_t tail = at + mapped - (aligned + size))
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

// An anonymous mapping, unmapped by its destructor.
class CNVobSubPictureStore::Mapping {
  public:
    Mapping(void* base, std::size_t size) : _base(base), _size(size) {}
    ~Mapping() {
        if (_base) ::munmap(_base, _size);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    void* base() const { return _base; }
    std::size_t size() const { return _size; }

  private:
    void* _base;
    std::size_t _size;
};

// A block: its mapping and the references on it (the store's and one per picture).
struct CNVobSubPictureStore::Block {
    Block(void* base, std::size_t size) : memory(base, size) {}
    std::atomic<int> references{1};
    Mapping memory;
};

CNVobSubPictureStore::BlockReference::~BlockReference() {
    reset(nullptr);
}

void CNVobSubPictureStore::BlockReference::reset(Block* block) {
    if (_block) release(_block);
    _block = block;
}

CNVobSubPictureStore::~CNVobSubPictureStore() = default;

void CNVobSubPictureStore::release(void* block) {
    auto* b = static_cast<Block*>(block);
    if (b->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    delete b;  // its mapping goes with it
}

std::uint8_t* CNVobSubPictureStore::bitmap(std::size_t size) {
    if (size > _bitmapSize) {
        _bitmap.reset(new (std::nothrow) std::uint8_t[size]);
        // A failed allocation leaves size 0, so the next call tries again.
        _bitmapSize = _bitmap ? size : 0;
    }
    return _bitmap.get();
}

std::shared_ptr<std::uint8_t> CNVobSubPictureStore::pixels(std::size_t size) {
    if (size == 0) return {};
    const std::size_t bytes = (size + kAlignment - 1) / kAlignment * kAlignment;
    try {
        if (bytes > kHugePageSize / 4) {
            std::uint8_t* own = new (std::nothrow) std::uint8_t[size];
            if (!own) return {};
            return std::shared_ptr<std::uint8_t>(own, std::default_delete<std::uint8_t[]>());
        }
        if (!_block.get() || _used + bytes > _block->memory.size()) {
            const std::size_t blockSize =
                _blocksMapped < 3 ? kFirstBlockSize << _blocksMapped : kHugePageSize;
            void* base = mapAligned(blockSize, blockSize >= kHugePageSize ? kHugePageSize : 4096);
            if (!base) return {};
            auto* block = new (std::nothrow) Block(base, blockSize);
            if (!block) {
                ::munmap(base, blockSize);
                return {};
            }
            if (blockSize >= kHugePageSize) ::madvise(base, blockSize, MADV_HUGEPAGE);
            _block.reset(block);
            _used = 0;
            ++_blocksMapped;
        }
        auto* at = static_cast<std::uint8_t*>(_block->memory.base()) + _used;
        Block* const block = _block.get();
        block->references.fetch_add(1, std::memory_order_relaxed);
        // On a failed allocation of its count, shared_ptr calls the deleter, which drops the
        // reference just taken.
        std::shared_ptr<std::uint8_t> memory(at, [block](std::uint8_t*) { release(block); });
        _used += bytes;
        return memory;
    } catch (const std::bad_alloc&) {
        return {};
    }
}
