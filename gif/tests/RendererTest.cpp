// The renderer shows what giflib and a plain compositor see in the written file.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "gif/GIFImage.h"
#include "gif/Renderer.h"
#include "testsupport/GiflibDecoder.h"
#include "testsupport/PlainCompositor.h"

using namespace gif;
using gfx::MakeColor;

namespace {

// Goes to both the compositor and the renderer; with two different backdrops, uncovered pixels
// would never match.
constexpr gfx::Color kBackdrop = MakeColor(10, 200, 30);

std::string Written(const TGIFImage& image) {
    std::ostringstream out;
    image.SaveToStream(out);
    return out.str();
}

// Frames anywhere on a 13 x 9 screen, with local or global tables, every disposal
// method and transparency on about half of them.
void FillRandomAnimation(TGIFImage& image, std::mt19937& random, int frames) {
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int i = 0; i < 5; ++i) image.GlobalColorMap().AppendColor(random() & 0xFFFFFF);
    for (int f = 0; f < frames; ++f) {
        auto frame = std::make_unique<TGIFSubImage>(image);
        // Frame 0 covers the whole screen and later ones stay inside it: a frame at left 10 gets a
        // width of 1 to 3, so its right edge is at most 13.
        const int left = f == 0 ? 0 : between(0, 10), top = f == 0 ? 0 : between(0, 6);
        frame->SetFrameBounds(left, top, f == 0 ? 13 : between(1, 13 - left), f == 0 ? 9 : between(1, 9 - top));
        const bool local = between(0, 1) == 1;
        if (local)
            for (int c = between(1, 7); c > 0; --c) frame->ColorMap().AppendColor(random() & 0xFFFFFF);
        // Read after the local colours are added, because this count bounds both the pixels and
        // the transparent index: at most 5 global or 7 local colours.
        const int colors = frame->ActiveTable().Count();
        for (std::uint8_t& p : frame->Data()) p = std::uint8_t(between(0, colors - 1));
        auto& control = frame->AddExtension<TGIFGraphicControlExtension>();
        control.SetDelay(std::uint16_t(between(0, 50)));
        control.SetDisposal(Disposal(between(0, 3)));
        if (between(0, 1) == 1) {
            control.SetTransparent(true);
            // The index lies inside the table, but no pixel has to use it.
            control.SetTransparentIndex(between(0, colors - 1));
        }
        image.AddFrame(std::move(frame));
    }
}

TEST(Renderer, ShowsEveryFrameAsGiflibDecodesTheFile) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        // Each round has its own generator, so the seed in a failure message is enough to rebuild
        // that animation without running the earlier ones.
        std::mt19937 random(seed);
        TGIFImage image;
        FillRandomAnimation(image, random, 6);
        const auto expected = test::Composite(test::DecodeWithGiflib(Written(image)), gfx::Rgb::FromColor(kBackdrop));

        TGIFRenderer renderer(image, kBackdrop);
        ASSERT_EQ(renderer.FrameCount(), int(expected.size()));
        for (int i = 0; i < renderer.FrameCount(); ++i) {
            // The renderer starts before the first frame, so the first call shows frame 0.
            renderer.Next();
            ASSERT_EQ(renderer.CurrentFrame(), i);
            // Compares to a bool, so a failure prints the seed and frame and not two whole pixel
            // lists.
            ASSERT_TRUE(test::PixelsOf(renderer.Picture()) == expected[std::size_t(i)].pixels)
                << "seed " << seed << " frame " << i;
            EXPECT_EQ(TGIFRenderer::DelayOf(image.Images()[i]), expected[std::size_t(i)].delay);
        }
    }
}

// The fifth call of Next wraps from frame 3 to frame 0. Pixels left over from the first round
// would show up as a difference there.
TEST(Renderer, StartsAgainOnACleanScreenAfterTheLastFrame) {
    std::mt19937 random(7);
    TGIFImage image;
    FillRandomAnimation(image, random, 4);
    TGIFRenderer renderer(image, kBackdrop);
    std::vector<std::vector<gfx::Rgb>> firstRound;
    for (int i = 0; i < 4; ++i) firstRound.push_back(test::PixelsOf(renderer.Next()));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(test::PixelsOf(renderer.Next()) == firstRound[std::size_t(i)]) << i;
        EXPECT_EQ(renderer.CurrentFrame(), i);
    }
    // Frame 3 is current here, so this seek goes backwards. Frame 2 must still look as it does
    // when frames 0 and 1 are drawn before it.
    EXPECT_TRUE(test::PixelsOf(renderer.Seek(2)) == firstRound[2]);
    EXPECT_EQ(renderer.CurrentFrame(), 2);
}

TEST(Renderer, ShowsShortDelaysForATenthOfASecond) {
    const struct {
        int delay;
        // Delays count hundredths of a second: 2 gives 20 ms and 3000 gives 30000 ms. Only 0 and 1
        // are raised, to 100 ms, so 2 marks the lower edge of the unchanged values.
        int milliseconds;
    } cases[] = {{0, 100}, {1, 100}, {2, 20}, {10, 100}, {3000, 30000}};
    for (const auto& c : cases) {
        TGIFImage image;
        image.GlobalColorMap().AppendColor(gfx::kWhite);
        auto frame = std::make_unique<TGIFSubImage>(image);
        frame->SetFrameBounds(0, 0, 1, 1);
        frame->AddExtension<TGIFGraphicControlExtension>().SetDelay(std::uint16_t(c.delay));
        image.AddFrame(std::move(frame));
        TGIFRenderer renderer(image, kBackdrop);
        // No frame is current before the first Next, so there is no time to show it for.
        EXPECT_EQ(renderer.DisplayMilliseconds(), 0);
        renderer.Next();
        EXPECT_EQ(renderer.DisplayMilliseconds(), c.milliseconds) << c.delay;
    }
}

TEST(Renderer, AnImageWithoutFramesShowsTheBackdrop) {
    TGIFImage image;
    TGIFRenderer renderer(image, kBackdrop);
    EXPECT_EQ(renderer.FrameCount(), 0);
    // With nothing to show, Next returns an empty picture and the frame number stays at -1.
    EXPECT_TRUE(renderer.Next().Empty());
    EXPECT_EQ(renderer.CurrentFrame(), -1);
}

}  // namespace
