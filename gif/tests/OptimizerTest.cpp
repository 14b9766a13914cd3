// Unifying colour tables and compacting animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <sstream>

#include "gif/CodeSize.h"
#include "gif/GIFImage.h"
#include "gif/Renderer.h"
#include "testsupport/PlainCompositor.h"
#include "gif/tests/Warnings.h"

using namespace gif;
using gfx::Color;
using gfx::MakeColor;
using gfx::Rgb;

namespace {

constexpr Color kRed = MakeColor(255, 0, 0);
constexpr Color kGreen = MakeColor(0, 255, 0);
constexpr Color kBlue = MakeColor(0, 0, 255);
constexpr Color kBlack = gfx::kBlack;
constexpr Color kWhite = gfx::kWhite;

// The tests fill drafts by position, so the order of the fields matters: {0, 0, 4, 4, pixels, {},
// 10, -1, 2} has no local table, delay 10, no transparency and disposal 2.
struct FrameDraft {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<Color> colors;  // local table; empty: the global one
    int delay = -1;             // -1: no graphic control block
    int transparent = -1;
    int disposal = 0;
};

// Builds a frame from the draft and gives it to the image, which owns it from then on.
// SetFrameBounds comes first, because the copy writes into the pixels it sets up and does not
// check their number: a draft with more than width x height pixels would run past them. The
// returned reference is good only while the image keeps the frame.
TGIFSubImage& Add(TGIFImage& image, const FrameDraft& draft) {
    auto frame = std::make_unique<TGIFSubImage>(image);
    frame->SetFrameBounds(draft.left, draft.top, draft.width, draft.height);
    std::copy(draft.pixels.begin(), draft.pixels.end(), frame->Data().begin());
    for (Color c : draft.colors) frame->ColorMap().AppendColor(c);
    // A transparent index or a disposal needs the control block even without a delay; the -1 then
    // counts as 0.
    if (draft.delay >= 0 || draft.transparent >= 0 || draft.disposal != 0) {
        auto& control = frame->AddExtension<TGIFGraphicControlExtension>();
        control.SetDelay(std::uint16_t(std::max(draft.delay, 0)));
        control.SetDisposal(Disposal(draft.disposal));
        if (draft.transparent >= 0) {
            control.SetTransparent(true);
            control.SetTransparentIndex(draft.transparent);
        }
    }
    TGIFSubImage& added = *frame;
    image.AddFrame(std::move(frame));
    return added;
}

std::vector<Color> GlobalColors(const TGIFImage& image) {
    std::vector<Color> colors;
    for (const Rgb& c : image.GlobalColorMap().Entries()) colors.push_back(c.ToColor());
    return colors;
}

std::vector<std::uint8_t> PixelsOf(const TGIFSubImage& frame) { return {frame.Data().begin(), frame.Data().end()}; }

// Looks the index up in the table the frame is drawn with, so that tests can compare colours where
// the order of the entries is not settled. The index must lie within the table.
Color ShownColor(const TGIFSubImage& frame, int index) { return frame.ActiveTable().Entries()[std::size_t(index)].ToColor(); }

// Every picture the image shows, with its delay, consecutive equal pictures merged.
std::vector<test::Shown> Seen(const TGIFImage& image) {
    // None of the drafts contains this backdrop colour, so an uncovered pixel cannot pass for a
    // painted one.
    TGIFRenderer renderer(image, MakeColor(1, 2, 3));
    std::vector<test::Shown> pictures;
    for (int i = 0; i < renderer.FrameCount(); ++i) {
        renderer.Next();
        pictures.push_back({test::PixelsOf(renderer.Picture()), TGIFRenderer::DelayOf(image.Images()[i])});
    }
    return test::Timeline(pictures);
}

// Only the count is an ASSERT, since the loop relies on it to index after; the EXPECTs go on, so
// one run lists every picture that differs.
void ExpectSameShow(const std::vector<test::Shown>& before, const std::vector<test::Shown>& after) {
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(before[i].pixels == after[i].pixels) << "picture " << i;
        EXPECT_EQ(before[i].delay, after[i].delay) << "picture " << i;
    }
}

constexpr CompactOptions kCaptureOptions = compact::TrimBorders | compact::MaskUnchanged;

// Unifying the tables is a separate step: tests that want one global table call UnifyColorTables
// first. The reduction method keeps its default here, so tests that need another call
// CompactFrames directly.
void Compact(TGIFImage& image, CompactOptions options = kCaptureOptions) {
    image.CompactFrames(options);
}

// UnifyColorTables

