#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "gif/Encoders.h"
#include "gif/GIFException.h"
#include "testsupport/GiflibDecoder.h"
#include "testsupport/PlainLzw.h"

using namespace gif;

namespace {

std::string Encode(PixelCoding coding, int width, int height, bool interlaced, int bits, int colors,
                   const std::vector<std::uint8_t>& pixels) {
    std::ostringstream out;
    MakeEncoder(coding)->EncodeFrame(out, width, height, interlaced, bits, colors, pixels.data());
    return out.str();
}

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

// Splits image data into its sub-blocks, checking the framing on the way.
std::string Unblock(const std::string& data) {
    std::string codes;
    std::size_t pos = 1;
    while (true) {
        EXPECT_LT(pos, data.size()) << "missing terminator";
        if (pos >= data.size()) break;
        const std::size_t n = std::uint8_t(data[pos++]);
        if (n == 0) break;
        codes += data.substr(pos, n);
        pos += n;
    }
    EXPECT_EQ(pos, data.size()) << "bytes after the terminator";
    return codes;
}

struct Code {
    int value, width;
};

// Reads codes as a decoder sizes them: the width grows when the next table
// entry reaches 2^width, and returns to its start after a clear code.
std::vector<Code> ReadCodes(const std::string& data) {
    const int minimum = std::uint8_t(data[0]);
    const int clear = 1 << minimum, end = clear + 1;
    const std::string bytes = Unblock(data);
    std::vector<Code> codes;
    int width = minimum + 1, next = clear + 2;
    bool first = true;
    std::uint64_t bucket = 0;
    int count = 0;
    std::size_t pos = 0;
    while (true) {
        while (count < width && pos < bytes.size()) {
            bucket |= std::uint64_t(std::uint8_t(bytes[pos++])) << count;
            count += 8;
        }
        if (count < width) break;
        const int code = int(bucket & ((1u << width) - 1));
        bucket >>= width;
        count -= width;
        codes.push_back({code, width});
        if (code == end) break;
        if (code == clear) {
            width = minimum + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        if (!first && next < 4096) {
            ++next;
            if (next == (1 << width) && width < 12) ++width;
        }
        first = false;
    }
    return codes;
}

std::vector<std::uint8_t> Noise(std::size_t count, int colors, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(count);
    for (auto& p : pixels) p = std::uint8_t(random() % unsigned(colors));
    return pixels;
}

// Runs of 1 to maxRun pixels of `colors` values.
std::vector<std::uint8_t> Runs(std::size_t count, int colors, int maxRun, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels;
    while (pixels.size() < count)
        pixels.insert(pixels.end(), std::size_t(1 + random() % unsigned(maxRun)), std::uint8_t(random() % unsigned(colors)));
    pixels.resize(count);
    return pixels;
}

std::vector<std::uint8_t> InterlaceOrder(const std::vector<std::uint8_t>& pixels, int width, int height) {
    std::vector<std::uint8_t> ordered;
    for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < height; y += step)
            ordered.insert(ordered.end(), pixels.begin() + std::ptrdiff_t(y) * width,
                           pixels.begin() + std::ptrdiff_t(y + 1) * width);
    return ordered;
}

}  // namespace

// Long runs are taken in by the strings of the run at once; the codes must be those
// of a coder that looks every pixel up.
TEST(LzwCoder, CodesRunsAsAPlainCoderDoes) {
    struct Case {
        int width, height;
        bool interlaced;
        int bits, colors, maxRun;
    };
    const Case cases[] = {
        {300, 200, false, 3, 5, 60},     // LCD-like
        {64, 64, false, 1, 2, 5000},     // runs far longer than any string
        {50, 40, true, 2, 3, 120},       // runs across interlaced rows
        {400, 300, false, 8, 256, 3},    // short runs: the table fills and starts again
        {256, 256, false, 4, 16, 2000},  // long runs between resets
    };
    for (const Case& c : cases) {
        const auto pixels = Runs(std::size_t(c.width) * std::size_t(c.height), c.colors, c.maxRun, unsigned(c.width));
        const auto coded = ReadCodes(Encode(PixelCoding::LzwCoding, c.width, c.height, c.interlaced, c.bits, c.colors, pixels));
        std::vector<int> values;
        for (const Code& code : coded) values.push_back(code.value);
        const auto order = c.interlaced ? InterlaceOrder(pixels, c.width, c.height) : pixels;
        EXPECT_EQ(values, plain::PlainLzwCodes(order, c.bits)) << c.width << " x " << c.height;
    }
}

