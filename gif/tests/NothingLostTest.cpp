// Compacting a recording must not change what it shows, nor for how long.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <sstream>

#include "effects/Effects.h"
#include "testsupport/TestPictures.h"
#include "gif/FrameImport.h"
#include "gif/GIFImage.h"
#include "gif/TwoRuns.h"
#include "gif/Renderer.h"
#include "testsupport/GiflibDecoder.h"
#include "testsupport/PlainCompositor.h"

using namespace gif;

namespace {

// The renderer and the plain compositor both start from this colour, so a pixel that no frame
// covers compares equal in the two timelines.
constexpr gfx::Color kBackdrop = gfx::MakeColor(250, 0, 250);

struct Recording {
    ReductionMethod reduction;
    DitherKind dithering;
    int width, height;
    int intervalMs;
    bool noise;
};

// An emulator screen over time: runs of identical grabs, small changes (a blinking
// cursor, a growing line, a few dots) and now and then a completely new screen.
class LcdSequence {
public:
    LcdSequence(int width, int height, unsigned seed)
        : random_(seed), width_(width), height_(height), screen_(testpictures::LcdPicture(width, height, seed)) {}

    // Of ten equally likely draws, one replaces the screen, three leave it alone and three (7 to
    // 9) scatter one to six dots. Changes pile up in screen_, because the next call draws on what
    // this one left.
    gfx::Bitmap Next() {
        switch (Between(0, 9)) {
            case 0: screen_ = testpictures::LcdPicture(width_, height_, unsigned(random_())); break;
            case 1:
            case 2:
            case 3: break;  // unchanged
            case 4:
            case 5: Block(Between(1, 5), Between(1, 7)); break;
            case 6: Block(Between(1, width_ / 2), 1); break;
            default:
                for (int i = Between(1, 6); i > 0; --i) Block(1, 1);
        }
        return screen_;
    }

private:
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // The corner lies on the screen, but the rectangle may reach past the right or bottom edge: on
    // a screen 24 pixels wide, x = 23 with w = 5 ends at 28, which DrawRectangle has to cut off.
    void Block(int w, int h) {
        const gfx::Color colors[] = {gfx::MakeColor(148, 166, 140), gfx::MakeColor(33, 41, 33),
                                     gfx::MakeColor(99, 112, 94)};
        const int x = Between(0, width_ - 1), y = Between(0, height_ - 1);
        const gfx::Color c = colors[Between(0, 2)];
        screen_.DrawRectangle(x, y, x + w, y + h, c, c);
    }

    // One generator drives both the choice of change and the seeds of new screens, so a seed
    // replays its whole recording. That holds for one standard library; uniform_int_distribution
    // may pick other numbers under another.
    std::mt19937 random_;
    int width_, height_;
    gfx::Bitmap screen_;
};

std::string Written(const TGIFImage& image) {
    std::ostringstream out;
    image.SaveToStream(out);
    return out.str();
}

// Next() has to be called once per frame and in step with Images()[i], whose delay belongs to that
// picture. Timeline merges equal neighbours, which makes recordings with different frame counts
// comparable.
std::vector<test::Shown> RenderedTimeline(const TGIFImage& image) {
    TGIFRenderer renderer(image, kBackdrop);
    std::vector<test::Shown> pictures;
    for (int i = 0; i < renderer.FrameCount(); ++i)
        pictures.push_back({test::PixelsOf(renderer.Next()), TGIFRenderer::DelayOf(image.Images()[i])});
    return test::Timeline(pictures);
}

// Goes through the bytes of the written file, giflib and the plain compositor, so the writer is
// tested too and the result does not rest on TGIFRenderer.
std::vector<test::Shown> DecodedTimeline(const TGIFImage& image) {
    return test::Timeline(test::Composite(test::DecodeWithGiflib(Written(image)), gfx::Rgb::FromColor(kBackdrop)));
}

int TotalDelay(const std::vector<test::Shown>& timeline) {
    return std::accumulate(timeline.begin(), timeline.end(), 0, [](int sum, const test::Shown& s) { return sum + s.delay; });
}

// The sizes are compared first, so that actual[i] exists in the loop. A failed ASSERT leaves only
// this helper and the calling test runs on, so the message has to name the run and the stage.
void ExpectSameTimeline(const std::vector<test::Shown>& expected, const std::vector<test::Shown>& actual,
                        const std::string& what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(expected[i].pixels == actual[i].pixels) << what << ": picture " << i;
        ASSERT_EQ(expected[i].delay, actual[i].delay) << what << ": picture " << i;
    }
}