TEST(UnifyColorTables, OverlappingTablesMergeIntoOneTableSortedByUse) {
    TGIFImage image;
    Add(image, {0, 0, 3, 1, {1, 1, 0}, {kBlack, kWhite}});
    Add(image, {0, 0, 3, 1, {0, 1, 1}, {kWhite, kRed}});
    image.UnifyColorTables();

    // White is used three times over both frames, red twice and black once, which gives this
    // order. Frame 0 held {1, 1, 0} for white, white, black and so becomes {0, 0, 2}.
    EXPECT_EQ(GlobalColors(image), (std::vector<Color>{kWhite, kRed, kBlack}));
    EXPECT_TRUE(image.GlobalColorMap().Sorted());
    EXPECT_EQ(image.Images()[0].ColorMap().Count(), 0);
    EXPECT_EQ(image.Images()[1].ColorMap().Count(), 0);
    EXPECT_EQ(PixelsOf(image.Images()[0]), (std::vector<std::uint8_t>{0, 0, 2}));
    EXPECT_EQ(PixelsOf(image.Images()[1]), (std::vector<std::uint8_t>{0, 1, 1}));
}

TEST(UnifyColorTables, ColoursNoPixelUsesAreDropped) {
    TGIFImage image;
    image.GlobalColorMap().AppendColor(kBlue);  // used by no frame
    Add(image, {0, 0, 2, 2, {2, 0, 2, 2}, {kBlack, kWhite, kGreen}});
    image.UnifyColorTables();
    EXPECT_EQ(GlobalColors(image), (std::vector<Color>{kGreen, kBlack}));
    EXPECT_EQ(PixelsOf(image.Images()[0]), (std::vector<std::uint8_t>{0, 1, 0, 0}));
}

TEST(UnifyColorTables, ColoursBeyondTheLimitGoToTheNearestSumAndTheMoreUsedOnATie) {
    // 256 kept colours with the even sums 0 to 510, every second one used more;
    // 44 rarely used blues with the odd sums 1 to 87 lie exactly between two of them.
    auto kept = [](int i) { return MakeColor(std::uint8_t(std::min(2 * i, 255)), std::uint8_t(std::max(0, 2 * i - 255)), 0); };
    // The uses decide which colours are kept: 10 or 15 beat the single use of each blue, so of the
    // 300 colours the 44 blues lose. An even i wins ties over its odd neighbours.
    auto uses = [](int i) { return i % 2 == 0 ? 15 : 10; };
    FrameDraft first{0, 0, 0, 1}, second{0, 0, 0, 1};
    // 300 colours do not fit one local table, so 200 go to the first frame and 56, joined later by
    // the 44 blues, to the second. The index is taken before the colour is appended and is
    // therefore its position.
    for (int i = 0; i < 256; ++i) {
        FrameDraft& draft = i < 200 ? first : second;
        const auto index = std::uint8_t(draft.colors.size());
        draft.colors.push_back(kept(i));
        draft.pixels.insert(draft.pixels.end(), std::size_t(uses(i)), index);
    }
    for (int sum = 1; sum <= 87; sum += 2) {
        second.pixels.push_back(std::uint8_t(second.colors.size()));
        second.colors.push_back(MakeColor(0, 0, std::uint8_t(sum)));
    }
    first.width = int(first.pixels.size());
    second.width = int(second.pixels.size());
    TGIFImage image;
    Add(image, first);
    TGIFSubImage& frame = Add(image, second);
    image.UnifyColorTables();

    ASSERT_EQ(image.GlobalColorMap().Count(), 256);
    // The blues are the last 44 pixels of the row. Sum 3 lies between kept(1) with sum 2 and
    // kept(2) with sum 4: below is 1, an odd one with 10 uses, so kept(2) with 15 wins. For sum 1,
    // kept(0) wins over kept(1).
    for (int sum = 1, at = int(frame.Width()) - 44; sum <= 87; sum += 2, ++at) {
        const int below = (sum - 1) / 2;
        const int winner = below % 2 == 0 ? below : below + 1;
        EXPECT_EQ(ShownColor(frame, frame.Data()[std::size_t(at)]), kept(winner)) << "sum " << sum;
    }
    // The kept colours show as before.
    for (int x = 0; x < frame.Width() - 44; ++x)
        EXPECT_EQ(ShownColor(frame, frame.Data()[std::size_t(x)]), second.colors[second.pixels[std::size_t(x)]]);
}