TEST(LzwCoder, SmallestFramesGiveTheKnownBytes) {
    EXPECT_EQ(Encode(PixelCoding::LzwCoding, 1, 1, false, 1, 2, {0}), Bytes({0x02, 0x02, 0x44, 0x01, 0x00}));
    EXPECT_EQ(Encode(PixelCoding::LzwCoding, 2, 1, false, 1, 2, {1, 1}), Bytes({0x02, 0x02, 0x4C, 0x0A, 0x00}));
}

TEST(LzwCoder, MinimumCodeSizeIsAtLeastTwo) {
    struct Case { int bits, minimum, firstWidth; };
    for (auto c : {Case{0, 2, 3}, Case{1, 2, 3}, Case{2, 2, 3}, Case{5, 5, 6}, Case{8, 8, 9}}) {
        const std::string data = Encode(PixelCoding::LzwCoding, 1, 1, false, c.bits, 1, {0});
        EXPECT_EQ(int(data[0]), c.minimum) << c.bits;
        const auto codes = ReadCodes(data);
        ASSERT_EQ(codes.size(), 3u);
        EXPECT_EQ(codes[0].value, 1 << c.minimum) << "starts with a clear code";
        EXPECT_EQ(codes[0].width, c.firstWidth);
        EXPECT_EQ(codes[2].value, (1 << c.minimum) + 1);
    }
}

TEST(LzwCoder, WidthGrowsToTwelveAndTheTableResetsAfterCode4094) {
    // Noise of 256 colours makes nearly every pixel pair a new string.
    const auto pixels = Noise(40000, 256, 7);
    const auto codes = ReadCodes(Encode(PixelCoding::LzwCoding, 200, 200, false, 8, 256, pixels));
    std::vector<std::size_t> clears;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i].value == 256) clears.push_back(i);
    ASSERT_GE(clears.size(), 3u);
    EXPECT_EQ(clears[0], 0u);
    // 3837 codes that each enter a string (258 to 4094), then the prefix of the first string left out.
    for (std::size_t k = 1; k < clears.size(); ++k) EXPECT_EQ(clears[k] - clears[k - 1], 3839u);
    for (std::size_t k = 0; k + 1 < clears.size(); ++k) {
        const std::size_t start = clears[k] + 1;
        EXPECT_EQ(codes[start + 254].width, 9) << "the code sent while the next free code is 512";
        EXPECT_EQ(codes[start + 255].width, 10);
        EXPECT_EQ(codes[start + 1790].width, 11);
        EXPECT_EQ(codes[start + 1791].width, 12);
        EXPECT_EQ(codes[start + 3837].width, 12);
        EXPECT_EQ(codes[clears[k + 1]].width, 12) << "the clear code itself";
        EXPECT_EQ(codes[clears[k + 1] + 1].width, 9);
        for (std::size_t i = start; i < clears[k + 1]; ++i) EXPECT_LT(codes[i].value, 4095);
    }
}

TEST(LzwCoder, ExactlyOneFullSubBlockIsFollowedByTheTerminator) {
    // Find a length of noise whose codes fill exactly 255 bytes.
    const auto pixels = Noise(400, 256, 3);
    bool found = false;
    for (int n = 150; n < 400 && !found; ++n) {
        const std::string data = Encode(PixelCoding::LzwCoding, n, 1, false, 8, 256, pixels);
        if (data.size() != 1 + 1 + 255 + 1) continue;
        found = true;
        EXPECT_EQ(std::uint8_t(data[1]), 0xFF);
        EXPECT_EQ(data.back(), 0);
    }
    EXPECT_TRUE(found);
}

