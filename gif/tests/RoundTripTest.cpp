// Everything we write must decode with giflib to exactly what we put in.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "gif/GIFImage.h"
#include "testsupport/GiflibDecoder.h"

using namespace gif;

namespace {

// Source of all random choices in these tests. The draws share one generator, so adding, removing
// or reordering a draw changes every image built after it.
class RandomImages {
public:
    explicit RandomImages(unsigned seed) : random_(seed) {}

    // Both ends are included, so callers pass count - 1 for the highest index.
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(int percent) { return Between(1, 100) <= percent; }

    void FillTable(TGIFColorMap& table, int count) {
        for (int i = 0; i < count; ++i)
            table.AppendColor(gfx::MakeColor(std::uint8_t(Between(0, 255)), std::uint8_t(Between(0, 255)),
                                             std::uint8_t(Between(0, 255))));
    }

    // Gives a count that needs exactly `bits` bits: 3 bits give 5 to 8 colours. One bit is a case
    // of its own because the formula would give only 2 and leave out the table with a single
    // colour.
    int ColorCountFor(int bits) { return bits == 1 ? Between(1, 2) : Between((1 << (bits - 1)) + 1, 1 << bits); }

    // Long runs, noise, or both mixed, all below `colors`.
    void FillPixels(std::span<std::uint8_t> pixels, int colors) {
        const int style = Between(0, 2);
        std::size_t i = 0;
        while (i < pixels.size()) {
            const bool run = style == 0 || (style == 2 && Chance(50));
            // Cut to the pixels that are left, so the last stretch ends at the end of the span.
            // The length is at least 1, so the loop always moves on.
            const std::size_t length = std::min<std::size_t>(pixels.size() - i, std::size_t(Between(1, run ? 2000 : 300)));
            const auto value = std::uint8_t(Between(0, colors - 1));
            for (std::size_t k = 0; k < length; ++k, ++i) pixels[i] = run ? value : std::uint8_t(Between(0, colors - 1));
        }
    }

