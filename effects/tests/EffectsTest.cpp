/*
 * Holds the tone, inversion and noise effects to worked numbers and to slow byte-by-byte versions
 * of the same arithmetic. The fast effects map four pixels at a time or draw three random numbers
 * in one step, so most picture tests run both ways on copies of one picture and expect equal
 * bitmaps. Noise draws from the program-wide RandomState; tests that depend on its sequence start
 * from a known state, and a comparison that draws twice must rewind it in between.
 */
#include <gtest/gtest.h>

#include <functional>

#include "effects/Effects.h"
#include "effects/Random.h"
#include "gfx/PixelMath.h"
#include "testsupport/TestPictures.h"

using namespace effects;
using gfx::Bitmap;
using gfx::ClampByte;

namespace {

// A one-row picture holding the given channel values, three per pixel.
Bitmap RowOf(std::initializer_list<int> values) {
    // Rounds up to whole pixels: four values need (4 + 2) / 3 = 2 pixels, which leaves two
    // channels that were not given.
    Bitmap b(int((values.size() + 2) / 3), 1);
    int i = 0;
    for (int v : values) b.Row(0)[i++] = std::uint8_t(v);
    return b;
}

// Reads only the first `count` channels, so a test can leave out those that merely fill up the
// last pixel.
std::vector<int> ChannelsOf(const Bitmap& b, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(b.Row(0)[i]);
    return out;
}

// The formulas byte by byte, to hold the table-driven passes against.
void PlainTone(Bitmap& b, const std::function<int(int)>& f) {
    // Works in place and clamps once, after `f`. A chain of formulas must therefore clamp between
    // its own steps, as the effects do.
    for (int y = 0; y < b.Height(); ++y)
        for (int i = 0; i < 3 * b.Width(); ++i) b.Row(y)[i] = ClampByte(f(b.Row(y)[i]));
}
// The division truncates towards zero on the distance from 127, not on the value: 100 with amount
// 350 gives 27 * 350 / 255 = 37, so 63.
int PlainContrast(int v, int a) { return v > 127 ? v + ((v - 127) * a) / 255 : v - ((127 - v) * a) / 255; }
int PlainLightness(int v, int a) { return v + ((255 - v) * a) / 255; }
// A negative amount adds: 100 with -50 gives -5000 / 255 = -19, so 119.
int PlainDarkness(int v, int a) { return v - (v * a) / 255; }

struct ToneCase {
    const char* name;
    void (*effect)(Bitmap&, int);
    int amount;
    std::vector<std::pair<int, int>> values;  // v, v'
};

}  // namespace

// Below -255 contrast overshoots mid-grey: 0 with -300 moves by 127 * 300 / 255 = 149 and ends
// above 127, while 200 ends at 115.
TEST(ToneEffects, WorkedValues) {
    const std::vector<ToneCase> cases = {
        {"contrast 350", ContrastEffect, 350, {{0, 0}, {100, 63}, {127, 127}, {128, 129}, {200, 255}}},
        {"contrast 255", ContrastEffect, 255, {{0, 0}, {100, 73}, {127, 127}, {150, 173}, {191, 255}}},
        {"contrast -255", ContrastEffect, -255, {{0, 127}, {100, 127}, {200, 127}, {255, 127}}},
        {"contrast -300", ContrastEffect, -300, {{0, 149}, {200, 115}}},
        {"contrast 5000", ContrastEffect, 5000, {{120, 0}, {121, 4}, {126, 107}, {127, 127}, {128, 147}, {133, 250}, {134, 255}}},
        {"lightness -50", LightnessEffect, -50, {{100, 70}, {255, 255}}},
        {"lightness 5000", LightnessEffect, 5000, {{0, 255}, {254, 255}}},
        // Near the ends the amount is divided before it can saturate: 254 only loses 19.
        {"lightness -5000", LightnessEffect, -5000, {{0, 0}, {200, 0}, {254, 235}, {255, 255}}},
        {"darkness -50", DarknessEffect, -50, {{100, 119}, {200, 239}}},
        {"darkness 5000", DarknessEffect, 5000, {{1, 0}, {255, 0}}},
        {"darkness -5000", DarknessEffect, -5000, {{0, 0}, {1, 20}, {13, 255}, {255, 255}}},
    };
    for (const auto& c : cases) {
        for (auto [v, expected] : c.values) {
            // One pixel is three bytes, too few for a group of four pixels, so these values go
            // through the table byte by byte. The picture tests below cover the grouped path.
            Bitmap b = RowOf({v, v, v});
            c.effect(b, c.amount);
            EXPECT_EQ(ChannelsOf(b, 3), (std::vector<int>{expected, expected, expected})) << c.name << " of " << v;
        }
    }
}