TEST(Coders, APixelBeyondTheColourCountIsRefused) {
    for (PixelCoding coding : {PixelCoding::LzwCoding, PixelCoding::RunLengthCoding}) {
        std::vector<std::uint8_t> pixels = Noise(200, 4, 5);
        pixels.push_back(4);
        std::ostringstream out;
        try {
            MakeEncoder(coding)->EncodeFrame(out, int(pixels.size()), 1, false, 2, 4, pixels.data());
            FAIL() << "accepted a pixel equal to the colour count";
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Color not in color table");
        }
        // The bytes coded so far stay, as a finished sub-block, without the terminator.
        const std::string data = out.str();
        ASSERT_GE(data.size(), 3u);
        EXPECT_EQ(data[0], 2);
        EXPECT_EQ(std::size_t(std::uint8_t(data[1])), data.size() - 2);
    }
}

TEST(Coders, InterlacedFramesVisitEveryRowInPassOrder) {
    struct Case { int height; std::vector<int> rows; };
    const Case cases[] = {{1, {0}},       {2, {0, 1}},       {3, {0, 2, 1}},
                          {4, {0, 2, 1, 3}}, {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pixels(std::size_t(c.height) * 2);
        for (int y = 0; y < c.height; ++y) pixels[std::size_t(y) * 2] = pixels[std::size_t(y) * 2 + 1] = std::uint8_t(y * 16);
        // Every pixel pair is new, so each pixel goes out as its own code.
        const auto codes = ReadCodes(Encode(PixelCoding::LzwCoding, 2, c.height, true, 8, 256, pixels));
        std::vector<int> rows;
        for (const Code& code : codes)
            if (code.value < 256) rows.push_back(code.value / 16);
        std::vector<int> expected;
        for (int row : c.rows) expected.insert(expected.end(), {row, row});
        EXPECT_EQ(rows, expected) << "height " << c.height;
    }
}

TEST(Coders, EmptyFramesCodeOnlyTheEndCode) {
    for (PixelCoding coding : {PixelCoding::LzwCoding, PixelCoding::RunLengthCoding}) {
        EXPECT_EQ(Encode(coding, 0, 5, false, 1, 2, {}), Bytes({0x02, 0x01, 0x05, 0x00}));
    }
}

namespace {

// One frame's image data in a file of its own: a global table of `bits` bits, one image.
std::string FileAround(const std::string& data, int width, int height, bool interlaced, int bits) {
    const int tableBits = std::max(bits, 1);
    std::string file = "GIF89a";
    const auto word = [&](int v) { file += Bytes({v & 0xFF, v >> 8}); };
    word(width);
    word(height);
    file += Bytes({0x80 | (tableBits - 1), 0, 0});
    for (int i = 0; i < 3 << tableBits; ++i) file.push_back(char(i / 3));
    file.push_back(char(0x2C));
    word(0);
    word(0);
    word(width);
    word(height);
    file.push_back(char(interlaced ? 0x40 : 0));
    return file + data + Bytes({0x3B});
}

// How many codes a stream sends after each clear code (the end code not counted).
std::vector<std::size_t> CodesPerTable(const std::vector<Code>& codes, int clear) {
    std::vector<std::size_t> tables;
    for (const Code& code : codes) {
        if (code.value == clear)
            tables.push_back(0);
        else if (code.value != clear + 1)
            ++tables.back();
    }
    return tables;
}

std::size_t MostCodesAfterAClear(const std::vector<Code>& codes, int clear) {
    const auto tables = CodesPerTable(codes, clear);
    return tables.empty() ? 0 : *std::max_element(tables.begin(), tables.end());
}

// Some decoders count an entry for each code but the first after a clear code, from
// the clear code + 2, and give up past 8192: no table may serve more codes than this.
constexpr std::size_t MostCodesCountingDecodersRead(int clear) { return std::size_t(8191 - clear); }

}  // namespace

// Every choice of strings is read by giflib as the pixels that were coded: shorter
// strings than the longest, a full table kept on, on runs, on noise that fills the
// table several times, and on interlaced rows; and by decoders that count every code.
TEST(LzwParseCoder, GiflibReadsEveryChoiceAsThePixels) {
    struct Case {
        int width, height;
        bool interlaced;
        int bits, colors, maxRun;
    };
    const Case cases[] = {
        {96, 64, false, 3, 5, 40},       // LCD-like
        {300, 200, false, 2, 3, 6},      // short runs
        {400, 300, false, 8, 256, 1},    // noise: the table fills again and again
        {240, 160, false, 7, 100, 2},    // dither-like
        {50, 41, true, 3, 8, 9},         // interlaced rows
    };
    using Choices = TLzwParseEncoder::Choices;
    for (const Case& c : cases) {
        const auto pixels = Runs(std::size_t(c.width) * std::size_t(c.height), c.colors, c.maxRun, unsigned(c.height));
        for (const Choices choices : {Choices{.lookahead = true}, Choices{.clearWherePays = true},
                                      Choices{.lookahead = true, .clearWherePays = true}}) {
            LzwStringSlots table;
            std::ostringstream out;
            TLzwParseEncoder(table, choices).EncodeFrame(out, c.width, c.height, c.interlaced, c.bits, c.colors, pixels.data());
            const auto decoded = test::DecodeWithGiflib(FileAround(out.str(), c.width, c.height, c.interlaced, c.bits));
            ASSERT_EQ(decoded.frames.size(), 1u);
            EXPECT_EQ(decoded.frames[0].pixels, pixels)
                << c.width << " x " << c.height << " lookahead " << choices.lookahead << " clear where it pays " << choices.clearWherePays;
            EXPECT_LE(MostCodesAfterAClear(ReadCodes(out.str()), 1 << c.bits), MostCodesCountingDecodersRead(1 << c.bits));
        }
    }
}

namespace {

// Text-like pixels: words of a small vocabulary in random order, each a few strokes
// (runs of 3 to 8 pixels) as a screen's text is, not dithered.
std::vector<std::uint8_t> Words(std::size_t count, int colors, int vocabulary, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::vector<std::uint8_t>> words(std::size_t(vocabulary), std::vector<std::uint8_t>{});
    for (auto& word : words)
        for (unsigned strokes = 2 + random() % 4; strokes > 0; --strokes)
            word.insert(word.end(), 3 + random() % 6, std::uint8_t(random() % unsigned(colors)));
    std::vector<std::uint8_t> pixels;
    while (pixels.size() < count) {
        const auto& word = words[random() % unsigned(vocabulary)];
        pixels.insert(pixels.end(), word.begin(), word.end());
    }
    pixels.resize(count);
    return pixels;
}

// The same stretch of noise again and again: a full table holds all its strings.
std::vector<std::uint8_t> RepeatedNoise(std::size_t count, int colors, std::size_t stretch) {
    const auto noise = Noise(stretch, colors, 4);
    std::vector<std::uint8_t> pixels;
    while (pixels.size() < count) pixels.insert(pixels.end(), noise.begin(), noise.end());
    pixels.resize(count);
    return pixels;
}

}  // namespace

// The writer's coding is never longer than the plain coder's; shorter where looking
// ahead pays (text-like pixels) and where keeping the full table does (a stretch the
// table has learnt, repeated); giflib reads it as the pixels.
TEST(LzwParseCoder, ShortestCodingIsAtMostThePlainCoders) {
    struct Case {
        const char* name;
        int width, height, bits, colors;
        std::vector<std::uint8_t> pixels;
        bool shorter;
    };
    const Case cases[] = {
        {"runs", 96, 64, 2, 3, Runs(96 * 64, 3, 40, 3), false},
        {"noise", 300, 200, 8, 256, Noise(300 * 200, 256, 8), false},
        {"text-like", 96, 64, 2, 4, Words(96 * 64, 4, 60, 2), true},
        {"repeated noise", 200, 150, 7, 100, RepeatedNoise(200 * 150, 100, 3000), true},
    };
    TShortestLzwCoding shortest;
    for (const Case& c : cases) {
        std::ostringstream out;
        shortest.EncodeFrame(out, c.width, c.height, false, c.bits, c.colors, c.pixels.data());
        const std::string plain = Encode(PixelCoding::LzwCoding, c.width, c.height, false, c.bits, c.colors, c.pixels);
        if (c.shorter)
            EXPECT_LT(out.str().size(), plain.size()) << c.name;
        else
            EXPECT_LE(out.str().size(), plain.size()) << c.name;
        EXPECT_EQ(test::DecodeWithGiflib(FileAround(out.str(), c.width, c.height, false, c.bits)).frames.at(0).pixels, c.pixels)
            << c.name;
    }
}

// A full table goes on serving while it codes the pixels ahead in fewer bits than a
// table started anew: to the end of a stretch it has learnt, repeated, as far as
// decoders that count every code can follow; not into a different one.
TEST(LzwParseCoder, ClearsWhereAFullTableStopsPaying) {
    const int width = 300, height = 200, bits = 7, colors = 100;
    const std::size_t count = std::size_t(width) * height, mostCodes = MostCodesCountingDecodersRead(1 << bits);
    const auto learnt = RepeatedNoise(count, colors, 3000);
    auto changing = RepeatedNoise(count / 3, colors, 3000);
    const auto other = Noise(3000, colors, 11);
    while (changing.size() < count) changing.insert(changing.end(), other.begin(), other.end());
    changing.resize(count);
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& pixels;
        bool clearsAgain;
    };
    for (const Case& c : {Case{"one stretch", learnt, false}, Case{"two stretches", changing, true}}) {
        LzwStringSlots table;
        std::ostringstream out;
        TLzwParseEncoder(table, {.clearWherePays = true}).EncodeFrame(out, width, height, false, bits, colors, c.pixels.data());
        const auto tables = CodesPerTable(ReadCodes(out.str()), 1 << bits);
        ASSERT_GT(tables.size(), 1u) << c.name << ": more codes than one table may serve";
        EXPECT_LE(*std::max_element(tables.begin(), tables.end()), mostCodes) << c.name;
        const bool onlyWhereDecodersNeedIt =
            std::all_of(tables.begin(), tables.end() - 1, [&](std::size_t codes) { return codes == mostCodes; });
        if (c.clearsAgain)
            EXPECT_FALSE(onlyWhereDecodersNeedIt) << c.name;
        else
            EXPECT_TRUE(onlyWhereDecodersNeedIt) << c.name;
        EXPECT_LT(out.str().size(), Encode(PixelCoding::LzwCoding, width, height, false, bits, colors, c.pixels).size()) << c.name;
        EXPECT_EQ(test::DecodeWithGiflib(FileAround(out.str(), width, height, false, bits)).frames.at(0).pixels, c.pixels)
            << c.name;
    }
}