    // About one side in five is large, so most frames stay quick to check while some reach up to
    // 300 x 300.
    int Dimension() { return Chance(20) ? Between(150, 300) : Between(1, 60); }

private:
    std::mt19937 random_;
};

// The file holds 2^bits entries whatever the table's own count. With 5 colours and 3 bits, entries
// 5 to 7 must come back as a default Rgb. A failed ASSERT leaves only this function, and the
// caller carries on.
void ExpectSameTable(const std::vector<gfx::Rgb>& decoded, const TGIFColorMap& table, int bits, const std::string& what) {
    ASSERT_EQ(decoded.size(), std::size_t(1) << bits) << what;
    for (int i = 0; i < int(decoded.size()); ++i) {
        const gfx::Rgb expected = i < table.Count() ? table.Entries()[std::size_t(i)] : gfx::Rgb{};
        ASSERT_EQ(decoded[std::size_t(i)], expected) << what << " entry " << i;
    }
}

std::vector<std::uint8_t> Serialized(const TGIFExtension& extension) {
    std::ostringstream out;
    extension.SaveToStream(out);
    const std::string s = out.str();
    return {s.begin(), s.end()};
}

// The extension as giflib reports it, put back into its file form.
std::vector<std::uint8_t> FileForm(const test::DecodedExtension& decoded) {
    // 0x21 introduces an extension, and its label follows. Serialized yields the same two bytes,
    // so both forms can be compared whole.
    std::vector<std::uint8_t> bytes{0x21, std::uint8_t(decoded.label)};
    for (const auto& block : decoded.blocks) {
        // A sub-block holds at most 255 bytes, so its size fits the single length byte.
        bytes.push_back(std::uint8_t(block.size()));
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    // A block of length zero ends the chain.
    bytes.push_back(0);
    return bytes;
}

void CheckRoundTrip(TGIFImage& image, const std::string& what) {
    std::ostringstream out;
    image.SaveToStream(out);
    const test::DecodedGif decoded = test::DecodeWithGiflib(out.str());

    EXPECT_EQ(decoded.version, image.NeededVersion() == 1 ? "GIF87a" : "GIF89a") << what;
    EXPECT_EQ(decoded.width, image.Width()) << what;
    EXPECT_EQ(decoded.height, image.Height()) << what;
    // The size is checked against the image's bits and not the table's own, since a larger local
    // table makes the written global table grow as well.
    if (image.GlobalColorMap().Count() > 0)
        ExpectSameTable(decoded.globalColors, image.GlobalColorMap(), image.ImageBits(), what + " global table");
    else
        EXPECT_TRUE(decoded.globalColors.empty()) << what;

    // Index into the decoded frames. It falls behind `i` when the image has an empty frame,
    // because such a frame has no picture in the file.
    std::size_t next = 0;
    std::vector<test::DecodedExtension> pending;
    for (int i = 0; i < image.Images().Count(); ++i) {
        const TGIFSubImage& frame = image.Images()[i];
        const std::string where = what + " frame " + std::to_string(i);
        if (frame.IsEmpty()) continue;  // its extensions go with the next frame's
        ASSERT_LT(next, decoded.frames.size()) << where;
        const test::DecodedFrame& got = decoded.frames[next++];
        EXPECT_EQ(got.left, frame.Left()) << where;
        EXPECT_EQ(got.top, frame.Top()) << where;
        ASSERT_EQ(got.width, frame.Width()) << where;
        ASSERT_EQ(got.height, frame.Height()) << where;
        // A frame with its own table is written without interlacing even when the flag is set, so
        // only frames that use the global table may come back interlaced.
        EXPECT_EQ(got.interlaced, frame.ColorMap().Count() == 0 && frame.Interlaced()) << where;
        if (frame.ColorMap().Count() > 0)
            ExpectSameTable(got.localColors, frame.ColorMap(), frame.FrameBits(), where + " local table");
        else
            EXPECT_TRUE(got.localColors.empty()) << where;
        // Given both ends of both ranges, std::equal also fails when the lengths differ.
        ASSERT_TRUE(std::equal(got.pixels.begin(), got.pixels.end(), frame.Data().begin(), frame.Data().end()))
            << where << " pixels differ";

        // Holds as long as no empty frame with extensions comes before this one, as those would be
        // counted here too. The images built in these tests have no empty frames.
        ASSERT_EQ(got.extensions.size(), std::size_t(frame.Extensions().Count())) << where;
        for (int e = 0; e < frame.Extensions().Count(); ++e)
            EXPECT_EQ(FileForm(got.extensions[std::size_t(e)]), Serialized(frame.Extensions()[e])) << where << " extension " << e;
    }
    // Catches extra frames in the file, which the loop above would not notice.
    EXPECT_EQ(next, decoded.frames.size()) << what;
}

void BuildRandomImage(TGIFImage& image, RandomImages& random, int bits) {
    const bool global = random.Chance(75);
    if (global) random.FillTable(image.GlobalColorMap(), random.ColorCountFor(bits));
    const int frames = random.Between(1, 3);
    for (int f = 0; f < frames; ++f) {
        auto frame = std::make_unique<TGIFSubImage>(image);
        frame->SetFrameBounds(random.Between(0, 20), random.Between(0, 20), random.Dimension(), random.Dimension());
        // Without a global table every frame gets a local one, so the pixels always have a table
        // to point into.
        const bool local = !global || random.Chance(40);
        int colors = 0;
        if (local) {
            // Half of the local tables take a depth of their own, so they can be smaller or larger
            // than the global table.
            colors = random.ColorCountFor(random.Chance(50) ? bits : random.Between(1, 8));
            random.FillTable(frame->ColorMap(), colors);
        } else {
            // The image's bits can exceed those of the global table once an earlier frame has a
            // larger local table, hence the smaller of the two. The limit is a power of two, so
            // pixels may also use padding entries: 5 colours allow indexes up to 7.
            colors = 1 << image.ImageBits();
            // Pixels must stay inside the global table the descriptor declares.
            colors = std::min(colors, 1 << image.GlobalColorMap().Bits());
        }
        if (random.Chance(40)) frame->SetInterlaced(true);
        // Comes after SetFrameBounds, which settles how many pixels Data() has.
        random.FillPixels(frame->Data(), colors);
        // Only the first frame can carry the loop block, and it is added before the graphic
        // control. CheckRoundTrip compares extensions by position, so their order has to survive.
        if (f == 0 && random.Chance(50)) frame->AddExtension<TGIFAppExtNSLoop>().LoopCount = std::uint16_t(random.Between(0, 3));
        if (random.Chance(60)) {
            auto& control = frame->AddExtension<TGIFGraphicControlExtension>();
            control.SetDelay(std::uint16_t(random.Between(0, 500)));
            control.SetDisposal(Disposal(random.Between(0, 3)));
            if (random.Chance(50)) {
                control.SetTransparent(true);
                control.SetTransparentIndex(random.Between(0, colors - 1));
            }
        }
        // Up to 600 characters take up to three sub-blocks, of 255, 255 and 90 bytes.
        if (random.Chance(20)) frame->AddExtension<TGIFCommentExtension>().Lines = {std::string(std::size_t(random.Between(1, 600)), 'c')};
        image.AddFrame(std::move(frame));
    }
}

// The parameter is the pixel coding, so each test below runs once for each coder.
class RoundTrip : public ::testing::TestWithParam<PixelCoding> {};

}  // namespace

TEST_P(RoundTrip, GiflibReadsBackEveryPixelTableAndExtension) {
    // One generator serves all 160 images of a coder, so a failing image can only be rebuilt by
    // running the rounds before it.
    RandomImages random(GetParam() == PixelCoding::LzwCoding ? 1234 : 4321);
    for (int round = 0; round < 20; ++round) {
        for (int bits = 1; bits <= 8; ++bits) {
            TGIFImage image;
            image.PixelCoding = GetParam();
            BuildRandomImage(image, random, bits);
            CheckRoundTrip(image, "round " + std::to_string(round) + ", " + std::to_string(bits) + " bits");
            // A failed ASSERT in CheckRoundTrip ends only that function. This check stops the test
            // at the first broken image.
            if (HasFatalFailure()) return;
        }
    }
}

// LZW codes have at most 12 bits, so a table ends at 4096 codes. The 90000 pixels of noise in
// style 0 need far more codes than that at 8 bits.
TEST_P(RoundTrip, LargeFramesPassSeveralTableResets) {
    RandomImages random(99);
    for (int bits : {1, 2, 4, 6, 8}) {
        for (int style = 0; style < 3; ++style) {
            TGIFImage image;
            image.PixelCoding = GetParam();
            // The table is filled completely, so every index of `bits` bits is a real colour.
            random.FillTable(image.GlobalColorMap(), 1 << bits);
            auto frame = std::make_unique<TGIFSubImage>(image);
            frame->SetFrameBounds(0, 0, 300, 300);
            frame->SetInterlaced(style == 1);
            std::span<std::uint8_t> pixels = frame->Data();
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                const int x = int(i % 300), y = int(i / 300);
                switch (style) {
                    case 0: pixels[i] = std::uint8_t(random.Between(0, (1 << bits) - 1)); break;
                    // The mask keeps the pattern inside the table: with 2 bits, x = 14 and y = 9
                    // give 2 ^ 3 = 1.
                    case 1: pixels[i] = std::uint8_t(((x / 7) ^ (y / 3)) & ((1 << bits) - 1)); break;
                    // Bands of 5000 equal pixels, which end in the middle of a row because 5000 is
                    // no multiple of 300. Pixel 12000 lies in band 2.
                    default: pixels[i] = std::uint8_t((i / 5000) % (1u << bits)); break;
                }
            }
            image.AddFrame(std::move(frame));
            CheckRoundTrip(image, std::to_string(bits) + " bits, style " + std::to_string(style));
        }
    }
}

// No pixel is set, so the decoded picture is compared with what Data() holds after SetFrameBounds.
// Both decoded tables must be empty.
TEST_P(RoundTrip, FramesWithoutAnyTableUseColourZero) {
    TGIFImage image;
    image.PixelCoding = GetParam();
    auto frame = std::make_unique<TGIFSubImage>(image);
    frame->SetFrameBounds(0, 0, 7, 3);
    image.AddFrame(std::move(frame));
    CheckRoundTrip(image, "no tables");
}

// The names become the endings of the test names, so each coder needs a different one.
INSTANTIATE_TEST_SUITE_P(Coders, RoundTrip, ::testing::Values(PixelCoding::LzwCoding, PixelCoding::RunLengthCoding),
                         [](const auto& info) { return info.param == PixelCoding::LzwCoding ? "Lzw" : "RunLength"; });
