// Compacting a recording frame by frame as it is made gives the very file that
// compacting it as a whole gives, whichever way the recording goes.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "gif/FrameImport.h"
#include "gif/GIFImage.h"
#include "gif/RecordingCompactor.h"
#include "testsupport/LcdRecording.h"

using namespace gif;
using gfx::MakeColor;

namespace {

gfx::Color Grey(int level) { return MakeColor(std::uint8_t(level), std::uint8_t(level), std::uint8_t(level)); }

// The picture grabbed for frame i.
using Grabs = std::function<gfx::Bitmap(int)>;

Grabs LcdGrabs(int width, int height) {
    auto recording = std::make_shared<testpictures::LcdRecording>(width, height);
    return [recording](int) { return recording->Next(); };
}

// Frame i adds a block in a grey no frame showed before: the table grows past every
// power of two, and past 255 colours at frame 255.
Grabs NewGreyEveryFrame(int width, int height) {
    return [=](int i) {
        gfx::Bitmap picture(width, height);
        picture.Fill(Grey(0));
        for (int k = 1; k <= i; ++k) {
            const int x = (k * 7) % (width - 2), y = (k * 3) % (height - 2);
            picture.DrawRectangle(x, y, x + 2, y + 2, Grey(k), Grey(k));
        }
        return picture;
    };
}

// Still stretches (frames that show nothing new), screens that change everywhere, and
// a few dots now and then.
Grabs StillAndSwitching(int width, int height) {
    return [=](int i) {
        gfx::Bitmap picture(width, height);
        const int screen = i / 6;
        picture.Fill(screen % 2 ? Grey(200) : Grey(40));
        if (i % 6 >= 3) picture.DrawRectangle(i % width, 5, i % width + 3, 9, Grey(120), Grey(120));
        return picture;
    };
}

// A different size from frame `at` on.
Grabs ResizedAt(int at, int width, int height) {
    auto lcd = LcdGrabs(width, height);
    return [=](int i) {
        gfx::Bitmap picture = lcd(i);
        if (i < at) return picture;
        gfx::Bitmap larger(width + 8, height);
        larger.Fill(Grey(30));
        return larger;
    };
}

// An LCD whose frames, from frame `at` on, show a colour each that none before showed.
Grabs NewColorsFrom(int at, int width, int height) {
    auto lcd = LcdGrabs(width, height);
    return [=](int i) {
        gfx::Bitmap picture = lcd(i);
        if (i >= at) picture.DrawRectangle(2, 2, 12, 12, MakeColor(std::uint8_t(i * 40), 90, 200), MakeColor(200, std::uint8_t(i * 40), 90));
        return picture;
    };
}

// Colours spread over the whole screen that change in most places from frame to frame
// and gain new greys: large dithered frames whose codes fill the coder's table.
Grabs SpreadingColors(int width, int height, int lastFrame = -1) {
    return [=](int i) {
        gfx::Bitmap picture(width, height);
        // Or the same colours until the last frame brings many more.
        const int range = lastFrame < 0 ? 6 + 3 * i : i == lastFrame ? 250 : 40;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Noise over the top half that changes every frame, still below.
                const unsigned noise = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u) ^
                                       (unsigned(y < height / 2 ? i : 0) * 83492791u);
                const int level = std::min(255, int((lastFrame < 0 ? unsigned(x * 7 + y * 3) : noise % 9973u) %
                                                    unsigned(range)));
                picture.SetPixelColor(x, y, MakeColor(std::uint8_t(level), std::uint8_t(level / 2 + x % 3), 90));
            }
        return picture;
    };
}

// Indexed pictures whose table holds black twice: a block flips between the two
// entries (which shows nothing new), and a dot comes and goes now and then.
Grabs RepeatedColorEntries(int width, int height) {
    return [=](int i) {
        gfx::Bitmap picture(width, height, gfx::PixelFormat::Bits8);
        picture.SetColorTable({{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128}});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) picture.SetPixelIndex(x, y, 1);
        for (int y = 2; y < 6; ++y)
            for (int x = 2; x < 6; ++x) picture.SetPixelIndex(x, y, i % 2 ? 0 : 2);
        if (i % 3 == 0) picture.SetPixelIndex((i * 5) % width, height - 2, 3);
        return picture;
    };
}

struct Recording {
    std::string name;
    ReductionSettings reduction;
    std::function<Grabs()> grabs;
    int frames;
    std::vector<int> delaysMs;  // cycled; one for all when it holds one
    bool followedToTheEnd;
};

void PrintTo(const Recording& recording, std::ostream* out) { *out << recording.name; }

std::string FileOf(const TGIFImage& image) {
    std::ostringstream bytes(std::ios::binary);
    image.SaveToStream(bytes);
    return bytes.str();
}