// Followed through for 100: contrast gives 63, lightness takes 192 * 50 / 255 = 37 and leaves 26,
// darkness adds 26 * 50 / 255 = 5 and gives 31.
TEST(ToneEffects, BuiltInConfigurationChain) {
    Bitmap chained = RowOf({100, 127, 150, 200});
    // Copied before the first effect runs, so that both start from the same pixels.
    Bitmap combined = chained;
    ContrastEffect(chained, 350);
    LightnessEffect(chained, -50);
    DarknessEffect(chained, -50);
    EXPECT_EQ(ChannelsOf(chained, 4), (std::vector<int>{31, 122, 199, 255}));
    ToneEffects(combined, 350, -50, -50);
    EXPECT_EQ(combined, chained);
}

TEST(ToneEffects, AmountZeroChangesNothing) {
    const Bitmap original = testpictures::RandomPicture(7, 5, 1);
    for (auto effect : {ContrastEffect, LightnessEffect, DarknessEffect}) {
        Bitmap b = original;
        effect(b, 0);
        EXPECT_EQ(b, original);
    }
}

TEST(ToneEffects, TablesMatchTheFormulasOnEveryByteAndAmount) {
    // A width of 37 is nine groups of four and one pixel over, so both the grouped path and the
    // remainder are used in every row.
    const Bitmap original = testpictures::RandomPicture(37, 11, 2);  // every byte value occurs
    for (int amount = -5000; amount <= 5000; amount += 50) {
        struct { void (*effect)(Bitmap&, int); int (*plain)(int, int); } pairs[] = {
            {ContrastEffect, PlainContrast}, {LightnessEffect, PlainLightness}, {DarknessEffect, PlainDarkness}};
        for (auto [effect, plain] : pairs) {
            Bitmap fast = original, slow = original;
            effect(fast, amount);
            PlainTone(slow, [&](int v) { return plain(v, amount); });
            ASSERT_EQ(fast, slow) << "amount " << amount;
        }
        // The combined pass composes its three maps into one table. It equals three passes only if
        // each map rounds and clamps before the next, in this order. The differing signs and sizes
        // of the amounts make a swapped order show.
        Bitmap fast = original, slow = original;
        ToneEffects(fast, amount, -amount / 2, amount / 3);
        ContrastEffect(slow, amount);
        LightnessEffect(slow, -amount / 2);
        DarknessEffect(slow, amount / 3);
        ASSERT_EQ(fast, slow) << "chain with amount " << amount;
    }
}

TEST(ToneEffects, RunsOfOneColourMatchTheFormulas) {
    // Flat screens, runs that start at every alignment, white and black runs from the
    // row's start, and widths that leave one or two pixels after the last group of four.
    auto runs = [](int width, int height, int length) {
        Bitmap b(width, height);
        // Using x + y shifts the pattern by one pixel per row, which moves the run starts across
        // the groups of four. A length of 1000 exceeds any x + y here, so the whole picture is
        // white. The third colour has three different channels, so a repeated group with its
        // channels mixed up would show.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                b.SetPixelColor(x, y, ((x + y) / length) % 3 == 0 ? 0xFFFFFF : ((x + y) / length) % 3 == 1 ? 0 : 0x30A0F0);
        return b;
    };
    const struct {
        const char* name;
        Bitmap picture;
    } cases[] = {
        {"LCD 96x64", testpictures::LcdPicture(96, 64, 3)},
        {"LCD 61x23", testpictures::LcdPicture(61, 23, 5)},
        {"runs of 5", runs(29, 7, 5)},
        {"runs of 4", runs(30, 6, 4)},
        {"runs of 13", runs(50, 9, 13)},
        {"all white", runs(14, 3, 1000)},
    };
    for (const auto& c : cases)
        for (int amount : {350, -120, 4000}) {
            Bitmap fast = c.picture, slow = c.picture;
            ToneEffects(fast, amount, -50, -50);
            // The inner clamps matter: contrast 4000 takes 200 to 1345, which must become 255
            // before lightness sees it. PlainTone clamps the last step.
            PlainTone(slow, [&](int v) {
                return PlainDarkness(ClampByte(PlainLightness(ClampByte(PlainContrast(v, amount)), -50)), -50);
            });
            ASSERT_EQ(fast, slow) << c.name << ", contrast " << amount;
        }
}