TEST(UnifyColorTables, UsedTransparencyGetsABlackEntryAfterAtMost255Colours) {
    // Frame 0: 255 greys and a transparent entry in use; frame 1 adds red: one too many.
    FrameDraft greys{0, 0, 256, 2};
    for (int i = 0; i < 256; ++i) greys.colors.push_back(MakeColor(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)));
    for (int i = 0; i < 512; ++i) greys.pixels.push_back(std::uint8_t(i % 256));
    greys.pixels[0] = 10;  // grey 10 most used, grey 0 once
    greys.delay = 5;
    // Greys 0 to 254 count as colours; entry 255 is only the transparent index, so its white does
    // not count.
    greys.transparent = 255;
    TGIFImage image;
    TGIFSubImage& grey = Add(image, greys);
    TGIFSubImage& red = Add(image, {0, 0, 2, 1, {0, 0}, {kRed}});
    image.UnifyColorTables();

    // Grey 0, with its single pixel, gives way: 254 greys and red make 255 colours, and the
    // transparent entry takes the last place, 255.
    ASSERT_EQ(image.GlobalColorMap().Count(), 256);
    EXPECT_EQ(GlobalColors(image).back(), kBlack);
    EXPECT_TRUE(grey.Transparent());
    EXPECT_EQ(grey.TransparentIndex(), 255);
    EXPECT_EQ(grey.Data()[255], 255);
    EXPECT_EQ(grey.Data()[511], 255);
    EXPECT_EQ(ShownColor(red, red.Data()[0]), kRed);
    EXPECT_EQ(ShownColor(grey, grey.Data()[10]), MakeColor(10, 10, 10));
    // Grey 0 lost its entry; the kept colour of the nearest sum is grey 1.
    EXPECT_EQ(ShownColor(grey, grey.Data()[256]), MakeColor(1, 1, 1));
}

TEST(UnifyColorTables, UnusedTransparencyIsSwitchedOffAndOutOfTablePixelsBecomeZero) {
    TGIFImage image;
    test::WarningLog warnings;
    warnings.Attach(image);
    TGIFSubImage& frame = Add(image, {0, 0, 3, 1, {0, 7, 1}, {kRed, kGreen, kBlue}, 10, 2});
    image.UnifyColorTables();

    EXPECT_FALSE(frame.Transparent());
    EXPECT_FALSE(frame.GraphicControlExtension()->Transparent());
    EXPECT_EQ(warnings.messages, (std::vector<std::string>{"Color not in color table"}));
    // The pixel with value 7 was set to 0 and counts as red, which makes two reds and one green.
    // Blue goes, because only the transparent index pointed at it.
    EXPECT_EQ(GlobalColors(image), (std::vector<Color>{kRed, kGreen}));
    EXPECT_EQ(PixelsOf(frame), (std::vector<std::uint8_t>{0, 0, 1}));
}

// CompactFrames

std::vector<std::uint8_t> Filled(int count, std::uint8_t value) { return std::vector<std::uint8_t>(std::size_t(count), value); }

TEST(CompactFrames, IdenticalFramesCollapseIntoTheFirstKeepingTheirTime) {
    TGIFImage image;
    for (int i = 0; i < 3; ++i) Add(image, {0, 0, 4, 4, Filled(16, 1), {kBlack, kWhite}, 20});
    const auto before = Seen(image);
    image.UnifyColorTables();
    Compact(image);

    // The first frame takes over the time of its two copies, 20 + 20 + 20 = 60, and needs no
    // transparency, having nothing beneath it to repeat.
    ASSERT_EQ(image.Images().Count(), 1);
    EXPECT_EQ(image.Images()[0].GraphicControlExtension()->Delay(), 60);
    EXPECT_FALSE(image.Images()[0].Transparent());
    ExpectSameShow(before, Seen(image));
}

TEST(CompactFrames, ADelayThatWouldPassSixteenBitsStaysOnItsOwnFrame) {
    TGIFImage image;
    Add(image, {0, 0, 2, 2, Filled(4, 0), {kBlack, kWhite}, 65530});
    Add(image, {0, 0, 2, 2, Filled(4, 0), {kBlack, kWhite}, 10});
    const auto before = Seen(image);
    image.UnifyColorTables();
    Compact(image);
    ASSERT_EQ(image.Images().Count(), 2);
    // 65530 + 10 is 65540, past the largest 16-bit value. The first frame is filled up to 65535
    // and the second keeps the remaining 5, so the sum stays the same.
    EXPECT_EQ(image.Images()[0].GraphicControlExtension()->Delay(), 65535);
    EXPECT_EQ(image.Images()[1].GraphicControlExtension()->Delay(), 5);
    // What stays of the second frame is one transparent pixel.
    EXPECT_EQ(image.Images()[1].BoundsRect(), (Rect{0, 0, 1, 1}));
    EXPECT_TRUE(image.Images()[1].Transparent());
    ExpectSameShow(before, Seen(image));
}

