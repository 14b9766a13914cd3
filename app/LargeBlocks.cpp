// The program's operator new and delete. Blocks of 16 KiB and more (a recording's
// frames, compacted or not, the grabbed pictures) get pages from the system and give
// them back when freed; the heap would keep them, so a long recording's memory would
// stay taken after its file is written. Blocks up to 1 MiB share slabs of pages
// (core::SlabPool), because a page release is slow under Wine and the end of a
// recording frees thousands of blocks; larger ones get pages of their own, and a few
// of those are kept for the next ones of their size.
// Smaller blocks come from the heap as before.
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <atomic>
#include <mutex>
#include <new>

#include "core/SlabPool.h"

namespace {

constexpr std::size_t kLargeBlock = 16 * 1024;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kKeptBytesMost = 16 * 1024 * 1024;
constexpr std::uintptr_t kFromHeap = 0x48656170, kFromPages = 0x50616765;

// Before every block: where it came from and, for pages of its own, how many bytes
// they span. Sixteen bytes keep the block aligned as the heap's are.
using Header = core::BlockHeader;

// A lock that needs no construction at run time, so operator new can use it from
// the first allocation of the program to the last. The program hardly ever
// allocates from two threads at once.
class SpinLock {
public:
    void lock() {
        while (flag_.test_and_set(std::memory_order_acquire)) flag_.wait(true, std::memory_order_relaxed);
    }
    void unlock() {
        flag_.clear(std::memory_order_release);
        flag_.notify_one();
    }

private:
    std::atomic_flag flag_;
};

// Freed page blocks kept for reuse.
class KeptBlocks {
public:
    // The smallest kept block that holds `spanned` bytes without wasting more than a
    // quarter of them; its size is written back.
    void* Take(std::size_t& spanned) {
        std::lock_guard<SpinLock> lock(lock_);
        Block* best = nullptr;
        for (auto& block : blocks_)
            if (block.address && block.spanned >= spanned && block.spanned <= spanned + spanned / 4 &&
                (!best || block.spanned < best->spanned))
                best = &block;
        if (!best) return nullptr;
        void* address = best->address;
        spanned = best->spanned;
        keptBytes_ -= spanned;
        *best = {};
        return address;
    }
    bool Keep(void* address, std::size_t spanned) {
        std::lock_guard<SpinLock> lock(lock_);
        if (keptBytes_ + spanned > kKeptBytesMost) return false;
        for (auto& block : blocks_)
            if (!block.address) {
                block = {address, spanned};
                keptBytes_ += spanned;
                return true;
            }
        return false;
    }

private:
    struct Block {
        void* address = nullptr;
        std::size_t spanned = 0;
    };
    SpinLock lock_;
    std::array<Block, 64> blocks_{};
    std::size_t keptBytes_ = 0;
};

constinit KeptBlocks kept;

void* MapPages(std::size_t bytes) { return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }
void UnmapPages(void* address, std::size_t) { ::VirtualFree(address, 0, MEM_RELEASE); }

constinit SpinLock slabLock;
constinit core::SlabPool slabs({&MapPages, &UnmapPages});

void* Allocate(std::size_t size) {
    const std::size_t total = size + sizeof(Header);
    if (total < size) return nullptr;
    Header* header = nullptr;
    if (core::SlabPool::Serves(size)) {
        std::lock_guard<SpinLock> lock(slabLock);
        return slabs.Allocate(size);
    }
    if (total >= kLargeBlock) {
        std::size_t spanned = (total + kPage - 1) / kPage * kPage;
        void* pages = kept.Take(spanned);
        if (!pages) pages = ::VirtualAlloc(nullptr, spanned, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!pages) return nullptr;
        header = new (pages) Header{kFromPages, spanned};
    } else {
        void* block = std::malloc(total);
        if (!block) return nullptr;
        header = new (block) Header{kFromHeap, 0};
    }
    return header + 1;
}

void Release(void* pointer) noexcept {
    if (!pointer) return;
    Header* header = static_cast<Header*>(pointer) - 1;
    if (header->origin == core::SlabPool::kOrigin) {
        std::lock_guard<SpinLock> lock(slabLock);
        slabs.Free(pointer);
    } else if (header->origin == kFromPages) {
        if (!kept.Keep(header, header->detail)) ::VirtualFree(header, 0, MEM_RELEASE);
    } else {
        std::free(header);
    }
}

void* AllocateOrThrow(std::size_t size) {
    for (;;) {
        if (void* block = Allocate(size)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return AllocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
