#include "core/SlabPool.h"

#include <algorithm>
#include <bit>
#include <new>

namespace core {

// The record at the start of every slab; its slots start on the next page.
struct SlabPool::Slab {
    Slab* previous;  // among the slabs with room of its size class
    Slab* next;
    Slab* older;     // among the empty ones kept
    Slab* newer;
    bool kept;
    std::size_t mapped;
    std::size_t slotBytes;
    std::uint32_t sizeClass;
    std::uint32_t slots;
    std::uint32_t used;
    std::uint32_t fresh;   // slots from here on were never handed out
    std::int64_t freed;    // the last slot freed, chained through the slots' headers; -1 if none

    BlockHeader* Slot(std::size_t index) {
        return reinterpret_cast<BlockHeader*>(reinterpret_cast<std::byte*>(this) + kPage + index * slotBytes);
    }
    std::size_t IndexOf(const BlockHeader* header) const {
        return std::size_t(reinterpret_cast<const std::byte*>(header) - reinterpret_cast<const std::byte*>(this) -
                           kPage) / slotBytes;
    }
};

std::size_t SlabPool::ClassOf(std::size_t slotBytes) {
    const std::size_t pages = (slotBytes + kPage - 1) / kPage;
    if (pages < 8) return pages - kSmallest / kPage;
    const int power = std::bit_width(pages) - 1;  // 3 for 8 pages .. 8 for 256
    const std::size_t base = std::size_t(1) << power, step = base / 8;
    // Rounding up may reach the next power, which is the next class anyway.
    return 4 + std::size_t(power - 3) * 8 + (pages - base + step - 1) / step;
}

std::size_t SlabPool::SlotBytesOf(std::size_t sizeClass) {
    if (sizeClass < 4) return (sizeClass + kSmallest / kPage) * kPage;
    const std::size_t power = 3 + (sizeClass - 4) / 8, within = (sizeClass - 4) % 8;
    const std::size_t base = std::size_t(1) << power;
    return (base + within * (base / 8)) * kPage;
}

void* SlabPool::Allocate(std::size_t bytes) {
    const std::size_t sizeClass = ClassOf(bytes + sizeof(BlockHeader));
    Slab* slab = withRoom_[sizeClass];
    if (!slab) {
        slab = NewSlab(sizeClass);
        if (!slab) return nullptr;
        LinkLast(*slab);
    }
    std::size_t index;
    if (slab->freed >= 0) {
        index = std::size_t(slab->freed);
        slab->freed = std::int64_t(slab->Slot(index)->detail);
    } else {
        index = slab->fresh++;
    }
    if (slab->kept) Unkeep(*slab);
    ++slab->used;
    if (slab->used == slab->slots) Unlink(*slab);
    BlockHeader* header = slab->Slot(index);
    *header = {kOrigin, reinterpret_cast<std::uintptr_t>(slab)};
    return header + 1;
}

void SlabPool::Free(void* block) {
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    Slab& slab = *reinterpret_cast<Slab*>(header->detail);
    const bool wasFull = slab.used == slab.slots;
    *header = {0, std::uintptr_t(slab.freed)};
    slab.freed = std::int64_t(slab.IndexOf(header));
    --slab.used;
    if (slab.used > 0) {
        if (wasFull) LinkFirst(slab);
        return;
    }
    if (!wasFull) Unlink(slab);
    LinkLast(slab);
    Keep(slab);
}

void SlabPool::Keep(Slab& slab) {
    slab.older = newestEmpty_;
    slab.newer = nullptr;
    (newestEmpty_ ? newestEmpty_->newer : oldestEmpty_) = &slab;
    newestEmpty_ = &slab;
    slab.kept = true;
    emptyBytes_ += slab.mapped;
    while (emptyBytes_ > kEmptyKeptBytes) {
        Slab& oldest = *oldestEmpty_;
        Unkeep(oldest);
        Unlink(oldest);
        mappedBytes_ -= oldest.mapped;
        --slabCount_;
        source_.unmap(&oldest, oldest.mapped);
    }
}

// A kept slab leaves the kept ones (it is used again, or goes back).
void SlabPool::Unkeep(Slab& slab) {
    (slab.older ? slab.older->newer : oldestEmpty_) = slab.newer;
    (slab.newer ? slab.newer->older : newestEmpty_) = slab.older;
    slab.older = slab.newer = nullptr;
    slab.kept = false;
    emptyBytes_ -= slab.mapped;
}

SlabPool::Slab* SlabPool::NewSlab(std::size_t sizeClass) {
    static_assert(sizeof(Slab) <= kPage);
    static_assert(kLargest * 2 <= kSlabBytes);
    const std::size_t slotBytes = SlotBytesOf(sizeClass);
    const std::size_t slots = kSlabBytes / slotBytes;
    // Every slab spans the same pages, so an empty one serves any size. Its pages are
    // already in, where fresh ones would each cost a fault: at the end of a recording
    // the frames' cut copies fill the slabs the whole frames leave.
    void* pages = nullptr;
    if (oldestEmpty_) {
        Slab& empty = *oldestEmpty_;
        Unkeep(empty);
        Unlink(empty);
        pages = &empty;
    } else {
        pages = source_.map(kPage + kSlabBytes);
        if (!pages) return nullptr;
        mappedBytes_ += kPage + kSlabBytes;
        ++slabCount_;
    }
    return new (pages) Slab{nullptr, nullptr, nullptr, nullptr, false, kPage + kSlabBytes, slotBytes,
                            std::uint32_t(sizeClass), std::uint32_t(slots), 0, 0, -1};
}

void SlabPool::Unlink(Slab& slab) {
    if (slab.previous)
        slab.previous->next = slab.next;
    else
        withRoom_[slab.sizeClass] = slab.next;
    if (slab.next) slab.next->previous = slab.previous;
    slab.previous = slab.next = nullptr;
}

void SlabPool::LinkFirst(Slab& slab) {
    Slab*& first = withRoom_[slab.sizeClass];
    slab.previous = nullptr;
    slab.next = first;
    if (first) first->previous = &slab;
    first = &slab;
}

void SlabPool::LinkLast(Slab& slab) {
    Slab*& first = withRoom_[slab.sizeClass];
    if (!first) {
        LinkFirst(slab);
        return;
    }
    Slab* last = first;
    while (last->next) last = last->next;
    last->next = &slab;
    slab.previous = last;
    slab.next = nullptr;
}

}  // namespace core