TEST(CompactFrames, AChangedAreaIsCutToItsRectangleWithUnchangedPixelsTransparent) {
    // 8 x 6 white screen; frame 2 changes the corners of the 3 x 2 area at (4, 3).
    const std::vector<std::uint8_t> still = Filled(48, 1);
    std::vector<std::uint8_t> changed = still;
    changed[3 * 8 + 4] = 0;
    changed[4 * 8 + 6] = 0;
    TGIFImage image;
    Add(image, {0, 0, 8, 6, still, {kBlack, kWhite}, 10});
    Add(image, {0, 0, 8, 6, still, {kBlack, kWhite}, 10});
    Add(image, {0, 0, 8, 6, changed, {kBlack, kWhite}, 10});
    const auto before = Seen(image);
    image.UnifyColorTables();
    Compact(image);

    ASSERT_EQ(image.Images().Count(), 2);
    const TGIFSubImage& cut = image.Images()[1];
    // Right and bottom are exclusive: x runs from 4 to 6 and y from 3 to 4, six pixels of which
    // the first and the last changed.
    EXPECT_EQ(cut.BoundsRect(), (Rect{4, 3, 7, 5}));
    ASSERT_TRUE(cut.Transparent());
    const auto t = std::uint8_t(cut.TransparentIndex());
    const auto entries = image.GlobalColorMap().Entries();
    // Unifying sorted the table by use, so the index of black has to be looked up.
    const auto black = std::uint8_t(std::find(entries.begin(), entries.end(), Rgb::FromColor(kBlack)) - entries.begin());
    ASSERT_NE(black, t);
    EXPECT_EQ(PixelsOf(cut), (std::vector<std::uint8_t>{black, t, t, t, t, black}));
    EXPECT_EQ(image.Images()[0].GraphicControlExtension()->Delay(), 20);
    ExpectSameShow(before, Seen(image));
}

// 256 (or 255) greys in use on every frame; the later frames differ in one pixel.
TGIFImage& GreyAnimation(TGIFImage& image, int greys) {
    FrameDraft draft{0, 0, 16, 16};
    for (int i = 0; i < 256; ++i) draft.colors.push_back(MakeColor(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)));
    // With 255 greys the last pixel wraps round to 0 and entry 255 stays unused; with 256 every
    // entry is used.
    for (int i = 0; i < 256; ++i) draft.pixels.push_back(std::uint8_t(i % greys));
    draft.delay = 10;
    Add(image, draft);
    // The draft is reused, so changes add up: frames 1 and 2 are alike with pixel (1, 1) cleared,
    // and frame 3 clears (2, 1) as well. Greys 17 and 18 stay in use because frame 0 still shows
    // them.
    draft.pixels[17] = 0;
    Add(image, draft);
    Add(image, draft);
    draft.pixels[18] = 0;
    Add(image, draft);
    return image;
}

TEST(CompactFrames, AFullTableLeavesEveryFrameComplete) {
    TGIFImage image;
    GreyAnimation(image, 256);
    const auto before = Seen(image);
    image.UnifyColorTables();
    // Every entry shows a grey, which leaves no index for transparent pixels. All four frames then
    // have to survive whole, even frame 2, which repeats frame 1.
    ASSERT_EQ(image.GlobalColorMap().Count(), 256);
    Compact(image);
    ASSERT_EQ(image.Images().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(image.Images()[i].Transparent());
        EXPECT_EQ(image.Images()[i].BoundsRect(), (Rect{0, 0, 16, 16}));
    }
    ExpectSameShow(before, Seen(image));
}