TEST(NothingLost, CompactedRecordingsShowExactlyWhatWasCaptured) {
    const ReductionMethod reductions[] = {ReductionMethod::BlackWhite, ReductionMethod::GrayShades,
                                          ReductionMethod::OctreeColors};
    const DitherKind ditherings[] = {DitherKind::NearestColor, DitherKind::JarvisJudiceNinkeDiffusion,
                                     DitherKind::BurkesDiffusion};
    const int sizes[][2] = {{24, 16}, {48, 20}, {100, 72}};
    const int intervals[] = {100, 105, 115, 250, 1000};
    std::mt19937 random(2024);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };

    int removedFrames = 0, maskedFrames = 0;
    // The reduction method cycles with run, 30 recordings for each of the three; the other
    // settings come from the fixed seed, so a failing run can be repeated.
    for (int run = 0; run < 90; ++run) {
        const auto& size = sizes[pick(3)];
        // An octree palette per frame: at most 30 frames keep the union of palettes within one table.
        const Recording recording{reductions[run % 3], ditherings[pick(3)], size[0], size[1], intervals[pick(5)],
                                  pick(4) == 0};
        const int frames = 1 + pick(30);
        const std::string what = "run " + std::to_string(run) + ", reduction " +
                                 std::to_string(int(recording.reduction)) + ", dithering " +
                                 std::to_string(int(recording.dithering)) + ", " + std::to_string(frames) + " frames";

        TGIFImage image;
        image.Reduction = recording.reduction;
        // Three bits give at most 8 colours a frame, so 30 frames need at most 240 of the 256
        // entries a GIF table holds.
        image.PaletteBits = 3;
        image.Dithering = recording.dithering;
        LcdSequence sequence(recording.width, recording.height, unsigned(run + 1));
        for (int i = 0; i < frames; ++i) {
            gfx::Bitmap grab = sequence.Next();
            if (recording.noise) effects::NoiseEffect(grab, 12);
            AddCapturedFrame(image, grab, false, recording.intervalMs);
        }

        // CompactRecording changes the image in place, so the reference has to be taken before it.
        // Comparing the written file here as well tells a writer error from a compaction error.
        const auto captured = RenderedTimeline(image);
        ExpectSameTimeline(captured, DecodedTimeline(image), what + ", as captured");

        CompactRecording(image);

        const auto compacted = RenderedTimeline(image);
        ExpectSameTimeline(captured, compacted, what + ", compacted");
        ExpectSameTimeline(captured, DecodedTimeline(image), what + ", compacted file");
        EXPECT_EQ(TotalDelay(captured), TotalDelay(compacted)) << what;

        removedFrames += frames - image.Images().Count();
        // Transparent() counts as 0 or 1. The grabs were added with transparency off, so a
        // transparent frame here got its mask from compaction.
        for (int i = 0; i < image.Images().Count(); ++i) maskedFrames += image.Images()[i].Transparent();
    }
    // The recordings exercise removal and masking, not only full frames.
    EXPECT_GT(removedFrames, 100);
    EXPECT_GT(maskedFrames, 100);
}