TEST(RunLengthCoder, IntegerRootAndRunCost) {
    for (std::int64_t x : std::initializer_list<std::int64_t>{0, 1, 2, 3, 4, 8, 9, 15, 16, 17, 99, 100, 1000000, 4294967295LL}) {
        const std::int64_t r = IntegerRoot(x);
        EXPECT_LE(r * r, x) << x;
        EXPECT_GT((r + 1) * (r + 1), x) << x;
    }
    // Runs 1, 2, 3... codes: 1 + 2 + 3 = 6 pixels take 3 codes, 7 take 4.
    EXPECT_EQ(RunCodeCost(6, 100), 3);
    EXPECT_EQ(RunCodeCost(7, 100), 4);
    EXPECT_EQ(RunCodeCost(1, 100), 1);
    EXPECT_EQ(RunCodeCost(10 * 11 / 2 * 3, 10), 30) << "three full tables";
}

TEST(HashTable, EveryStoredKeyIsFoundEvenWhenItsProbeCycleIsFull) {
    // Keys whose hash lies on the probe cycle of slot 1 (the powers of two):
    // more of them than the cycle has slots.
    std::vector<bool> onCycle(THashTable::kSize, false);
    for (std::uint32_t h = 1; !onCycle[h]; h = THashTable::NextProbe(h)) onCycle[h] = true;
    std::vector<std::uint32_t> keys;
    for (std::uint32_t key = 0; key < (1u << 20) - 1 && keys.size() < 4090; ++key)
        if (onCycle[THashTable::HashOf(key)]) keys.push_back(key);
    ASSERT_EQ(keys.size(), 4090u);

    THashTable table;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(table.FindCode(keys[i]), -1);
        table.StoreCode(keys[i], int(i & 0xFFF));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(table.FindCode(keys[i]), int(i & 0xFFF)) << i;
    // A missing key on the full cycle still ends its search.
    std::uint32_t missing = keys.back() + 1;
    while (!onCycle[THashTable::HashOf(missing)]) ++missing;
    EXPECT_EQ(table.FindCode(missing), -1);
    table.Clear();
    EXPECT_EQ(table.FindCode(keys[0]), -1);
}
