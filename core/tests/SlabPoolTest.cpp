#include "core/SlabPool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

using core::SlabPool;

// Pages from the C heap, every mapping and release counted and checked.
struct FakePages {
    static inline std::map<void*, std::size_t> mapped;
    static inline int maps = 0, unmaps = 0;
    static inline bool failing = false;

    static void* Map(std::size_t bytes) {
        if (failing) return nullptr;
        void* pages = std::aligned_alloc(SlabPool::kPage, bytes);
        mapped[pages] = bytes;
        ++maps;
        return pages;
    }
    static void Unmap(void* address, std::size_t bytes) {
        const auto it = mapped.find(address);
        ASSERT_NE(it, mapped.end()) << "released what was never mapped";
        EXPECT_EQ(it->second, bytes);
        mapped.erase(it);
        std::free(address);
        ++unmaps;
    }
};

class SlabPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakePages::mapped.clear();
        FakePages::maps = FakePages::unmaps = 0;
        FakePages::failing = false;
    }
    void TearDown() override {
        // What the pool kept at its end is not a leak of the test's.
        for (auto& [address, bytes] : FakePages::mapped) std::free(address);
    }
    SlabPool pool{{&FakePages::Map, &FakePages::Unmap}};
};

TEST_F(SlabPoolTest, BlocksOfEveryServedSizeAreAlignedWritableAndApart) {
    struct Case {
        std::size_t bytes;
    };
    const Case cases[] = {{SlabPool::kSmallest - 16}, {16 * 1024},   {20 * 1024 - 16}, {20 * 1024 - 15},
                          {32 * 1024 - 16},           {32 * 1024 + 1}, {128832},       {488 * 264 * 3},
                          {SlabPool::kLargest - 16}};
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases) {
            ASSERT_TRUE(SlabPool::Serves(c.bytes)) << c.bytes;
            auto* block = static_cast<unsigned char*>(pool.Allocate(c.bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
            EXPECT_EQ((reinterpret_cast<std::uintptr_t>(block) - 16) % SlabPool::kPage, 0u)
                << "a block's pages are its own";
            std::memset(block, int(blocks.size() & 0xFF), c.bytes);
            blocks.emplace_back(block, c.bytes);
        }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto [block, bytes] = blocks[i];
        for (std::size_t k = 0; k < bytes; k += 997) ASSERT_EQ(block[k], i & 0xFF) << "block " << i << " overwritten";
        ASSERT_EQ(block[bytes - 1], i & 0xFF);
    }
    for (const auto& [block, bytes] : blocks) pool.Free(block);
    EXPECT_LE(pool.MappedBytes(), SlabPool::kEmptyKeptBytes);
}

TEST_F(SlabPoolTest, SizesOutsideTheSlabsAreNotServed) {
    EXPECT_FALSE(SlabPool::Serves(SlabPool::kSmallest - 17));
    EXPECT_FALSE(SlabPool::Serves(SlabPool::kLargest - 15));
    EXPECT_FALSE(SlabPool::Serves(std::size_t(-1)));
}

// A long recording: thousands of frames of one size, then all freed at once.
TEST_F(SlabPoolTest, ARecordingGoesBackASlabAtATime) {
    const std::size_t frame = 488 * 264;
    std::vector<void*> frames;
    for (int i = 0; i < 3000; ++i) {
        frames.push_back(pool.Allocate(frame));
        // A picture of the frame's making comes and goes in between.
        void* scratch = pool.Allocate(frame * 3);
        ASSERT_NE(scratch, nullptr);
        pool.Free(scratch);
    }
    const int mapsForRecording = FakePages::maps;
    EXPECT_LT(mapsForRecording, 3000 / 10);
    // Near what the frames need: whole slabs, a page per slab and the kept scratch slab.
    EXPECT_LT(double(pool.MappedBytes()), 1.06 * 3000.0 * 128 * 1024 + double(SlabPool::kSlabBytes) * 3);

    for (void* f : frames) pool.Free(f);
    EXPECT_EQ(FakePages::unmaps, FakePages::maps - int(FakePages::mapped.size()));
    EXPECT_LT(FakePages::unmaps, 3000 / 10);
    EXPECT_LE(pool.MappedBytes(), SlabPool::kEmptyKeptBytes) << "an empty pool keeps at most its budget";

    // The kept slabs serve the next recording.
    const int before = FakePages::maps;
    void* again = pool.Allocate(frame);
    EXPECT_EQ(FakePages::maps, before);
    pool.Free(again);
}