// Past a few million pixels, compaction chooses transparent pixels, and the writer codes
// frames, in two runs on two threads.
TEST(NothingLost, ARecordingLongEnoughForTwoRunsLosesNothing) {
    for (const DitherKind dithering : {DitherKind::NearestColor, DitherKind::JarvisJudiceNinkeDiffusion}) {
        const std::string what = "dithering " + std::to_string(int(dithering));
        TGIFImage image;
        image.Reduction = ReductionMethod::GrayShades;
        image.Dithering = dithering;
        LcdSequence sequence(160, 140, 5);
        gfx::Bitmap picture = sequence.Next();
        // The picture is held for i = 30 to 49, 80 to 94, 130 to 149 and 180 to 199, which gives
        // compaction 75 repeated grabs to work on.
        for (int i = 0; i < 200; ++i) {
            // Still stretches, one across the middle, between changing ones.
            if (i % 50 < 30 || (i >= 95 && i < 110)) picture = sequence.Next();
            gfx::Bitmap grab = picture;
            AddCapturedFrame(image, grab, false, 100);
        }
        // 200 grabs of 160 x 140 make 4,480,000 pixels. These two checks guard the setup: with a
        // higher threshold, or a cut at the very end, the test would otherwise pass with a single
        // run.
        ASSERT_GT(std::size_t(image.Images().Count()) * 160 * 140, kPixelsWorthASecondThread) << what;
        ASSERT_LT(CutInTwoByPixels(image.Images(), kPixelsWorthASecondThread), image.Images().Count()) << what;
        const auto captured = RenderedTimeline(image);
        ExpectSameTimeline(captured, DecodedTimeline(image), what + ", written as captured");

        CompactRecording(image);

        ExpectSameTimeline(captured, RenderedTimeline(image), what + ", compacted");
        ExpectSameTimeline(captured, DecodedTimeline(image), what + ", compacted file");
        EXPECT_LT(image.Images().Count(), 200) << what;
    }
}

TEST(NothingLost, LongStillRunsKeepTheirWholeTime) {
    // Runs of identical grabs whose delays add up past the largest delay one frame holds.
    struct Case {
        int intervalMs;
        std::vector<int> runs;  // grabs of each picture, one new picture per run
        bool transparent;       // captured with the bottom-left colour transparent
        bool blank;             // one colour all over: even the first grab shows nothing
    };
    // GIF counts delays in hundredths of a second in 16 bits, up to 65535. 22 grabs of 30000 ms
    // make 66000, 656 of 1000 ms make 65600 and 2979 of 220 ms make 65538, each just too long for
    // one frame; 45 grabs of 30000 ms make 135000 and need three. The last case stays below the
    // limit and tests the blank picture alone.
    const Case cases[] = {
        {30000, {22}, false, false},          {30000, {1, 45, 3, 30}, false, false},
        {1000, {656}, false, false},          {220, {2979}, false, false},
        {30000, {23, 2}, true, false},        {30000, {22}, true, true},
        {30000, {2}, true, true},
    };
    for (const Case& c : cases) {
        std::string what = "interval " + std::to_string(c.intervalMs) + ", runs";
        for (int run : c.runs) what.append(" ").append(std::to_string(run));
        what += c.transparent ? ", transparent" : "";
        what += c.blank ? ", blank" : "";

        TGIFImage image;
        image.Reduction = ReductionMethod::GrayShades;
        image.PaletteBits = 3;
        for (std::size_t r = 0; r < c.runs.size(); ++r) {
            gfx::Bitmap picture = testpictures::LcdPicture(24, 16, unsigned(r + 7));
            if (c.blank) picture.Fill(gfx::MakeColor(148, 166, 140));
            for (int i = 0; i < c.runs[r]; ++i) {
                gfx::Bitmap grab = picture;
                AddCapturedFrame(image, grab, c.transparent, c.intervalMs);
            }
        }
        const auto captured = RenderedTimeline(image);

        CompactRecording(image);

        // Time may end up spread over several frames of the same picture, 66000 as 65535 and 465
        // for instance; Timeline adds those up again, so the split itself does not count as a
        // difference.
        ExpectSameTimeline(captured, RenderedTimeline(image), what + ", compacted");
        ExpectSameTimeline(captured, DecodedTimeline(image), what + ", compacted file");
    }
}

}  // namespace
