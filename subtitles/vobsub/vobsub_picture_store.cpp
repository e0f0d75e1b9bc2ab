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
        _bitmapSize = _bitmap ? size : 0;
    }
    return _bitmap.get();
}

QImage CNVobSubPictureStore::picture(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const qsizetype stride = (qsizetype(width) + 3) / 4 * 4;
    const std::size_t bytes =
        (std::size_t(stride) * std::size_t(height) + kAlignment - 1) / kAlignment * kAlignment;
    if (bytes > kHugePageSize / 4) return QImage(width, height, QImage::Format_Indexed8);
    if (!_block.get() || _used + bytes > _block->memory.size()) {
        const std::size_t size = _blocksMapped < 3 ? kFirstBlockSize << _blocksMapped : kHugePageSize;
        void* base = mapAligned(size, size >= kHugePageSize ? kHugePageSize : 4096);
        if (!base) return {};
        auto* block = new (std::nothrow) Block(base, size);
        if (!block) {
            ::munmap(base, size);
            return {};
        }
        if (size >= kHugePageSize) ::madvise(base, size, MADV_HUGEPAGE);
        _block.reset(block);
        _used = 0;
        ++_blocksMapped;
    }
    auto* pixels = static_cast<uchar*>(_block->memory.base()) + _used;
    _block->references.fetch_add(1, std::memory_order_relaxed);
    QImage image(pixels, width, height, stride, QImage::Format_Indexed8, release, _block.get());
    if (image.isNull()) {
        release(_block.get());
        return image;
    }
    _used += bytes;
    return image;
}