// With the budget full of other empty slabs, a block taken and freed again and again
// keeps its slab instead of mapping and releasing one each time.
TEST_F(SlabPoolTest, TheLatestEmptiedSlabsAreTheOnesKept) {
    std::vector<void*> frames;
    while (FakePages::maps * SlabPool::kSlabBytes < 3 * SlabPool::kEmptyKeptBytes) frames.push_back(pool.Allocate(128000));
    for (void* f : frames) pool.Free(f);
    const int maps = FakePages::maps, unmaps = FakePages::unmaps;
    for (int i = 0; i < 100; ++i) pool.Free(pool.Allocate(40000));
    EXPECT_LE(FakePages::maps, maps + 1);
    EXPECT_LE(FakePages::unmaps, unmaps + 1);
    EXPECT_LE(pool.MappedBytes(), SlabPool::kEmptyKeptBytes + SlabPool::kSlabBytes);
}

// At the end of a recording the frames' cut copies, of many sizes, fill the slabs the
// whole frames leave rather than fresh pages.
TEST_F(SlabPoolTest, AnEmptySlabServesAnotherSizeBeforeFreshPagesAreMapped) {
    std::vector<void*> frames;
    for (int i = 0; i < 64; ++i) frames.push_back(pool.Allocate(128000));
    for (void* f : frames) pool.Free(f);
    const int maps = FakePages::maps;
    std::vector<void*> cuts;
    for (std::size_t bytes = 20000; bytes < 120000; bytes += 25000) cuts.push_back(pool.Allocate(bytes));
    EXPECT_EQ(FakePages::maps, maps);
    for (void* c : cuts) {
        ASSERT_NE(c, nullptr);
        std::memset(c, 1, 20000);
        pool.Free(c);
    }
    EXPECT_LE(pool.MappedBytes(), SlabPool::kEmptyKeptBytes);
}

TEST_F(SlabPoolTest, FreedSlotsAreReusedInAnyOrder) {
    std::mt19937 random(3);
    std::vector<void*> live;
    for (int step = 0; step < 20000; ++step) {
        if (live.empty() || random() % 3 != 0) {
            live.push_back(pool.Allocate(40000 + random() % 20000));
            ASSERT_NE(live.back(), nullptr);
        } else {
            const std::size_t at = random() % live.size();
            pool.Free(live[at]);
            live[at] = live.back();
            live.pop_back();
        }
    }
    // No more slabs than the live blocks need in the worst of their three classes, with
    // room for partly filled ones.
    EXPECT_LT(pool.MappedBytes(), live.size() * 64 * 1024 + 40 * SlabPool::kSlabBytes);
    for (void* block : live) pool.Free(block);
    EXPECT_LE(pool.MappedBytes(), SlabPool::kEmptyKeptBytes);
}

TEST_F(SlabPoolTest, NoPagesGivesNullAndKeepsWhatItHas) {
    void* first = pool.Allocate(100000);
    ASSERT_NE(first, nullptr);
    FakePages::failing = true;
    EXPECT_NE(pool.Allocate(100000), nullptr) << "room left in the slab";
    EXPECT_EQ(pool.Allocate(900000), nullptr);
    FakePages::failing = false;
    EXPECT_NE(pool.Allocate(900000), nullptr);
    pool.Free(first);
}

}  // namespace
