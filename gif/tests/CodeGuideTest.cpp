// The guide that follows the LZW coder while pixels are chosen.
#include <gtest/gtest.h>

#include <random>

#include "gif/CodeGuide.h"
#include "testsupport/PlainLzw.h"

using namespace gif;

namespace {

using Pixels = std::vector<std::uint8_t>;

// Pixels of `colors` values in runs of 1 to maxRun.
Pixels Runs(std::mt19937& random, std::size_t count, int colors, int maxRun) {
    Pixels pixels;
    while (pixels.size() < count)
        pixels.insert(pixels.end(), std::size_t(1 + random() % unsigned(maxRun)), std::uint8_t(random() % unsigned(colors)));
    pixels.resize(count);
    return pixels;
}

struct Input {
    int bits;
    int colors;
    int maxRun;
    std::size_t count;
};

const Input kInputs[] = {
    {1, 2, 3, 500},      // two colours, coded with 2 bits as the coder does
    {3, 5, 40, 20000},   // LCD-like: few colours, long runs
    {3, 8, 1, 30000},    // noise: the table fills up and starts again several times
    {8, 256, 2, 50000},  // all values
    {4, 3, 3000, 40000}, // runs much longer than the strings the table holds
};

TEST(LzwCodeGuide, WithoutChoicesCountsTheCodesOfAPlainCoder) {
    std::mt19937 random(5);
    for (const Input& in : kInputs) {
        const Pixels pixels = Runs(random, in.count, in.colors, in.maxRun);
        LzwCodeGuide guide;
        guide.Start(in.bits);
        for (std::uint8_t p : pixels) ASSERT_EQ(guide.Choose(p, -1), p);
        EXPECT_EQ(guide.Codes(), plain::PlainDataCodeCount(pixels, in.bits)) << "bits " << in.bits;
    }
}

// Pixels that may take either of two values, fed pixel by pixel or, where the guide
// allows, a run at a time: both give the same picks, and the codes of the picks.
TEST(LzwCodeGuide, RunsTakenAtOnceGiveThePicksOfOnePixelAtATime) {
    std::mt19937 random(9);
    for (const Input& in : kInputs) {
        const Pixels preferred = Runs(random, in.count, in.colors, in.maxRun);
        std::vector<int> other(in.count, -1);
        for (std::size_t i = 0; i < in.count; ++i)
            if (random() % 3 == 0) other[i] = int((preferred[i] + 1 + random() % 2) % unsigned(in.colors));

        LzwCodeGuide single, runs;
        single.Start(in.bits);
        runs.Start(in.bits);
        Pixels singlePicks, runPicks;
        for (std::size_t i = 0; i < in.count; ++i) singlePicks.push_back(single.Choose(preferred[i], other[i]));
        long skipped = 0;
        for (std::size_t i = 0; i < in.count;) {
            const std::uint8_t v = preferred[i];
            int n = 0;
            while (n < runs.RoomFor(v) && i + std::size_t(n) < in.count && preferred[i + std::size_t(n)] == v) ++n;
            if (n > 0) {
                runs.ExtendRun(n);
                runPicks.insert(runPicks.end(), std::size_t(n), v);
                i += std::size_t(n);
                skipped += n;
            } else {
                runPicks.push_back(runs.Choose(v, other[i]));
                ++i;
            }
        }
        EXPECT_EQ(runPicks, singlePicks) << "bits " << in.bits;
        EXPECT_EQ(runs.Codes(), single.Codes());
        EXPECT_EQ(single.Codes(), plain::PlainDataCodeCount(singlePicks, in.bits));
        for (std::size_t i = 0; i < in.count; ++i)
            ASSERT_TRUE(singlePicks[i] == preferred[i] || singlePicks[i] == other[i]) << i;
        if (in.maxRun > 10) {
            EXPECT_GT(skipped, long(in.count) / 2) << "runs are taken at once";
        }
    }
}

// Frames of other sizes one after another: the table grows with a large frame and stays
// grown, and no frame may see strings of the frames before.
TEST(LzwCodeGuide, StartsEveryFrameWithAnEmptyTable) {
    std::mt19937 random(3);
    LzwCodeGuide guide;
    for (std::size_t count : {5000, 3000, 40, 20000, 40, 300, 1}) {
        const Pixels pixels = Runs(random, count, 4, 6);
        guide.Start(2);
        for (std::uint8_t p : pixels) guide.Choose(p, -1);
        EXPECT_EQ(guide.Codes(), plain::PlainDataCodeCount(pixels, 2)) << count << " pixels";
    }
}

}  // namespace

// Pixels that may take either of two values: the coder, reading the picks, writes as
// many codes as the chooser counted (the strings it chose are the coder's own, across
// table resets and strings the coder adds just before it uses them), and never more
// than the guide's pixel-by-pixel picks need on dithered-like input.
TEST(LzwLongestStrings, PicksAreChoicesAndCodeInTheCodesCounted) {
    std::mt19937 random(11);
    for (const Input& in : kInputs) {
        const Pixels preferred = Runs(random, in.count, in.colors, in.maxRun);
        Pixels other = preferred;
        for (std::size_t i = 0; i < in.count; ++i)
            if (random() % 2 == 0) other[i] = std::uint8_t((preferred[i] + 1 + random() % 2) % unsigned(in.colors));

        Pixels picks(in.count);
        LzwLongestStrings longest;
        const long codes = longest.Choose(in.bits, preferred, other, picks);
        for (std::size_t i = 0; i < in.count; ++i)
            ASSERT_TRUE(picks[i] == preferred[i] || picks[i] == other[i]) << i;
        EXPECT_EQ(codes, plain::PlainDataCodeCount(picks, in.bits)) << "bits " << in.bits;

        LzwCodeGuide guide;
        guide.Start(in.bits);
        for (std::size_t i = 0; i < in.count; ++i) guide.Choose(preferred[i], other[i] != preferred[i] ? other[i] : -1);
        if (in.maxRun <= 3) {
            EXPECT_LE(codes, guide.Codes()) << "bits " << in.bits;
        }

        // Without choices the picks are the pixels, in the codes of a plain coder; a
        // chooser used before starts from an empty table.
        EXPECT_EQ(longest.Choose(in.bits, preferred, preferred, picks), plain::PlainDataCodeCount(preferred, in.bits));
        EXPECT_EQ(picks, preferred);
    }
}

// A background with changed pixels here and there: the unchanged ones between them
// may be transparent or the background again. Once the table holds strings of
// background followed by transparent pixels, those may still not break the runs.
TEST(LzwCodeGuide, APixelThatMayRepeatThePixelBeforeDoesSo) {
    LzwCodeGuide guide;
    guide.Start(2);
    Pixels all;
    for (int r = 0; r < 100; ++r)
        for (std::uint8_t v : {0, 2, 2, 2, 2, 2, 0, 0, 2, 2}) all.push_back(guide.Choose(v, -1));
    for (int r = 0; r < 200; ++r)
        for (int i = 0; i < 6; ++i) {
            const bool either = i >= 4;
            const std::uint8_t pick = guide.Choose(either ? 2 : 0, either ? 0 : -1);
            ASSERT_EQ(pick, 0) << "pixel " << i << " of group " << r;
            all.push_back(pick);
        }
    EXPECT_EQ(guide.Codes(), plain::PlainDataCodeCount(all, 2));
}