TEST(CompactFrames, With255ColoursOnlyTheLastFrameGetsTheLastEntry) {
    TGIFImage image;
    GreyAnimation(image, 255);
    const auto before = Seen(image);
    image.UnifyColorTables();
    // 255 colours leave one free entry. The last frame takes it and shrinks to its single new
    // pixel at (2, 1); frames 0 to 2 stay whole, the repeated one included.
    ASSERT_EQ(image.GlobalColorMap().Count(), 255);
    Compact(image);
    ASSERT_EQ(image.GlobalColorMap().Count(), 256);
    ASSERT_EQ(image.Images().Count(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(image.Images()[i].Transparent()) << i;
        EXPECT_EQ(image.Images()[i].BoundsRect(), (Rect{0, 0, 16, 16})) << i;
    }
    EXPECT_TRUE(image.Images()[3].Transparent());
    EXPECT_EQ(image.Images()[3].BoundsRect(), (Rect{2, 1, 3, 2}));
    ExpectSameShow(before, Seen(image));
}

// The handler keeps a pointer to this log, so the log must neither move nor be destroyed while the
// image can still report.
struct ProgressLog {
    std::vector<std::tuple<ProgressStage, int, std::string>> events;
    void Attach(TGIFImage& image) {
        image.OnProgress = [this](const Graphic&, ProgressStage stage, int percent, const std::string& message) {
            events.emplace_back(stage, percent, message);
        };
    }
};

TEST(CompactFrames, ReportsOptimizingFromStartToEndAndNothingWithoutFrames) {
    TGIFImage empty;
    ProgressLog silent;
    silent.Attach(empty);
    Compact(empty, 31);
    EXPECT_TRUE(silent.events.empty());

    TGIFImage image;
    for (int i = 0; i < 3; ++i) Add(image, {0, 0, 2, 2, Filled(4, std::uint8_t(i % 2)), {kBlack, kWhite}, 10});
    ProgressLog log;
    log.Attach(image);
    Compact(image, 31);
    ASSERT_GE(log.events.size(), 3u);
    EXPECT_EQ(log.events.front(), std::make_tuple(ProgressStage::Starting, 0, std::string("Optimizing...")));
    EXPECT_EQ(log.events.back(), std::make_tuple(ProgressStage::Ending, 100, std::string("Optimizing...")));
    int last = 0;
    // Between the first and the last event only Running may appear, with a percentage that never
    // falls. The size check above makes sure that at least one such event exists.
    for (std::size_t i = 1; i + 1 < log.events.size(); ++i) {
        const auto& [stage, percent, message] = log.events[i];
        EXPECT_EQ(stage, ProgressStage::Running);
        EXPECT_EQ(message, "Optimizing...");
        EXPECT_GE(percent, last);
        EXPECT_LE(percent, 100);
        last = percent;
    }
}

TEST(CompactFrames, RequantizingWithAFixedPaletteIsRefusedUnlessExtrasAreStripped) {
    struct Case {
        CompactOptions options;
        ReductionMethod reduction;
        bool refused;
    };
    // Only requantizing with a fixed palette and without StripExtras is refused; TrimBorders
    // beside it changes nothing, and neither half of the pair is refused alone.
    const Case cases[] = {
        {compact::RequantizeColors, ReductionMethod::FixedPalette, true},
        {compact::RequantizeColors | compact::TrimBorders, ReductionMethod::FixedPalette, true},
        {compact::RequantizeColors | compact::StripExtras, ReductionMethod::FixedPalette, false},
        {compact::RequantizeColors, ReductionMethod::OctreeColors, false},
        {compact::TrimBorders, ReductionMethod::FixedPalette, false},
    };
    for (const Case& c : cases) {
        TGIFImage image;
        Add(image, {0, 0, 2, 2, Filled(4, 0), {kBlack, kWhite}, 10});
        ProgressLog log;
        log.Attach(image);
        if (c.refused) {
            try {
                image.CompactFrames(c.options, c.reduction);
                ADD_FAILURE() << "options " << c.options << " not refused";
            } catch (const GIFException& e) {
                EXPECT_STREQ(e.what(), "Invalid reduction method");
            }
            // A refused call still closes the progress it reported, with 0 percent instead of 100.
            EXPECT_EQ(log.events.back(), std::make_tuple(ProgressStage::Ending, 0, std::string("Optimizing...")));
        } else {
            EXPECT_NO_THROW(image.CompactFrames(c.options, c.reduction)) << c.options;
        }
    }
}

TEST(CompactFrames, SortTablesOrdersByUseAndDropsUnusedEntries) {
    TGIFImage image;
    image.GlobalColorMap().AppendColor(kRed);
    image.GlobalColorMap().AppendColor(kGreen);
    image.GlobalColorMap().AppendColor(kBlue);
    TGIFSubImage& global = Add(image, {0, 0, 3, 1, {2, 2, 1}});
    TGIFSubImage& local = Add(image, {0, 0, 3, 1, {0, 1, 1}, {kBlack, kWhite, kRed}});
    Compact(image, compact::SortTables);

    // In the global table blue has two pixels and green one. The red entry there has none, since
    // the second frame draws from its own table, where black, white and red have one, two and no
    // pixels.
    EXPECT_EQ(GlobalColors(image), (std::vector<Color>{kBlue, kGreen}));
    EXPECT_TRUE(image.GlobalColorMap().Sorted());
    EXPECT_EQ(PixelsOf(global), (std::vector<std::uint8_t>{0, 0, 1}));
    EXPECT_EQ(local.ColorMap().Count(), 2);
    EXPECT_EQ(ShownColor(local, local.Data()[0]), kBlack);
    EXPECT_EQ(ShownColor(local, local.Data()[1]), kWhite);
    EXPECT_EQ(local.Data()[1], 0);
}

TEST(CompactFrames, SortingATableKeepsAFrameWithAnUnusedTransparentEntryOpaque) {
    // Entry 2 is transparent but unused: shortening the table must not make colour 0 vanish.
    TGIFImage image;
    TGIFSubImage& frame = Add(image, {0, 0, 3, 1, {1, 0, 1}, {kRed, kGreen, kBlue}, 10, 2});
    const auto before = Seen(image);
    Compact(image, compact::SortTables);
    EXPECT_EQ(frame.ColorMap().Count(), 2);
    // Green has two pixels and red one, so the table becomes green, red, and the old transparent
    // index 2 has no entry left to stand for.
    EXPECT_FALSE(frame.Transparent());
    ExpectSameShow(before, Seen(image));
}

TEST(CompactFrames, StripExtrasDropsWhatShowsNothing) {
    TGIFImage image;
    TGIFSubImage& first = Add(image, {0, 0, 2, 2, Filled(4, 0), {kBlack, kWhite}, 10});
    first.AddExtension<TGIFCommentExtension>().Lines = {"made here"};
    first.AddExtension<TGIFAppExtNSLoop>();
    TGIFSubImage& second = Add(image, {0, 0, 2, 2, Filled(4, 1), {kBlack, kWhite}, 0, 0});  // unused transparency
    second.AddExtension<TGIFAppExtNSLoop>();
    second.AddExtension<TGIFTextExtension>();
    second.AddExtension<TGIFUnknownAppExtension>().Identifier = MakeAppIdentifier("SOMEAPP1.0");
    auto empty = std::make_unique<TGIFSubImage>(image);
    image.AddFrame(std::move(empty));
    Compact(image, compact::StripExtras);

    ASSERT_EQ(image.Images().Count(), 2);
    ASSERT_EQ(first.Extensions().Count(), 2);  // the loop block of frame 0 and its timing stay
    EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(&first.Extensions()[1]), nullptr);
    // With delay 0 and without its unused transparency, the control block of this frame says
    // nothing, so it goes together with the loop, text and unknown blocks.
    EXPECT_EQ(second.Extensions().Count(), 0);
    EXPECT_FALSE(second.Transparent());
}