TEST(ToneEffects, RowPaddingIsNeverTouched) {
    // A touched byte would show: contrast 400 alone takes 77 to 0.
    Bitmap b(1, 2);  // 3 pixel bytes and 1 padding byte per row
    b.Row(0)[3] = 77;
    b.Row(1)[3] = 66;
    ContrastEffect(b, 400);
    LightnessEffect(b, 300);
    DarknessEffect(b, -300);
    NoiseEffect(b, 300);
    InvertEffect(b);
    EXPECT_EQ(b.Row(0)[3], 77);
    EXPECT_EQ(b.Row(1)[3], 66);
}

TEST(ToneEffects, EmptyBitmapsAreLeftAlone) {
    // No pixels at all, rows without columns, and columns without rows.
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 3}, std::pair{3, 0}}) {
        Bitmap b(w, h);
        const std::uint32_t state = RandomState;
        ContrastEffect(b, 100);
        LightnessEffect(b, 100);
        DarknessEffect(b, 100);
        NoiseEffect(b, 100);
        InvertEffect(b);
        EXPECT_EQ(b, Bitmap(w, h));
        EXPECT_EQ(RandomState, state) << "no pixel, no draw";
    }
}

TEST(ToneEffects, DarknessAndInvertWidenIndexedBitmapsFirst) {
    Bitmap b(2, 1, gfx::PixelFormat::Bits8);
    b.SetColorTable({{10, 20, 30}, {200, 100, 0}});
    // Pixel 0 is left at index 0, the first table entry.
    b.SetPixelIndex(1, 0, 1);
    // Copied while still 8-bit, so each effect has to do its own widening. Inversion must then act
    // on the colours, not the indexes: 10 becomes 245.
    Bitmap inverted = b;
    InvertEffect(inverted);
    ASSERT_EQ(inverted.Format(), gfx::PixelFormat::Bits24);
    EXPECT_EQ(inverted.PixelColor(0, 0), gfx::MakeColor(245, 235, 225));
    EXPECT_EQ(inverted.PixelColor(1, 0), gfx::MakeColor(55, 155, 255));
    DarknessEffect(b, 255);
    ASSERT_EQ(b.Format(), gfx::PixelFormat::Bits24);
    EXPECT_EQ(b.PixelColor(1, 0), gfx::kBlack);
}

TEST(InvertEffect, TwiceRestoresThePicture) {
    const Bitmap original = testpictures::RandomPicture(13, 9, 3);
    Bitmap b = original;
    InvertEffect(b);
    // An effect that did nothing would also pass the round trip, so one byte is checked after the
    // first call.
    EXPECT_EQ(b.Row(4)[7], 255 - original.Row(4)[7]);
    EXPECT_NE(b, original);
    InvertEffect(b);
    EXPECT_EQ(b, original);
}

TEST(ClampByte, LimitsToAByte) {
    EXPECT_EQ(ClampByte(-1), 0);
    EXPECT_EQ(ClampByte(-100000), 0);
    EXPECT_EQ(ClampByte(0), 0);
    EXPECT_EQ(ClampByte(200), 200);
    EXPECT_EQ(ClampByte(255), 255);
    EXPECT_EQ(ClampByte(256), 255);
}

// The generator's state outlives a test. Resetting it makes the expected draws independent of
// which tests ran earlier.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { RandomState = 0; }
};

TEST_F(RandomTest, SequenceFromStartUp) {
    std::vector<std::uint32_t> drawn;
    for (int i = 0; i < 6; ++i) drawn.push_back(RandomBelow(10));
    EXPECT_EQ(drawn, (std::vector<std::uint32_t>{0, 0, 8, 2, 2, 6}));
    RandomState = 0;
    // A limit of 1 can only return 0, yet it still steps the generator, which lets the state be
    // checked on its own.
    RandomBelow(1);
    EXPECT_EQ(RandomState, 1u);
    RandomBelow(1);
    EXPECT_EQ(RandomState, 134775814u);
}

