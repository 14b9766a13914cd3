/*
 * Follows pictures from a bitmap through colour reduction into frames, and for some of them on
 * through the written file. Results are compared with a separate call of ConvertToIndexed, with
 * colours collected directly from the picture, or with what giflib decodes. The reduction settings
 * are globals, which the fixture saves before and restores after each test. Tests choose them with
 * Use before they build an image, and then import through AddFrame, Assign or AddCapturedFrame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "effects/Effects.h"
#include "testsupport/GiflibDecoder.h"
#include "testsupport/TestPictures.h"
#include "gif/FrameImport.h"
#include "gif/GIFImage.h"
#include "gif/Reduction.h"

using namespace gif;
using gfx::Bitmap;
using gfx::Rgb;

namespace {

// The colour of every pixel of every frame, as giflib decodes the file.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::vector<gfx::Color>> frames;
};

// Turns indices into colours with the frame's own table, or with the global one if it has none, so
// that callers need not care which table the writer chose. The use of at() makes an index beyond
// the table throw instead of giving a wrong colour.
Decoded DecodeColors(const std::string& file) {
    const gif::test::DecodedGif gif = gif::test::DecodeWithGiflib(file);
    Decoded d{gif.width, gif.height, {}};
    for (const auto& frame : gif.frames) {
        const auto& map = frame.localColors.empty() ? gif.globalColors : frame.localColors;
        std::vector<gfx::Color> pixels;
        for (std::uint8_t index : frame.pixels) pixels.push_back(map.at(index).ToColor());
        d.frames.push_back(std::move(pixels));
    }
    return d;
}

// The string serves as a byte buffer; its length counts, so zero bytes inside the file are kept.
std::string Written(const TGIFImage& image) {
    std::ostringstream out;
    image.SaveToStream(out);
    return out.str();
}

// Keeps the order of the list, so a comparison checks the sequence of the extensions as well as
// their kinds.
std::vector<std::uint8_t> LabelsOf(const TGIFSubImage& frame) {
    std::vector<std::uint8_t> labels;
    for (int i = 0; i < frame.Extensions().Count(); ++i) labels.push_back(frame.Extensions()[i].ExtensionLabel());
    return labels;
}

// Tests share these globals within one process. TearDown runs even after a fatal assertion, so a
// failed test cannot pass its settings on to the next one.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedReduction = DefaultReduction;
        savedBits = DefaultPaletteBits;
        savedDithering = DefaultDithering;
    }
    void TearDown() override {
        DefaultReduction = savedReduction;
        DefaultPaletteBits = savedBits;
        DefaultDithering = savedDithering;
    }
    // Call it before creating the image, as the tests here do. With bits left out the palette is
    // set back to 8, so a smaller value from an earlier call does not linger.
    static void Use(ReductionMethod method, DitherKind kind, int bits = 8) {
        DefaultReduction = method;
        DefaultDithering = kind;
        DefaultPaletteBits = bits;
    }
    ReductionMethod savedReduction{};
    int savedBits = 0;
    DitherKind savedDithering{};
};

}  // namespace

TEST_F(ImportTest, BlackWhiteFrameHasAFullTableAndTwoIndices) {
    Use(ReductionMethod::BlackWhite, DitherKind::BurkesDiffusion);
    TGIFImage image;
    Bitmap lcd = testpictures::LcdPicture(96, 64, 1);
    image.Assign(lcd);
    ASSERT_EQ(image.Images().Count(), 1);
    TGIFSubImage& frame = image.Images()[0];
    // The caller's bitmap is still 24-bit after the import; only the frame's own bitmap, checked
    // at the end, is the 8-bit result.
    EXPECT_EQ(lcd.Format(), gfx::PixelFormat::Bits24);
    EXPECT_EQ(frame.Width(), 96);
    EXPECT_EQ(frame.Height(), 64);
    EXPECT_EQ(image.Width(), 96);
    // Only two entries are meaningful, but the table has its full 256, and the entry after white
    // is black again.
    ASSERT_EQ(frame.ColorMap().Count(), 256);
    EXPECT_EQ(frame.ColorMap().Entries()[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(frame.ColorMap().Entries()[1], (Rgb{255, 255, 255}));
    EXPECT_EQ(frame.ColorMap().Entries()[2], (Rgb{0, 0, 0}));
    bool both[2] = {};
    for (std::uint8_t p : frame.Data()) {
        // This must be the fatal form: a larger index would otherwise go on to write past the end
        // of both.
        ASSERT_LE(p, 1);
        both[p] = true;
    }
    EXPECT_TRUE(both[0] && both[1]);
    EXPECT_EQ(frame.Extensions().Count(), 0) << "a still image has no extension";
    ASSERT_TRUE(frame.Bitmap());
    EXPECT_EQ(frame.Bitmap()->Format(), gfx::PixelFormat::Bits8);
}

TEST_F(ImportTest, OptimisedPaletteUsesEightEntries) {
    Use(ReductionMethod::OctreeColors, DitherKind::JarvisJudiceNinkeDiffusion, 3);
    TGIFImage image;
    Bitmap picture = testpictures::RandomPicture(50, 40, 3);
    image.AddFrame(picture);
    // Three palette bits give 2^3 = 8 entries, indices 0 to 7. Requiring exactly 7 shows both that
    // the limit holds and that the last entry is used.
    int highest = 0;
    for (std::uint8_t p : image.Images()[0].Data()) highest = std::max<int>(highest, p);
    EXPECT_EQ(highest, 7);
}

TEST_F(ImportTest, PixelsAreTheConvertedIndicesRowByRow) {
    Use(ReductionMethod::GrayShades, DitherKind::BurkesDiffusion);
    Bitmap picture = testpictures::LcdPicture(101, 37, 2);
    // The reference conversion works on its own copy, so whatever it does to its argument cannot
    // affect the picture that is imported below.
    Bitmap copy = picture;
    const Bitmap expected = ConvertToIndexed(copy, ReductionMethod::GrayShades, DitherKind::BurkesDiffusion, 8);
    TGIFImage image;
    image.AddFrame(picture);
    TGIFSubImage& frame = image.Images()[0];
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 101; ++x) ASSERT_EQ(frame.FramePixel(x, y), expected.PixelIndex(x, y)) << x << "," << y;
    // Row 36 is the last of 37, so the bottom-left pixel is the first one of the last row.
    EXPECT_EQ(BottomLeftIndex(frame), expected.PixelIndex(0, 36));
    ASSERT_TRUE(frame.Bitmap());
    EXPECT_EQ(*frame.Bitmap(), expected) << "the frame's bitmap is the reduced picture, table included";
}

// No reduction is chosen here, because an indexed source bypasses it: table and indices are taken
// over as they are.
TEST_F(ImportTest, IndexedSourcesKeepTheirTableAndIndices) {
    const std::vector<Rgb> table = {{9, 8, 7}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    for (gfx::PixelFormat format : {gfx::PixelFormat::Bits1, gfx::PixelFormat::Bits4, gfx::PixelFormat::Bits8}) {
        const int colors = format == gfx::PixelFormat::Bits1 ? 2 : 4;
        Bitmap source(13, 3, format);
        // The 1-bit source gets only the first two entries of the table. Indices are taken modulo
        // the same count and stay valid: pixel (3, 2) is 11, so 3 with four colours and 1 with
        // two.
        source.SetColorTable({table.begin(), table.begin() + colors});
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x) source.SetPixelIndex(x, y, std::uint8_t((x * 3 + y) % colors));
        // Saved before the import, to prove afterwards that the source was left alone.
        const Bitmap original = source;
        TGIFImage image;
        image.AddFrame(source);
        TGIFSubImage& frame = image.Images()[0];
        EXPECT_EQ(source, original) << "an indexed source is not converted";
        EXPECT_EQ(std::vector<Rgb>(frame.ColorMap().Entries().begin(), frame.ColorMap().Entries().end()),
                  std::vector<Rgb>(table.begin(), table.begin() + colors));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x) ASSERT_EQ(frame.FramePixel(x, y), (x * 3 + y) % colors) << BitsPerPixel(format);
        ASSERT_TRUE(frame.Bitmap());
        EXPECT_EQ(*frame.Bitmap(), original);
    }
}

TEST_F(ImportTest, WithoutReductionColoursComeInOrderOfFirstAppearance) {
    Use(ReductionMethod::NoReduction, DitherKind::NearestColor);
    Bitmap picture = testpictures::FewColorPicture(60, 20, 4, 40);
    TGIFImage image;
    image.AddFrame(picture);
    TGIFSubImage& frame = image.Images()[0];
    // Collects the colours row by row from the top, in the order the import must follow. The
    // position of a colour in this list is therefore its expected index in the frame's table.
    std::vector<gfx::Color> firstSeen;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const gfx::Color c = picture.PixelColor(x, y);
            if (std::find(firstSeen.begin(), firstSeen.end(), c) == firstSeen.end()) firstSeen.push_back(c);
            ASSERT_EQ(frame.ColorMap().Entries()[frame.FramePixel(x, y)].ToColor(), c);
        }
    ASSERT_EQ(frame.ColorMap().Count(), int(firstSeen.size()));
    for (std::size_t i = 0; i < firstSeen.size(); ++i) EXPECT_EQ(frame.ColorMap().Entries()[i].ToColor(), firstSeen[i]);
    ASSERT_TRUE(frame.Bitmap());
    EXPECT_EQ(*frame.Bitmap(), picture) << "the frame's bitmap is the 24-bit picture";
}

TEST_F(ImportTest, TheBitmapGoesOnceThePixelsNoLongerShowIt) {
    Use(ReductionMethod::GrayShades, DitherKind::NearestColor);
    TGIFImage image;
    // The first two pictures are the same and the third differs, so compacting meets both an
    // unchanged and a changed frame.
    for (unsigned seed : {1u, 1u, 2u}) {
        Bitmap picture = testpictures::LcdPicture(40, 30, seed);
        AddCapturedFrame(image, picture, false, 100);
    }
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(image.Images()[i].Bitmap()) << i;
    TGIFImage copy;
    // Has to happen before the next two steps, which rewrite the indices and bounds of the frames
    // in image; the copy must keep its bitmaps regardless.
    copy.Assign(&image);
    image.UnifyColorTables();
    image.CompactFrames(compact::TrimBorders | compact::MaskUnchanged);
    // The count is read again instead of assuming three, so the check does not depend on how many
    // frames compacting leaves.
    for (int i = 0; i < image.Images().Count(); ++i) EXPECT_FALSE(image.Images()[i].Bitmap()) << i;
    ASSERT_TRUE(copy.Images()[2].Bitmap()) << "a copy keeps the bitmap";
    // Built again from the seed of the third frame. The comparison relies on the picture function
    // giving the same result for the same arguments.
    Bitmap third = testpictures::LcdPicture(40, 30, 2);
    EXPECT_EQ(*copy.Images()[2].Bitmap(), ConvertToIndexed(third, ReductionMethod::GrayShades,
                                                             DitherKind::NearestColor, 8));
}

TEST_F(ImportTest, TheTwoHundredFiftySeventhColourFailsAndEarlierFramesStay) {
    Use(ReductionMethod::NoReduction, DitherKind::NearestColor);
    TGIFImage image;
    Bitmap small = testpictures::FewColorPicture(8, 8, 1, 3);
    image.AddFrame(small);
    Bitmap exactly256(256, 1);
    // 256 different greys, from 0 up to 0xFFFFFF, fill the table exactly and must still be
    // accepted.
    for (int x = 0; x < 256; ++x) exactly256.SetPixelColor(x, 0, gfx::Color(x * 0x010101));
    EXPECT_NO_THROW(image.AddFrame(exactly256));
    Bitmap tooMany(257, 1);
    // Steps of 0x000101 keep all 257 colours distinct: the last is 256 * 0x101 + 7 = 0x010107. A
    // repeated colour would leave the table at 256 and no error would occur.
    for (int x = 0; x < 257; ++x) tooMany.SetPixelColor(x, 0, gfx::Color(x * 0x000101 + 7));
    try {
        image.AddFrame(tooMany);
        FAIL() << "expected Color table overflow";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color table overflow");
    }
    // The frame that failed is not listed, and the two imported before it are untouched.
    EXPECT_EQ(image.Images().Count(), 2);
    EXPECT_EQ(image.Images()[1].ColorMap().Count(), 256);
}

TEST_F(ImportTest, EmptyBitmapGivesAnEmptyFrameThatIsStillAppended) {
    Use(ReductionMethod::BlackWhite, DitherKind::NearestColor);
    TGIFImage image;
    Bitmap empty;
    EXPECT_EQ(image.AddFrame(empty), 0);
    // A width without rows is just as empty. The frame gets no colour table either, although this
    // reduction otherwise fills one with 256 entries.
    Bitmap noRows(5, 0);
    EXPECT_EQ(image.AddFrame(noRows), 1);
    EXPECT_TRUE(image.Images()[0].IsEmpty());
    EXPECT_EQ(image.Images()[0].Width(), 0);
    EXPECT_EQ(image.Images()[1].ColorMap().Count(), 0);
}

TEST_F(ImportTest, ImportingAgainReplacesTheFrame) {
    Use(ReductionMethod::BlackWhite, DitherKind::NearestColor);
    TGIFImage image;
    Bitmap first = testpictures::LcdPicture(30, 20, 1);
    image.AddFrame(first);
    TGIFSubImage& frame = image.Images()[0];
    // Something for the second import to remove: it replaces extensions along with size and
    // pixels, so they have to be added after importing, not before.
    frame.AddExtension<TGIFGraphicControlExtension>();
    Bitmap second = testpictures::LcdPicture(12, 10, 2);
    ImportBitmap(frame, second);
    EXPECT_EQ(frame.Width(), 12);
    EXPECT_EQ(frame.DataSize(), 120u);
    EXPECT_EQ(frame.Extensions().Count(), 0);
}

TEST_F(ImportTest, CapturedFramesCarryLoopingAndTiming) {
    Use(ReductionMethod::OctreeColors, DitherKind::BurkesDiffusion, 3);
    TGIFImage image;
    struct Case { int ms; int delay; };
    // Delays are in hundredths of a second, and halves go to the even neighbour: 105 ms is 10.5
    // and becomes 10, 115 ms is 11.5 and becomes 12, 125 ms is 12.5 and becomes 12. 126 ms is 12.6
    // and simply rounds up to 13.
    const Case cases[] = {{100, 10}, {30000, 3000}, {105, 10}, {115, 12}, {125, 12}, {126, 13}};
    for (const Case& c : cases) {
        Bitmap grab = testpictures::LcdPicture(40, 30, std::uint32_t(c.ms));
        const int index = AddCapturedFrame(image, grab, false, c.ms);
        TGIFSubImage& frame = image.Images()[index];
        ASSERT_TRUE(frame.GraphicControlExtension());
        EXPECT_EQ(frame.GraphicControlExtension()->Delay(), c.delay) << c.ms << " ms";
        EXPECT_EQ(frame.GraphicControlExtension()->Disposal(), Disposal::NoneSpecified);
        EXPECT_FALSE(frame.GraphicControlExtension()->Transparent());
        EXPECT_FALSE(frame.GraphicControlExtension()->UserInput());
        EXPECT_EQ(frame.GraphicControlExtension()->TransparentIndex(), 0);
    }
    // The loop block, label 0xFF, comes before the graphic control, label 0xF9, and only in the
    // first frame, because looping applies to the whole file. A count of 0 means repeating
    // forever.
    EXPECT_EQ(LabelsOf(image.Images()[0]), (std::vector<std::uint8_t>{0xFF, 0xF9}));
    const auto& loop = dynamic_cast<const TGIFAppExtNSLoop&>(image.Images()[0].Extensions()[0]);
    EXPECT_EQ(loop.LoopCount, 0);
    for (int i = 1; i < image.Images().Count(); ++i)
        EXPECT_EQ(LabelsOf(image.Images()[i]), (std::vector<std::uint8_t>{0xF9})) << "frame " << i;
}

TEST_F(ImportTest, TransparentCaptureUsesTheBottomLeftPixel) {
    Use(ReductionMethod::GrayShades, DitherKind::NearestColor);
    TGIFImage image;
    Bitmap grab(3, 2);
    grab.Fill(gfx::kWhite);
    // Row 1 is the bottom row. This is the only pixel that is not white, so picking another corner
    // would give a different index.
    grab.SetPixelColor(0, 1, gfx::MakeColor(50, 50, 50));
    AddCapturedFrame(image, grab, true, 100);
    TGIFSubImage& frame = image.Images()[0];
    // The grey table is ordered by brightness, so the shade 50 is found at index 50.
    EXPECT_EQ(BottomLeftIndex(frame), 50);
    ASSERT_TRUE(frame.GraphicControlExtension());
    EXPECT_TRUE(frame.GraphicControlExtension()->Transparent());
    EXPECT_EQ(frame.GraphicControlExtension()->TransparentIndex(), 50);
    EXPECT_TRUE(frame.Transparent());
}

TEST_F(ImportTest, WrittenFramesDecodeToTheReducedColours) {
    struct Setting { ReductionMethod method; int bits; };
    for (auto [method, bits] : {Setting{ReductionMethod::BlackWhite, 8}, Setting{ReductionMethod::GrayShades, 8},
                                Setting{ReductionMethod::OctreeColors, 3}})
        for (DitherKind kind : {DitherKind::NearestColor, DitherKind::JarvisJudiceNinkeDiffusion,
                                DitherKind::BurkesDiffusion}) {
            Use(method, kind, bits);
            TGIFImage image;
            std::vector<Bitmap> expected;
            for (std::uint32_t seed = 1; seed <= 3; ++seed) {
                // The widths are 104, 112 and 120, so the frames differ in size and the last one
                // sets the screen width.
                Bitmap grab = testpictures::LcdPicture(96 + 8 * int(seed), 64, seed);
                effects::ToneEffects(grab, 350, -50, -50);
                // Taken after the tone effects, so that the expected picture and the captured
                // frame start from the same pixels.
                Bitmap copy = grab;
                expected.push_back(ConvertToIndexed(copy, method, kind, bits));
                AddCapturedFrame(image, grab, false, 100);
            }
            const Decoded decoded = DecodeColors(Written(image));
            ASSERT_EQ(decoded.frames.size(), 3u);
            EXPECT_EQ(decoded.width, 120) << "the screen grows to the widest frame";
            for (std::size_t f = 0; f < 3; ++f) {
                const Bitmap& reduced = expected[f];
                // Each frame is decoded in its own size, not that of the screen. The fatal check
                // also keeps the indexing below, with the frame's own width as row length, inside
                // the buffer.
                ASSERT_EQ(decoded.frames[f].size(), std::size_t(reduced.Width() * reduced.Height()));
                for (int y = 0; y < reduced.Height(); ++y)
                    for (int x = 0; x < reduced.Width(); ++x)
                        ASSERT_EQ(decoded.frames[f][std::size_t(y * reduced.Width() + x)],
                                  reduced.ColorTable()[reduced.PixelIndex(x, y)].ToColor())
                            << "method " << int(method) << " kind " << int(kind) << " frame " << f << " at " << x
                            << "," << y;
            }
        }
}

// Checks the whole sequence of reports, including that a failed import still closes what it
// started.
TEST_F(ImportTest, ImportReportsConvertingEvery32RowsAndEndsOnFailureToo) {
    struct Report {
        ProgressStage stage;
        int percent;
        std::string message;
        bool operator==(const Report&) const = default;
    };
    // Declared before the images whose handlers refer to it, so it outlives them.
    std::vector<Report> reports;
    auto listen = [&](const Graphic&, ProgressStage stage, int percent, const std::string& message) {
        reports.push_back({stage, percent, message});
    };

    Use(ReductionMethod::GrayShades, DitherKind::NearestColor);
    TGIFImage image;
    image.OnProgress = listen;
    // With exactly 100 rows the percentage equals the number of rows done, so reports every 32
    // rows read 32, 64 and 96.
    Bitmap picture = testpictures::LcdPicture(20, 100, 1);
    image.AddFrame(picture);
    const std::vector<Report> expected = {{ProgressStage::Starting, 0, "Converting..."},
                                          {ProgressStage::Running, 32, "Converting..."},
                                          {ProgressStage::Running, 64, "Converting..."},
                                          {ProgressStage::Running, 96, "Converting..."},
                                          {ProgressStage::Ending, 100, "Converting..."}};
    EXPECT_EQ(reports, expected);

    reports.clear();
    Use(ReductionMethod::NoReduction, DitherKind::NearestColor);
    // A new image is made after the change of settings, in the same order as in the other tests.
    TGIFImage exact;
    exact.OnProgress = listen;
    Bitmap tooMany(257, 1);
    for (int x = 0; x < 257; ++x) tooMany.SetPixelColor(x, 0, gfx::Color(x * 0x000101 + 7));
    EXPECT_THROW(exact.AddFrame(tooMany), GIFException);
    // The single row never reaches 32, so only the start and the end are reported. Fewer reports
    // would make back() unsafe to read, hence the fatal check.
    ASSERT_EQ(reports.size(), 2u);
    // The end comes with 0 percent here, not the 100 of a finished import, which lets a listener
    // tell the two apart.
    EXPECT_EQ(reports.back(), (Report{ProgressStage::Ending, 0, "Converting..."}));
}