TEST(CompactFrames, RestoringIsOnlyDroppedWhenTheNextFrameCoversTheWholeArea) {
    struct Case {
        FrameDraft next;
        int disposalAfter;
    };
    const Case cases[] = {
        {{0, 0, 4, 4, Filled(16, 1), {}, 10}, 0},              // covers it all
        {{1, 1, 2, 2, Filled(4, 1), {}, 10}, 2},               // lies inside: the rest must still be restored
        {{0, 0, 4, 4, Filled(16, 1), {}, 10, -1, 3}, 2},       // goes back to the restored picture
    };
    for (const Case& c : cases) {
        TGIFImage image;
        image.GlobalColorMap().AppendColor(kBlack);
        image.GlobalColorMap().AppendColor(kWhite);
        // In GIF, disposal 2 clears the frame's area to the background and 3 returns to the
        // picture before the frame.
        Add(image, {0, 0, 4, 4, Filled(16, 0), {}, 10, -1, 2});
        Add(image, c.next);
        // This frame shows what is left once the one before it is disposed of. In the last case
        // that is the restored area; had frame 0 lost its disposal, its black pixels would come
        // back here.
        Add(image, {0, 0, 1, 1, {1}, {}, 10});
        const auto before = Seen(image);
        Compact(image, compact::StripExtras);
        EXPECT_EQ(int(image.Images()[0].GraphicControlExtension()->Disposal()), c.disposalAfter);
        ExpectSameShow(before, Seen(image));
    }
}

TEST(CompactFrames, AFrameOnlyBorrowsATransparentIndexItDoesNotShowAsAColour) {
    // Frame 0 is transparent through white (1); frame 1 shows white where it changed.
    TGIFImage image;
    image.GlobalColorMap().AppendColor(kBlack);
    image.GlobalColorMap().AppendColor(kWhite);
    image.GlobalColorMap().AppendColor(kRed);
    Add(image, {0, 0, 2, 2, {2, 1, 0, 0}, {}, 10, 1});
    Add(image, {0, 0, 2, 2, {2, 0, 1, 0}, {}, 10});
    const auto before = Seen(image);
    Compact(image, compact::MaskUnchanged);
    // Pixel 2 turns white on frame 1. Had that frame borrowed index 1 from frame 0 for its
    // unchanged pixels, this white would vanish with them.
    EXPECT_NE(image.Images()[1].TransparentIndex(), 1);
    ExpectSameShow(before, Seen(image));
}