class RecordingCompactorTest : public testing::TestWithParam<Recording> {};

TEST_P(RecordingCompactorTest, WritesTheFileThatCompactingTheWholeRecordingWrites) {
    const Recording& r = GetParam();
    TGIFImage whole(r.reduction), followed(r.reduction);
    TRecordingCompactor compactor(followed);
    const Grabs forWhole = r.grabs(), forFollowed = r.grabs();
    for (int i = 0; i < r.frames; ++i) {
        const int delay = r.delaysMs[std::size_t(i) % r.delaysMs.size()];
        gfx::Bitmap a = forWhole(i), b = forFollowed(i);
        AddCapturedFrame(whole, a, false, delay);
        AddCapturedFrame(followed, b, false, delay);
        compactor.FrameAdded();
    }
    EXPECT_EQ(compactor.Following(), r.followedToTheEnd);
    CompactRecording(whole);
    compactor.Finish();
    ASSERT_EQ(followed.Images().Count(), whole.Images().Count());
    EXPECT_TRUE(FileOf(followed) == FileOf(whole));
}

const ReductionSettings kGreysJjn{ReductionMethod::GrayShades, DitherKind::JarvisJudiceNinkeDiffusion, 8};
const ReductionSettings kGreys{ReductionMethod::GrayShades, DitherKind::NearestColor, 8};
const ReductionSettings kWebColors{ReductionMethod::WebColors, DitherKind::FloydSteinbergDiffusion, 8};
const ReductionSettings kOwnTables{ReductionMethod::OctreeColors, DitherKind::NearestColor, 8};

INSTANTIATE_TEST_SUITE_P(
    Recordings, RecordingCompactorTest,
    testing::Values(
        Recording{"LcdInGreysWithDiffusion", kGreysJjn, [] { return LcdGrabs(96, 64); }, 400, {100}, true},
        Recording{"LcdInGreys", kGreys, [] { return LcdGrabs(96, 64); }, 400, {20, 30, 70}, true},
        Recording{"LcdInWebColors", kWebColors, [] { return LcdGrabs(80, 48); }, 120, {50}, true},
        // Where a frame's transparent index would widen its codes, the table's order for
        // narrow codes counts it.
        Recording{"TransparencyWeighsInTheTableOrder", kWebColors, [] { return LcdGrabs(96, 64); }, 30, {50}, true},
        // The colour bits grow while frames are chosen: those frames are chosen again.
        Recording{"DitheredTableGrowsWhileFramesAreChosen", kGreysJjn, [] { return SpreadingColors(256, 160); }, 40,
                  {100}, true},
        Recording{"DitheredTableGrowsAtTheLastFrame", kGreysJjn, [] { return SpreadingColors(256, 160, 7); }, 8,
                  {100}, true},
        Recording{"TableGrowsPastEveryPowerOfTwo", kGreys, [] { return NewGreyEveryFrame(40, 30); }, 200, {40}, true},
        // Frames that show nothing new hand their time on, up to what one frame holds.
        Recording{"StillFramesAndWholeScreenChanges", kGreys, [] { return StillAndSwitching(48, 32); }, 60,
                  {100, 250000}, true},
        Recording{"EntriesThatRepeatAColour", kGreys, [] { return RepeatedColorEntries(24, 16); }, 30, {100}, true},
        // 256 colours leave no entry for transparency: nothing is masked.
        Recording{"AllColoursInUse", kGreys, [] { return NewGreyEveryFrame(40, 30); }, 270, {40}, false},
        Recording{"OwnTableForEveryFrame", kOwnTables, [] { return NewColorsFrom(10, 64, 40); }, 40, {100}, false},
        Recording{"SizeChangesMidway", kGreys, [] { return ResizedAt(30, 64, 40); }, 40, {100}, false},
        Recording{"OneFrame", kGreysJjn, [] { return LcdGrabs(64, 40); }, 1, {100}, true}),
    [](const testing::TestParamInfo<Recording>& info) { return info.param.name; });

TEST(RecordingCompactor, KeepsTheFramesSmallWhileRecording) {
    TGIFImage image(kGreysJjn);
    TRecordingCompactor compactor(image);
    testpictures::LcdRecording lcd(96, 64);
    std::size_t pixels = 0;
    for (int i = 0; i < 200; ++i) {
        gfx::Bitmap grab = lcd.Next();
        AddCapturedFrame(image, grab, false, 100);
        compactor.FrameAdded();
    }
    for (int i = 0; i < image.Images().Count(); ++i) pixels += image.Images()[i].DataSize();
    EXPECT_LT(pixels, std::size_t(200 * 96 * 64 / 4));
}

}  // namespace
