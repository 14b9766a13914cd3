// Counting and remapping frames from the differences to the frame before, against
// doing it plainly for every frame.
#include <gtest/gtest.h>

#include <random>

#include "gif/FrameDeltas.h"

using namespace gif;

namespace {

using Pixels = std::vector<std::uint8_t>;

ByteCounts PlainCounts(const Pixels& pixels) {
    ByteCounts counts{};
    for (std::uint8_t p : pixels) ++counts[p];
    return counts;
}

ByteSet ValuesIn(const Pixels& pixels) {
    ByteSet values;
    for (std::uint8_t p : pixels) values.set(p);
    return values;
}

// A recording: each frame repeats the one before with a few changes, now and then
// a frame of another size. Changes fall on block edges, in the tail and at the ends.
std::vector<Pixels> Recording(unsigned seed) {
    std::mt19937 random(seed);
    auto below = [&](std::size_t n) { return std::size_t(random() % n); };
    const std::size_t sizes[] = {1, 31, 32, 33, 64, 100, 1000, 4099};
    std::vector<Pixels> frames;
    Pixels frame(sizes[below(8)], 3);
    for (int i = 0; i < 60; ++i) {
        switch (below(6)) {
            case 0: frame.assign(sizes[below(8)], std::uint8_t(below(4))); break;  // another size
            case 1: break;                                                           // unchanged
            case 2: frame.back() = std::uint8_t(below(5)); break;
            case 3: frame.front() = std::uint8_t(below(5)); break;
            default:
                for (int k = int(below(12)); k > 0; --k) frame[below(frame.size())] = std::uint8_t(below(7));
        }
        frames.push_back(frame);
    }
    return frames;
}

TEST(FrameByteCounter, CountsEveryFrameAsAPlainCountDoes) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const std::vector<Pixels> frames = Recording(seed);
        FrameByteCounter counter;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(counter.Count(frames[i]), PlainCounts(frames[i])) << "seed " << seed << ", frame " << i;
            EXPECT_EQ(CountBytes(frames[i]), PlainCounts(frames[i]));
        }
    }
}

TEST(FrameByteCounter, AFrameChangedAfterCountingIsForgotten) {
    Pixels first(100, 1), second(100, 1);
    FrameByteCounter counter;
    counter.Count(first);
    first[50] = 2;  // changed after it was counted
    counter.Forget();
    second[10] = 2;
    EXPECT_EQ(counter.Count(second), PlainCounts(second));
}

TEST(FrameRemapper, RemapsEveryFrameAsAPlainTranslationDoes) {
    // Translations: most frames share one, some differ only where the frame shows
    // nothing, some only in one value the frames show, some everywhere.
    Translation shared{}, other{}, unshownOnly{}, shownOnly{};
    for (int v = 0; v < 256; ++v) {
        shared[std::size_t(v)] = std::uint8_t(255 - v);
        other[std::size_t(v)] = std::uint8_t(v * 7 + 1);
        unshownOnly[std::size_t(v)] = v >= 200 ? std::uint8_t(v) : shared[std::size_t(v)];
        shownOnly[std::size_t(v)] = v == 3 ? 77 : shared[std::size_t(v)];
    }
    const Translation* translations[] = {&shared, &shared, &shared, &unshownOnly, &shownOnly, &other};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::vector<Pixels> frames = Recording(seed);
        std::mt19937 random(seed);
        FrameRemapper remapper;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Translation& translation = *translations[random() % 6];
            Pixels expected = frames[i];
            for (std::uint8_t& p : expected) p = translation[p];
            remapper.Remap(frames[i], translation, ValuesIn(frames[i]));
            EXPECT_EQ(frames[i], expected) << "seed " << seed << ", frame " << i;
        }
    }
}

}  // namespace