TEST(CompactFrames, MaskedFramesShareTheIndexOfTheFirstFrameTransparentThroughTheGlobalTable) {
    struct Case {
        const char* name;
        int firstTransparent;  // frame 1's transparent index before compaction, or -1
    };
    // Without one, the last frame takes a new entry (3) and the others borrow it.
    for (const Case& c : {Case{"frame 1 transparent before", 3}, Case{"no frame transparent before", -1}}) {
        SCOPED_TRACE(c.name);
        TGIFImage image;
        for (Color color : {kBlack, kWhite, kRed}) image.GlobalColorMap().AppendColor(color);
        // The added green is the entry frame 1 is transparent through, so the table already has
        // four entries and the last one is index 3.
        if (c.firstTransparent >= 0) image.GlobalColorMap().AppendColor(kGreen);
        // Every frame keeps red (2) visible, so that no index narrower than 3 is worth taking.
        Add(image, {0, 0, 3, 2, {0, 0, 0, 0, 0, 0}, {}, 10});
        if (c.firstTransparent >= 0)
            Add(image, {0, 0, 3, 2, {3, 1, 2, 0, 0, 0}, {}, 10, c.firstTransparent});
        else
            Add(image, {0, 0, 3, 2, {0, 1, 2, 0, 0, 0}, {}, 10});
        Add(image, {0, 0, 3, 2, {0, 1, 2, 2, 0, 0}, {}, 10});
        Add(image, {0, 0, 3, 2, {0, 1, 2, 2, 2, 0}, {}, 10});
        const auto before = Seen(image);
        Compact(image, compact::MaskUnchanged);
        // Four entries both ways: either green was there before, or compaction appended one to the
        // three colours.
        EXPECT_EQ(image.GlobalColorMap().Count(), 4);
        for (int k = 1; k < image.Images().Count(); ++k) {
            EXPECT_TRUE(image.Images()[k].Transparent()) << "frame " << k;
            EXPECT_EQ(image.Images()[k].TransparentIndex(), 3) << "frame " << k;
        }
        ExpectSameShow(before, Seen(image));
    }
}

TEST(CompactFrames, MaskingComparesColoursAcrossTables) {
    // Different tables, same colours at other indices: equal colours become transparent.
    TGIFImage image;
    Add(image, {0, 0, 3, 1, {0, 1, 0}, {kBlack, kWhite}, 10});
    // As colours the two frames read black, white, black and black, black, white, so the last two
    // pixels change. By index, {0, 1, 0} against {1, 1, 2}, the middle one would wrongly look
    // unchanged.
    TGIFSubImage& frame = Add(image, {0, 0, 3, 1, {1, 1, 2}, {kRed, kBlack, kWhite}, 10});
    const auto before = Seen(image);
    Compact(image);
    ASSERT_EQ(image.Images().Count(), 2);
    EXPECT_EQ(frame.BoundsRect(), (Rect{1, 0, 3, 1}));
    EXPECT_EQ(ShownColor(frame, frame.Data()[0]), kBlack);
    ExpectSameShow(before, Seen(image));
}

}  // namespace

TEST(NarrowTransparentIndex, TakesTheLowestFreeIndexOnlyWhenCodesGetNarrower) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> pixels;
        int transparent;
        int expected;
    };
    // The highest index decides the code width. {0, 1, 5} needs three bits, and with 2 in place of
    // 5 only two. In the last case index 1 is free, but colour 5 still needs three bits, so the
    // move would gain nothing.
    const Case cases[] = {
        {"two colours and the slot above them", {0, 1, 5, 5, 1, 0}, 5, 2},
        {"a gap below the colours", {0, 3, 7, 7, 3, 0}, 7, 1},
        {"only transparent pixels", {6, 6, 6, 6, 6, 6}, 6, 0},
        {"every lower index in use", {0, 1, 2, 3, 4, 5}, 5, 5},
        {"already the lowest free", {0, 1, 2, 2, 1, 0}, 2, 2},
        {"no narrower codes: a high colour stays", {0, 5, 6, 6, 5, 0}, 6, 6},
    };
    for (const Case& c : cases) {
        TGIFImage image;
        for (int i = 0; i < 8; ++i) image.GlobalColorMap().AppendColor(MakeColor(std::uint8_t(30 * i), 0, 0));
        TGIFSubImage& frame = Add(image, {.width = 3, .height = 2, .pixels = c.pixels, .delay = 10,
                                          .transparent = c.transparent});
        NarrowTransparentIndex(frame);
        EXPECT_EQ(frame.TransparentIndex(), c.expected) << c.name;
        EXPECT_TRUE(frame.Transparent()) << c.name;
        for (std::size_t i = 0; i < c.pixels.size(); ++i) {
            const bool wasTransparent = c.pixels[i] == c.transparent;
            // Checked in both directions: each transparent pixel has the new index, and no visible
            // one does, as that would make it vanish.
            EXPECT_EQ(frame.Data()[i] == c.expected, wasTransparent) << c.name << " at " << i;
            if (!wasTransparent) {
                EXPECT_EQ(frame.Data()[i], c.pixels[i]) << c.name << " at " << i;
            }
        }
    }
}

