/*
 * Exercises the in-memory model of an image: its screen size, frames, colour tables and
 * extensions, and the links between them. Most tests add frames through the fixture, change one
 * part and then check what follows elsewhere, such as the screen growing with a frame or a frame's
 * transparency following its graphic control block. Expected failures are compared by exception
 * text, while tolerated ones are read from the warning log that SetUp attaches to the image. The
 * later tests copy whole images and frames, comparing both their fields and the bytes they write.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "gif/FrameImport.h"
#include "gif/GIFImage.h"
#include "gif/tests/Warnings.h"

using namespace gif;
using gfx::MakeColor;

namespace {

// GoogleTest builds a new fixture for every test, so each one starts with an empty image and an
// empty log.
struct ImageModelTest : ::testing::Test {
    TGIFImage image;
    test::WarningLog warnings;
    void SetUp() override { warnings.Attach(image); }

    // The frame gets its bounds before it is listed, and that alone already grows the screen. The
    // image then owns it, so the reference returned is good only while the frame stays in the list
    // or its owner keeps it alive.
    TGIFSubImage& AddFrame(int left, int top, int width, int height) {
        auto frame = std::make_unique<TGIFSubImage>(image);
        frame->SetFrameBounds(left, top, width, height);
        return image.Images()[image.AddFrame(std::move(frame))];
    }
};

// Returns the message of a GIFException, or "no error" if the action finishes, so one comparison
// covers both outcomes. Exceptions of other types pass through and fail the test.
template <class F>
std::string ErrorOf(F&& action) {
    try {
        action();
    } catch (const GIFException& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST_F(ImageModelTest, ANewImageIsEmptyWithTheDefaultsOrTheReductionItIsGiven) {
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.NeededVersion(), 0);
    EXPECT_EQ(image.Reduction, ReductionMethod::WebColors);
    EXPECT_EQ(image.PaletteBits, 8);
    EXPECT_EQ(image.Dithering, DitherKind::NearestColor);
    EXPECT_EQ(image.PixelCoding, PixelCoding::LzwCoding);

    // Three values that all differ from the defaults checked above, so a setting that was ignored
    // would show.
    const TGIFImage given({ReductionMethod::OctreeColors, DitherKind::BurkesDiffusion, 3});
    EXPECT_EQ(given.Reduction, ReductionMethod::OctreeColors);
    EXPECT_EQ(given.Dithering, DitherKind::BurkesDiffusion);
    EXPECT_EQ(given.PaletteBits, 3);
    // Created after the image with 3 bits, so it would catch a constructor that wrote its argument
    // into shared defaults.
    const TGIFImage later;
    EXPECT_EQ(later.PaletteBits, 8) << "one image's reduction is not the next one's";
}

TEST_F(ImageModelTest, TheScreenGrowsSilentlyFromZeroAndWithWarningsAfterwards) {
    AddFrame(0, 0, 10, 10);
    EXPECT_EQ(image.Width(), 10);
    EXPECT_EQ(image.Height(), 10);
    EXPECT_TRUE(warnings.messages.empty());

    // This frame is never added to the image: setting its bounds is enough to widen the screen. It
    // reaches from 5 to 5 + 10 = 15, past the width of 10, while its height of 10 still fits, so
    // only the width is named in the warnings.
    TGIFSubImage second(image);
    second.SetFrameBounds(5, 0, 10, 10);
    EXPECT_EQ(image.Width(), 15);
    EXPECT_EQ(image.Height(), 10);
    EXPECT_EQ(warnings.messages,
              (std::vector<std::string>{"Image width too small for contained frames", "Image exceeds Logical Screen size"}));

    warnings.messages.clear();
    // Now both sides are exceeded: the width 20 is more than 15, and 8 + 4 = 12 is more than 10.
    // The general screen warning comes once, after the two for the single sides.
    second.SetFrameBounds(0, 8, 20, 4);
    EXPECT_EQ(image.Width(), 20);
    EXPECT_EQ(image.Height(), 12);
    EXPECT_EQ(warnings.messages,
              (std::vector<std::string>{"Image width too small for contained frames",
                                        "Image height too small for contained frames", "Image exceeds Logical Screen size"}));
}

TEST_F(ImageModelTest, TheScreenCannotShrinkBelowAFrame) {
    AddFrame(0, 0, 10, 10);
    // A refused size must leave the old one in place, which the checks after both calls confirm.
    EXPECT_EQ(ErrorOf([&] { image.SetWidth(9); }), "Image width too small for contained frames");
    EXPECT_EQ(ErrorOf([&] { image.SetHeight(9); }), "Image height too small for contained frames");
    EXPECT_EQ(image.Width(), 10);
    EXPECT_EQ(image.Height(), 10);
    image.SetWidth(30);
    EXPECT_EQ(image.Width(), 30);
    // The screen size is stored in 16 bits in a GIF file, so 70000 is out of range whatever the
    // frames need.
    EXPECT_EQ(ErrorOf([&] { image.SetWidth(70000); }), "Invalid image dimensions");
}

TEST_F(ImageModelTest, ChangingAFramesSizeReplacesItsPixelsByZeros) {
    TGIFSubImage& frame = AddFrame(0, 0, 3, 2);
    ASSERT_EQ(frame.DataSize(), 6u);
    // The last pixel of the 3 by 2 frame is marked, so that a lost or replaced buffer can be told
    // from a kept one.
    frame.FrameRow(1)[2] = 7;
    frame.SetLeft(1);
    EXPECT_EQ(frame.FramePixel(2, 1), 7) << "moving keeps the pixels";
    // A new width gives a new buffer of 4 * 2 = 8 zeros; the old pixels are not carried over, so
    // the mark is gone.
    frame.SetWidth(4);
    EXPECT_EQ(frame.DataSize(), 8u);
    EXPECT_EQ(frame.FramePixel(2, 1), 0);
    // One side of zero is enough to make the frame empty and to release its pixels, although the
    // width is still 4.
    frame.SetHeight(0);
    EXPECT_TRUE(frame.IsEmpty());
    EXPECT_EQ(frame.DataSize(), 0u);
}

TEST_F(ImageModelTest, PixelAccessChecksCoordinates) {
    TGIFSubImage& frame = AddFrame(0, 0, 3, 2);
    frame.FrameRow(1)[0] = 5;
    EXPECT_EQ(frame.FramePixel(0, 1), 5);
    EXPECT_EQ(frame.FrameRow(1).size(), 3u);
    // Each pair lies just outside one edge of the 3 by 2 frame: 3 and 2 are the first column and
    // row past the end. The init captures copy x and y because structured bindings cannot be
    // captured by a plain [&] before C++20.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}})
        EXPECT_EQ(ErrorOf([&, x = x, y = y] { frame.FramePixel(x, y); }), "Invalid pixel coordinates") << x << "," << y;

    // With a width of 0, row 0 lies within the height of 2 but still has no pixels, so the
    // emptiness is reported rather than a bad coordinate.
    TGIFSubImage empty(image);
    empty.SetFrameBounds(0, 0, 0, 2);
    EXPECT_EQ(ErrorOf([&] { empty.FrameRow(0); }), "Image is empty");
}

// Addresses are compared, not contents, because the question is which table object is in use. The
// choice is made again at each call: adding the first global colour switches an already existing
// frame over, and the first local colour switches it back.
TEST_F(ImageModelTest, TheActiveTableIsLocalThenGlobalThenTheEmptyLocal) {
    TGIFSubImage& frame = AddFrame(0, 0, 1, 1);
    EXPECT_EQ(&frame.ActiveTable(), &frame.ColorMap());
    image.GlobalColorMap().AppendColor(MakeColor(1, 1, 1));
    EXPECT_EQ(&frame.ActiveTable(), &image.GlobalColorMap());
    frame.ColorMap().AppendColor(MakeColor(2, 2, 2));
    EXPECT_EQ(&frame.ActiveTable(), &frame.ColorMap());
}

TEST_F(ImageModelTest, ImageBitsIsTheLargestOverAllTables) {
    // Four colours need 2 bits, and the frame has no table of its own yet, so the global table
    // alone decides the result.
    for (int i = 0; i < 4; ++i) image.GlobalColorMap().AppendColor(MakeColor(std::uint8_t(i), 0, 0));
    TGIFSubImage& a = AddFrame(0, 0, 1, 1);
    EXPECT_EQ(image.ImageBits(), 2);
    for (int i = 0; i < 16; ++i) a.ColorMap().AppendColor(MakeColor(0, std::uint8_t(i), 0));
    EXPECT_EQ(a.FrameBits(), 4);
    EXPECT_EQ(image.ImageBits(), 4);
    // The colour resolution is one less than the bits needed, here 4 - 1 = 3, which is how the GIF
    // header stores it.
    EXPECT_EQ(image.ColorResolution(), 3);
}

TEST_F(ImageModelTest, TransparentIndexIsCheckedAgainstTheActiveTable) {
    TGIFSubImage& frame = AddFrame(0, 0, 2, 2);
    auto& control = frame.AddExtension<TGIFGraphicControlExtension>();
    control.SetTransparentIndex(20);
    EXPECT_EQ(control.TransparentIndex(), 20) << "without colours any index is kept";
    EXPECT_TRUE(warnings.messages.empty());

    // With 16 colours the valid indices are 0 to 15, so 15 is kept while 20 becomes 0 and logs a
    // warning. The same 20 was accepted above, when there was no table to check it against.
    for (int i = 0; i < 16; ++i) frame.ColorMap().AppendColor(MakeColor(std::uint8_t(i), 0, 0));
    control.SetTransparentIndex(15);
    EXPECT_EQ(control.TransparentIndex(), 15);
    control.SetTransparentIndex(20);
    EXPECT_EQ(control.TransparentIndex(), 0);
    EXPECT_EQ(warnings.messages, std::vector<std::string>{"Invalid color index"});
}

TEST_F(ImageModelTest, GraphicControlFieldsKeepTheirBits) {
    TGIFSubImage& frame = AddFrame(0, 0, 1, 1);
    auto& control = frame.AddExtension<TGIFGraphicControlExtension>();
    EXPECT_EQ(frame.GraphicControlExtension(), &control);
    control.SetTransparent(true);
    control.SetDisposal(Disposal(11));  // taken modulo 8
    EXPECT_EQ(control.Disposal(), Disposal::RestorePrevious);
    // 11 modulo 8 is 3, which sits from bit 2 up as 0x0C; the transparent flag adds bit 0, giving
    // 0x0D.
    EXPECT_EQ(control.PackedFlags(), 0x0D);
    EXPECT_TRUE(frame.Transparent());
    // Clearing the flag must touch bit 0 only, so the disposal is read again afterwards.
    control.SetTransparent(false);
    EXPECT_FALSE(frame.Transparent());
    EXPECT_EQ(control.Disposal(), Disposal::RestorePrevious);

    // A second graphic control block does not take over the frame's link.
    auto& second = frame.AddExtension<TGIFGraphicControlExtension>();
    EXPECT_EQ(frame.GraphicControlExtension(), &control);
    // Deleting a block the frame is not linked to has to leave the link to the first one alone.
    frame.Extensions().Delete(second);
    EXPECT_EQ(frame.GraphicControlExtension(), &control);
}

TEST_F(ImageModelTest, DestroyingTheGraphicControlTakesTheTransparencyAndLink) {
    TGIFSubImage& frame = AddFrame(0, 0, 1, 1);
    auto& control = frame.AddExtension<TGIFGraphicControlExtension>();
    // The frame keeps its own transparency state, so deleting the block has to reset that as well
    // as the link.
    control.SetTransparent(true);
    frame.Extensions().Delete(0);
    EXPECT_FALSE(frame.Transparent());
    EXPECT_EQ(frame.GraphicControlExtension(), nullptr);
    EXPECT_EQ(frame.Extensions().Count(), 0);

    // Not transparent: the link must still go, it would point at a destroyed block.
    frame.AddExtension<TGIFGraphicControlExtension>();
    frame.Extensions().Delete(0);
    EXPECT_EQ(frame.GraphicControlExtension(), nullptr);

    // Never appended: the creator's copy going away also clears the link.
    { TGIFGraphicControlExtension unlisted(frame); EXPECT_EQ(frame.GraphicControlExtension(), &unlisted); }
    EXPECT_EQ(frame.GraphicControlExtension(), nullptr);
}

TEST_F(ImageModelTest, ListsOwnTheirItems) {
    TGIFSubImage& a = AddFrame(0, 0, 1, 1);
    TGIFSubImage& b = AddFrame(0, 0, 1, 1);
    a.AddExtension<TGIFCommentExtension>();
    // Remove hands ownership to the caller, so the frame behind a lives on in taken. Delete
    // destroys its item, after which b must not be used.
    std::unique_ptr<TGIFSubImage> taken = image.Images().Remove(a);
    ASSERT_TRUE(taken);
    EXPECT_EQ(image.Images().Count(), 1);
    EXPECT_EQ(&image.Images()[0], &b);
    image.Images().Delete(b);
    EXPECT_TRUE(image.IsEmpty());
    // Removing an item that is not in the list yields null and changes nothing; taken still owns
    // the frame and can be added again.
    EXPECT_EQ(image.Images().Remove(*taken), nullptr) << "an item that is not listed";
    image.AddFrame(std::move(taken));
    image.ClearImage();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.Width(), 0);

    // A frame is bound to the image it was constructed with, so an image refuses one made for
    // another, even though it is handed over with full ownership.
    TGIFImage other;
    EXPECT_EQ(ErrorOf([&] { image.AddFrame(std::make_unique<TGIFSubImage>(other)); }),
              "Object type not supported for operation");
}

TEST_F(ImageModelTest, NeededVersionComesFromTheFrames) {
    TGIFSubImage& a = AddFrame(0, 0, 1, 1);
    a.ColorMap().AppendColor(MakeColor(0, 0, 0));
    EXPECT_EQ(a.NeededVersion(), 1);
    EXPECT_EQ(image.NeededVersion(), 1);
    // A sorted global table does not raise the version, whereas a sorted local table does, as the
    // next step shows.
    image.GlobalColorMap().AppendColor(MakeColor(0, 0, 0));
    image.GlobalColorMap().SetSorted(true);
    EXPECT_EQ(image.NeededVersion(), 1) << "the header does not count";
    a.ColorMap().SetSorted(true);
    EXPECT_EQ(image.NeededVersion(), 2);
    // Takes the first reason for version 2 away again, so that the extension on the second frame
    // is the only one left.
    a.ColorMap().SetSorted(false);
    TGIFSubImage& b = AddFrame(0, 0, 1, 1);
    b.AddExtension<TGIFGraphicControlExtension>();
    EXPECT_EQ(b.NeededVersion(), 2);
    EXPECT_EQ(image.NeededVersion(), 2);
}

TEST_F(ImageModelTest, ACopyWritesTheSameFileWhateverExtensionsItsFramesCarry) {
    image.GlobalColorMap().AppendColor(MakeColor(0, 0, 0));
    image.GlobalColorMap().AppendColor(MakeColor(255, 255, 255));
    // Lists copied as they are, and lists with a kind only its file form recreates,
    // before and after the kinds every recording carries.
    const std::vector<std::function<void(TGIFSubImage&)>> lists = {
        [](TGIFSubImage& f) {
            f.AddExtension<TGIFAppExtNSLoop>().LoopCount = 3;
            auto& control = f.AddExtension<TGIFGraphicControlExtension>();
            control.SetDelay(7);
            control.SetDisposal(Disposal::RestorePrevious);
            control.SetTransparent(true);
            control.SetTransparentIndex(1);
        },
        [](TGIFSubImage& f) {
            auto& loop = f.AddExtension<TGIFAppExtNSLoop>();
            loop.Identifier = MakeAppIdentifier("ANIMEXTS1.0");  // reads back as another kind
            loop.BufferSize = 99;
            f.AddExtension<TGIFGraphicControlExtension>().SetDelay(2);
        },
        [](TGIFSubImage& f) {
            f.AddExtension<TGIFGraphicControlExtension>().SetDelay(4);
            // The 300 bytes do not fit one sub-block, which holds at most 255. However the copy
            // divides its lines, the bytes written have to match.
            f.AddExtension<TGIFCommentExtension>().Lines = {"one", std::string(300, 'x')};
            f.AddExtension<TGIFTextExtension>().Lines = {"text"};
        },
        [](TGIFSubImage& f) { f.AddExtension<TGIFCommentExtension>().Lines = {"alone"}; },
        [](TGIFSubImage&) {},
    };
    for (const auto& add : lists) {
        TGIFSubImage& frame = AddFrame(0, 0, 2, 1);
        // Index 1 needs the second of the two global colours added above.
        frame.FrameRow(0)[1] = 1;
        add(frame);
    }
    std::ostringstream original, copied;
    image.SaveToStream(original);
    TGIFImage copy;
    copy.Assign(&image);
    copy.SaveToStream(copied);
    // Comparing the written bytes covers every stored field at once. The loop below adds state
    // that lives in the frames rather than in the file.
    EXPECT_EQ(copied.str(), original.str());
    for (int i = 0; i < copy.Images().Count(); ++i) {
        EXPECT_EQ(copy.Images()[i].Transparent(), image.Images()[i].Transparent()) << i;
        EXPECT_EQ(DisposalOf(copy.Images()[i]), DisposalOf(image.Images()[i])) << i;
    }

    // A copy that takes the pixels of a source about to go writes the same file.
    TGIFImage taken;
    // This has to come last, because it takes the pixels out of image and nothing after it could
    // write the original again. Frames that remain listed in the source must be empty afterwards.
    taken.GifCopy(std::move(image));
    std::ostringstream takenBytes;
    taken.SaveToStream(takenBytes);
    EXPECT_EQ(takenBytes.str(), original.str());
    for (int i = 0; i < image.Images().Count(); ++i) EXPECT_TRUE(image.Images()[i].IsEmpty()) << i;
}

TEST_F(ImageModelTest, CopyingAnImageCopiesFramesTablesAndExtensions) {
    image.GlobalColorMap().AppendColor(MakeColor(0, 0, 0));
    image.GlobalColorMap().AppendColor(MakeColor(255, 255, 255));
    image.GlobalColorMap().SetSorted(true);
    image.Dithering = DitherKind::BurkesDiffusion;
    // Differs from the coding a new image starts with, so the check further down can tell that the
    // copy did not take it over.
    image.PixelCoding = PixelCoding::RunLengthCoding;
    TGIFSubImage& first = AddFrame(1, 2, 3, 2);
    first.FrameRow(1)[2] = 1;
    auto& loop = first.AddExtension<TGIFAppExtNSLoop>();
    loop.BufferSize = 1000;
    auto& control = first.AddExtension<TGIFGraphicControlExtension>();
    control.SetDelay(20);
    control.SetTransparent(true);
    control.SetTransparentIndex(1);
    TGIFSubImage& second = AddFrame(0, 0, 2, 2);
    second.ColorMap().AppendColor(MakeColor(9, 9, 9));
    second.SetInterlaced(true);
    // A frame without bounds but with a comment: it counts as the third frame in the progress, yet
    // its comment must not reach the copy.
    auto empty = std::make_unique<TGIFSubImage>(image);
    empty->AddExtension<TGIFCommentExtension>().Lines = {"gone"};
    image.AddFrame(std::move(empty));

    std::vector<std::pair<ProgressStage, int>> progress;
    // Set on the source only; the copy starts without a handler, so the reports prove that it
    // borrows this one while copying.
    image.OnProgress = [&](const Graphic&, ProgressStage stage, int percent, const std::string& message) {
        EXPECT_EQ(message, "Copying...");
        progress.emplace_back(stage, percent);
    };
    TGIFImage copy;
    copy.Assign(&image);

    // One report follows each of the three frames: 1/3 rounds to 33, 2/3 to 67, and the last gives
    // 100.
    EXPECT_EQ(progress, (std::vector<std::pair<ProgressStage, int>>{{ProgressStage::Starting, 0},
                                                                   {ProgressStage::Running, 33},
                                                                   {ProgressStage::Running, 67},
                                                                   {ProgressStage::Running, 100},
                                                                   {ProgressStage::Ending, 100}}));
    EXPECT_FALSE(copy.OnProgress) << "the source's handlers serve only during the copy";
    EXPECT_FALSE(copy.WarningHandler);
    EXPECT_EQ(copy.Width(), image.Width());
    EXPECT_EQ(copy.Height(), image.Height());
    EXPECT_TRUE(copy.GlobalColorMap().Sorted());
    EXPECT_EQ(copy.GlobalColorMap().Count(), 2);
    EXPECT_EQ(copy.Dithering, DitherKind::BurkesDiffusion);
    EXPECT_EQ(copy.PixelCoding, PixelCoding::LzwCoding) << "the coding is the copy's own";
    ASSERT_EQ(copy.Images().Count(), 3);

    TGIFSubImage& f0 = copy.Images()[0];
    // The rectangle holds edges, not sizes: right is 1 + 3 = 4 and bottom is 2 + 2 = 4.
    EXPECT_EQ(f0.BoundsRect(), (Rect{1, 2, 4, 4}));
    EXPECT_EQ(f0.FramePixel(2, 1), 1);
    ASSERT_EQ(f0.Extensions().Count(), 2);
    auto* loopCopy = dynamic_cast<TGIFAppExtNSLoop*>(&f0.Extensions()[0]);
    ASSERT_NE(loopCopy, nullptr);
    EXPECT_EQ(loopCopy->LoopCount, 0);
    EXPECT_EQ(loopCopy->BufferSize, 1000u);
    auto* controlCopy = dynamic_cast<TGIFGraphicControlExtension*>(&f0.Extensions()[1]);
    ASSERT_NE(controlCopy, nullptr);
    // The frame's link has to point at its own new block. A link copied as it stands would lead
    // into the source and dangle once that is cleared.
    EXPECT_EQ(f0.GraphicControlExtension(), controlCopy);
    EXPECT_EQ(controlCopy->Delay(), 20);
    EXPECT_TRUE(controlCopy->Transparent());
    EXPECT_EQ(controlCopy->TransparentIndex(), 1);
    EXPECT_TRUE(f0.Transparent());

    TGIFSubImage& f1 = copy.Images()[1];
    EXPECT_TRUE(f1.Interlaced());
    EXPECT_EQ(f1.ColorMap().Count(), 1);
    EXPECT_EQ(copy.Images()[2].Extensions().Count(), 0) << "an empty frame is copied empty";
    EXPECT_TRUE(copy.Images()[2].IsEmpty());

    // The copy is independent of its source.
    image.ClearImage();
    EXPECT_EQ(f0.FramePixel(2, 1), 1);
    auto clone = copy.Clone();
    EXPECT_EQ(clone->Width(), copy.Width());
    EXPECT_FALSE(clone->Empty());
    // Assigning null is the way to empty an image, not an error.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
}

TEST_F(ImageModelTest, CopiedTextComesBackInLinesOf255Bytes) {
    TGIFSubImage& frame = AddFrame(0, 0, 1, 1);
    auto& comment = frame.AddExtension<TGIFCommentExtension>();
    // Text is stored in sub-blocks of at most 255 bytes, so 300 becomes 255 + 45. An empty line
    // vanishes, since a sub-block of length zero would end the list.
    comment.Lines = {std::string(300, 'a'), "", "end"};
    auto& text = frame.AddExtension<TGIFTextExtension>();
    // 513 is 0x0201, two different bytes, so a lost high byte or swapped order would show: swapped
    // it would be 258.
    text.GridLeft = 513;
    text.CellHeight = 8;
    text.ForegroundIndex = 3;
    text.Lines = {"hello"};
    auto& unknown = frame.AddExtension<TGIFUnknownAppExtension>();
    unknown.Identifier = MakeAppIdentifier("LUMIGRAB1.0");
    unknown.Blocks = {{{1, 2, 3}}, {{4}}};

    TGIFSubImage copy(image);
    copy.Assign(frame);
    ASSERT_EQ(copy.Extensions().Count(), 3);
    auto& commentCopy = dynamic_cast<TGIFCommentExtension&>(copy.Extensions()[0]);
    EXPECT_EQ(commentCopy.Lines, (std::vector<std::string>{std::string(255, 'a'), std::string(45, 'a'), "end"}));
    auto& textCopy = dynamic_cast<TGIFTextExtension&>(copy.Extensions()[1]);
    EXPECT_EQ(textCopy.GridLeft, 513);
    EXPECT_EQ(textCopy.CellHeight, 8);
    EXPECT_EQ(textCopy.ForegroundIndex, 3);
    EXPECT_EQ(textCopy.Lines, std::vector<std::string>{"hello"});
    auto& unknownCopy = dynamic_cast<TGIFUnknownAppExtension&>(copy.Extensions()[2]);
    EXPECT_EQ(unknownCopy.Identifier, MakeAppIdentifier("LUMIGRAB1.0"));
    EXPECT_EQ(unknownCopy.Blocks, unknown.Blocks);
    EXPECT_EQ(copy.NeededVersion(), 2);

    // Without a check for the same object, clearing the target first would destroy the very
    // extensions that are to be copied.
    copy.Assign(copy);  // onto itself: nothing
    EXPECT_EQ(copy.Extensions().Count(), 3);
}

TEST_F(ImageModelTest, ClearingAFrameDropsEverythingButItsPlace) {
    TGIFSubImage& frame = AddFrame(2, 3, 4, 4);
    frame.ColorMap().AppendColor(MakeColor(1, 1, 1));
    frame.AddExtension<TGIFGraphicControlExtension>().SetTransparent(true);
    // Gives the frame a bitmap to lose, so that the last check does not pass simply because none
    // was ever set.
    frame.SetBitmap(gfx::Bitmap(4, 4, gfx::PixelFormat::Bits8));
    frame.Clear();
    EXPECT_TRUE(frame.IsEmpty());
    EXPECT_EQ(frame.Width(), 0);
    EXPECT_EQ(frame.ColorMap().Count(), 0);
    EXPECT_EQ(frame.Extensions().Count(), 0);
    EXPECT_FALSE(frame.Transparent());
    EXPECT_EQ(frame.GraphicControlExtension(), nullptr);
    EXPECT_FALSE(frame.Bitmap().has_value());
}

TEST_F(ImageModelTest, IndexedBitmapsBecomeFramesWithTheirColourTable) {
    for (gfx::PixelFormat format : {gfx::PixelFormat::Bits1, gfx::PixelFormat::Bits4, gfx::PixelFormat::Bits8}) {
        // For 8 bits the table still has only 16 entries, so the count checked below shows that
        // the frame's table is not padded to 256.
        const int colors = format == gfx::PixelFormat::Bits1 ? 2 : 16;
        gfx::Bitmap bitmap(5, 3, format);
        std::vector<gfx::Rgb> table;
        for (int i = 0; i < colors; ++i) table.push_back({std::uint8_t(i * 10), 0, 1});
        bitmap.SetColorTable(table);
        // The pattern varies in both directions and stays inside the table: with 16 colours pixel
        // (4, 2) gets 14. The width 5 is no multiple of the 8 or 2 pixels a byte holds at 1 or 4
        // bits.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) bitmap.SetPixelIndex(x, y, std::uint8_t((x * 3 + y) % colors));

        // A new image for each format keeps the screen size and frame count from carrying over
        // between rounds.
        TGIFImage target;
        TGIFSubImage& frame = target.Images()[target.AddFrame(bitmap)];
        EXPECT_EQ(target.Width(), 5);
        EXPECT_EQ(target.Height(), 3);
        EXPECT_EQ(frame.ColorMap().Count(), colors);
        EXPECT_TRUE(std::equal(table.begin(), table.end(), frame.ColorMap().Entries().begin()));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(frame.FramePixel(x, y), bitmap.PixelIndex(x, y));
        ASSERT_TRUE(frame.Bitmap().has_value());
        EXPECT_EQ(*frame.Bitmap(), bitmap);
    }

    // A bitmap without pixels is no error: it takes the next index, here 0 because the fixture's
    // image has no frames yet.
    gfx::Bitmap nothing;
    EXPECT_EQ(image.AddFrame(nothing), 0);
    EXPECT_TRUE(image.Images()[0].IsEmpty()) << "an empty bitmap still gives a frame";
}