TEST_F(RandomTest, NoiseDrawsBlueGreenRedPerPixel) {
    Bitmap b = RowOf({100, 100, 100});
    NoiseEffect(b, 10);
    EXPECT_EQ(ChannelsOf(b, 3), (std::vector<int>{95, 95, 103}));  // offsets -5, -5, +3
    // The second pixel continues the same sequence: 2, 2, 6 less 5.
    Bitmap next = RowOf({50, 50, 50});
    // Relies on the first call having stored its final state; otherwise the draws would repeat and
    // give 45, 45, 53.
    NoiseEffect(next, 10);
    EXPECT_EQ(ChannelsOf(next, 3), (std::vector<int>{47, 47, 51}));
}

// Offsets run from -(amount / 2) to amount - 1 - amount / 2: -150 to 149 for 300, -5 to 4 for 10,
// and -5 to 5 for 11. The bases 0, 128 and 255 add the clamping at either end.
TEST_F(RandomTest, NoiseOffsetsStayInTheirRange) {
    struct Case { std::uint32_t amount; int base; int low; int high; };
    for (auto c : {Case{300, 0, 0, 149}, Case{300, 255, 105, 255}, Case{300, 128, 0, 255}, Case{10, 100, 95, 104},
                   Case{11, 100, 95, 105}}) {
        // 30,000 channels give about 100 draws for each of 300 offsets. That many are needed
        // because the checks below expect both extremes to occur, not merely to be respected.
        Bitmap b(200, 50);
        b.Fill(gfx::MakeColor(std::uint8_t(c.base), std::uint8_t(c.base), std::uint8_t(c.base)));
        NoiseEffect(b, c.amount);
        int low = 255, high = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int i = 0; i < 3 * b.Width(); ++i) {
                low = std::min<int>(low, b.Row(y)[i]);
                high = std::max<int>(high, b.Row(y)[i]);
            }
        EXPECT_EQ(low, c.low) << "amount " << c.amount << " on " << c.base;
        EXPECT_EQ(high, c.high) << "amount " << c.amount << " on " << c.base;
    }
}

TEST_F(RandomTest, NoiseSumsDoNotWrapAtTheLargestAmount) {
    // From this state the first draw below 2^32 - 1 is 2^32 - 2: a white channel gets
    // 255 + (2^32 - 2) - (2^31 - 1), which is past an int but still white.
    RandomState = 0x4d60ae66u;
    Bitmap b = RowOf({255, 255, 255});
    NoiseEffect(b, 0xFFFFFFFFu);
    // The sum is 2147483902. Cut to 32 bits it would turn negative and clamp to 0 instead of 255.
    // Only blue, the first draw, is worked out for this state.
    EXPECT_EQ(ChannelsOf(b, 3)[0], 255);
}

TEST_F(RandomTest, NoiseMatchesPlainDrawsOnPictures) {
    // The largest amount sends draws and half the amount past the range of an int.
    for (std::uint32_t amount : {1u, 10u, 11u, 300u, 0xFFFFFFFFu}) {
        // With amount 1 every offset is 0, so the picture stays the same and only the state check
        // below can notice a wrong number of draws.
        Bitmap fast = testpictures::LcdPicture(61, 23, amount);
        Bitmap slow = fast;
        const std::uint32_t start = RandomState;
        NoiseEffect(fast, amount);
        const std::uint32_t end = RandomState;
        // Rewound so that the plain loop sees the same numbers; without this it would carry on
        // where the effect stopped.
        RandomState = start;
        for (int y = 0; y < slow.Height(); ++y)
            for (int x = 0; x < slow.Width(); ++x) {
                std::int64_t offsets[3];
                // Three separate draws in blue, green, red order, the sequence the effect must
                // reproduce with its one-step jumps.
                for (std::int64_t& o : offsets) o = std::int64_t(RandomBelow(amount)) - std::int64_t(amount >> 1);
                for (int c = 0; c < 3; ++c) slow.Row(y)[3 * x + c] = ClampByte(slow.Row(y)[3 * x + c] + offsets[c]);
            }
        // Equal pictures alone would not show a wrong state left behind for the next caller.
        EXPECT_EQ(RandomState, end);
        EXPECT_EQ(fast, slow) << "amount " << amount;
    }
}