namespace {

// Up to 3 the indices of a frame fit two bits, up to 7 three. The frame needs at least one pixel,
// as the result of max_element is dereferenced.
int HighestIndex(const TGIFSubImage& frame) { return *std::max_element(frame.Data().begin(), frame.Data().end()); }

}  // namespace

TEST(OrderGlobalTableForNarrowCodes, PutsColoursMoreFramesShowFirstWhereCodesGetNarrower) {
    // Frame 0 shows white, red and green; frames 1 and 2 show black and cyan (5) over
    // it, transparent through an entry none shows (4): they need 3 bits as the table stands.
    TGIFImage image;
    for (Color c : {kBlack, kWhite, kRed, kGreen, kBlue, MakeColor(0, 255, 255)}) image.GlobalColorMap().AppendColor(c);
    Add(image, {0, 0, 4, 2, {1, 1, 1, 1, 2, 2, 3, 3}, {}, 10});
    Add(image, {0, 0, 4, 2, {0, 5, 4, 4, 4, 4, 4, 4}, {}, 10, 4});
    Add(image, {0, 0, 4, 2, {4, 4, 0, 5, 4, 4, 4, 4}, {}, 10, 4});
    const auto before = Seen(image);

    EXPECT_TRUE(OrderGlobalTableForNarrowCodes(image));
    // Two frames show black and cyan, one shows white, red and green, none shows blue. Frame 0
    // moves from indices 1 to 3 up to 2 to 4 and needs a third bit, the price for two narrower
    // frames.
    EXPECT_EQ(GlobalColors(image),
              (std::vector<Color>{kBlack, MakeColor(0, 255, 255), kWhite, kRed, kGreen, kBlue}));
    for (int k : {1, 2}) {
        // Black and cyan now hold 0 and 1, so 2 is the lowest free index; with the transparent
        // pixels there, the whole frame stays within two bits.
        NarrowTransparentIndex(image.Images()[k]);
        EXPECT_LE(HighestIndex(image.Images()[k]), 3) << "frame " << k;
    }
    ExpectSameShow(before, Seen(image));
}

// A large frame of two colours that only it shows, after frames of five colours each:
// putting the colours more frames show first leaves it three bits; putting first the
// colours that complete it gives it two, and the others need three either way.
TEST(OrderGlobalTableForNarrowCodes, PutsFirstTheColoursThatCompleteAFrame) {
    TGIFImage image;
    for (int i = 0; i < 8; ++i) image.GlobalColorMap().AppendColor(MakeColor(std::uint8_t(30 * i), 0, 0));
    for (int k = 0; k < 3; ++k) Add(image, {0, 0, 3, 2, {2, 3, 4, 5, 6, 2}, {}, 10});
    std::vector<std::uint8_t> large(40, 1);
    for (std::size_t i = 0; i < large.size(); i += 3) large[i] = i % 2 ? 0 : 7;
    Add(image, {0, 0, 8, 5, large, {}, 10, 1});
    const auto before = Seen(image);

    EXPECT_TRUE(OrderGlobalTableForNarrowCodes(image));
    NarrowTransparentIndex(image.Images()[3]);
    // By the number of frames, colours 2 to 6 would take places 0 to 4 and push colours 0 and 7 to
    // 5 and 6. Placed first instead, those two leave 2 as the highest index the large frame needs.
    EXPECT_LE(HighestIndex(image.Images()[3]), 3);
    for (int k = 0; k < 3; ++k) EXPECT_LE(HighestIndex(image.Images()[k]), 7) << "frame " << k;
    ExpectSameShow(before, Seen(image));
}

TEST(OrderGlobalTableForNarrowCodes, KeepsTheOrderWhereNoFrameGetsNarrower) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> frames;
    };
    // One frame with four colours needs two bits in whatever order. In the second case colours 0
    // and 3 alone could do with one bit, but GIF image codes start from a minimum size of two, so
    // nothing is won.
    const Case cases[] = {
        {"one frame", {{3, 3, 3, 0, 1, 2}}},
        {"every frame within two bits either way", {{0, 1, 1, 2, 2, 2}, {3, 3, 3, 3, 0, 0}}},
    };
    for (const Case& c : cases) {
        TGIFImage image;
        for (Color color : {kBlack, kWhite, kRed, kGreen}) image.GlobalColorMap().AppendColor(color);
        for (const auto& pixels : c.frames) Add(image, {0, 0, 3, 2, pixels, {}, 10});
        const auto colors = GlobalColors(image);
        EXPECT_FALSE(OrderGlobalTableForNarrowCodes(image)) << c.name;
        EXPECT_EQ(GlobalColors(image), colors) << c.name;
        EXPECT_EQ(PixelsOf(image.Images()[0]), c.frames[0]) << c.name;
    }
}
