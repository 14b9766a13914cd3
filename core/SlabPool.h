// Blocks of 16 KiB to 1 MiB carved out of larger mappings ("slabs") of the system's
// pages. A recording holds thousands of blocks of one size and frees them together:
// from slabs, they go back to the system a slab at a time instead of one by one,
// and each release is costly under Wine. A slab whose blocks are all freed goes back
// at once, unless it fits among the few empty ones kept for what comes next (the
// most lately emptied ones: a block taken and freed again and again keeps its slab).
// All slabs span the same pages, so a kept one serves blocks of any size.
//
// It never allocates from the heap (it serves operator new) and is not thread-safe:
// callers lock around it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace core {

// Where the pages come from: whole mappings, page aligned, zero filled.
struct PageSource {
    void* (*map)(std::size_t bytes);
    void (*unmap)(void* address, std::size_t bytes);
};

// The 16 bytes before every block handed out. The first word is the owner's tag, so
// a caller mixing several sources can tell its blocks apart.
struct alignas(16) BlockHeader {
    std::uintptr_t origin;
    std::uintptr_t detail;
};
static_assert(sizeof(BlockHeader) == 16);

class SlabPool {
public:
    static constexpr std::size_t kPage = 4096;
    // Blocks (their header included) from kSmallest to kLargest bytes come from slabs.
    static constexpr std::size_t kSmallest = 16 * 1024;
    static constexpr std::size_t kLargest = 1024 * 1024;
    static constexpr std::size_t kSlabBytes = 2 * 1024 * 1024;
    // Empty slabs kept for reuse, at most this many bytes of them.
    static constexpr std::size_t kEmptyKeptBytes = 16 * 1024 * 1024;
    static constexpr std::uintptr_t kOrigin = 0x536C6162;  // the header tag of this pool's blocks

    constexpr explicit SlabPool(PageSource source) : source_(source) {}
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;

    // Whether a block of `bytes` usable bytes comes from slabs.
    static constexpr bool Serves(std::size_t bytes) {
        return bytes <= kLargest - sizeof(BlockHeader) && bytes + sizeof(BlockHeader) >= kSmallest;
    }
    // A 16-aligned block of at least `bytes` (Serves(bytes) must hold), its header
    // before it; nullptr when the system has no pages left.
    void* Allocate(std::size_t bytes);
    // A block from Allocate.
    void Free(void* block);

    std::size_t MappedBytes() const { return mappedBytes_; }
    std::size_t SlabCount() const { return slabCount_; }

private:
    struct Slab;
    // Slot sizes step by an eighth of a power of two (a quarter below 32 KiB), so a
    // block wastes at most that much, and the pages it does not touch cost nothing.
    static constexpr std::size_t kClassCount = 45;

    static std::size_t ClassOf(std::size_t slotBytes);
    static std::size_t SlotBytesOf(std::size_t sizeClass);
    Slab* NewSlab(std::size_t sizeClass);
    // An emptied slab joins the kept ones; the longest kept go back while they pass the budget.
    void Keep(Slab& slab);
    void Unkeep(Slab& slab);
    void Unlink(Slab& slab);
    // Slabs in use go first, so that empty ones are the last to be filled.
    void LinkFirst(Slab& slab);
    void LinkLast(Slab& slab);

    PageSource source_;
    // Per size class, the slabs with at least one free slot.
    std::array<Slab*, kClassCount> withRoom_{};
    // The empty slabs kept, the longest kept first.
    Slab* oldestEmpty_ = nullptr;
    Slab* newestEmpty_ = nullptr;
    std::size_t mappedBytes_ = 0;
    std::size_t emptyBytes_ = 0;
    std::size_t slabCount_ = 0;
};

}  // namespace core
