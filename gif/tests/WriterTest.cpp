/*
 * Checks byte for byte what saving a TGIFImage writes, and has giflib decode some of the files as
 * a second opinion. The fixture's helpers give an image colours and frames, Write turns it into a
 * string, and the tests look at fixed offsets in it. Those offsets follow the GIF layout: 13 bytes
 * of header and screen descriptor, 3 bytes for each global table entry as padded, then the
 * extensions and frames. Other tests save to the temporary folder and check what is left there
 * after a save that fails or replaces an older file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gif/GIFImage.h"
#include "testsupport/GiflibDecoder.h"

using namespace gif;
using gfx::MakeColor;

namespace {

// Takes numbers and not a string literal, so zero bytes do not end the text early.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

std::string Write(const TGIFImage& image) {
    std::ostringstream out;
    image.SaveToStream(out);
    return out.str();
}

// googletest makes a new fixture for each test, so every test starts with an empty image.
struct WriterTest : ::testing::Test {
    TGIFImage image;

    // Fills the frame before handing it to the image, then returns a reference to the frame the
    // image now owns. The copy does not check its length, so `pixels` must hold at most width *
    // height values; pixels not given keep the value they have in a new frame.
    TGIFSubImage& AddFrame(int width, int height, std::vector<std::uint8_t> pixels = {}) {
        auto frame = std::make_unique<TGIFSubImage>(image);
        frame->SetFrameBounds(0, 0, width, height);
        std::copy(pixels.begin(), pixels.end(), frame->Data().begin());
        return image.Images()[image.AddFrame(std::move(frame))];
    }
    // Adds to the colours already there. Green and blue are never zero, so these entries differ
    // from the zero bytes that pad a table.
    void GlobalColors(int count) {
        for (int i = 0; i < count; ++i) image.GlobalColorMap().AppendColor(MakeColor(std::uint8_t(i), 1, 2));
    }
};

}  // namespace

TEST_F(WriterTest, TheSmallestStillImageIs35Bytes) {
    image.GlobalColorMap().AppendColor(gfx::kBlack);
    image.GlobalColorMap().AppendColor(gfx::kWhite);
    AddFrame(2, 1, {1, 1});
    // The 35 bytes are 6 of signature, 7 of screen descriptor, 6 of colours, 10 of image
    // descriptor, 1 for the code size, 4 of pixel data with its length and end, and the trailer.
    // The data bytes 0x4C 0x0A hold four 3-bit codes, lowest bits first: 4 (clear), 1, 1 and 5
    // (end).
    EXPECT_EQ(Write(image), Bytes({0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x02, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
                                   0x01, 0x00, 0x00, 0x02, 0x02, 0x4C, 0x0A, 0x00, 0x3B}));
}

TEST_F(WriterTest, AnAnimationStartsWithTheLoopAndGraphicControlBlocks) {
    GlobalColors(2);
    TGIFSubImage& frame = AddFrame(1, 1, {0});
    frame.AddExtension<TGIFAppExtNSLoop>();
    frame.AddExtension<TGIFGraphicControlExtension>().SetDelay(0x1234);
    const std::string file = Write(image);
    EXPECT_EQ(file.substr(0, 6), "GIF89a");
    // The extensions appear in the order they were added. The delay 0x1234 is stored low byte
    // first, as 0x34 0x12, and the final 0x2C shows that the image descriptor follows at once.
    const std::string blocks = Bytes({0x21, 0xFF, 0x0B, 0x4E, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2E,
                                      0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x34, 0x12, 0x00,
                                      0x00, 0x2C});
    EXPECT_EQ(file.substr(13 + 6, blocks.size()), blocks);
}

TEST_F(WriterTest, TheGlobalTableIsPaddedToWhatTheDescriptorDeclares) {
    struct Case { int colors, written, sizeField; };
    // A size field of n declares 2^(n + 1) entries, so 5 colours need n = 2 and are padded to 8.
    for (auto c : {Case{1, 2, 0}, Case{2, 2, 0}, Case{3, 4, 1}, Case{5, 8, 2}, Case{129, 256, 7}}) {
        // The fixture's image is used for all cases; without clearing it, colours and frames of
        // earlier cases would add up.
        image.ClearImage();
        GlobalColors(c.colors);
        AddFrame(1, 1);
        const std::string file = Write(image);
        EXPECT_EQ(std::uint8_t(file[10]) & 0x07, c.sizeField) << c.colors;
        EXPECT_EQ(std::uint8_t(file[10]) >> 4 & 0x07, c.sizeField) << "colour resolution";
        // The image descriptor must start right behind the padding: for 3 colours at 13 + 4 * 3 =
        // 25.
        EXPECT_EQ(file[13 + c.written * 3], 0x2C) << c.colors;
        EXPECT_EQ(file.substr(13 + c.colors * 3, (c.written - c.colors) * 3),
                  std::string(std::size_t(c.written - c.colors) * 3, '\0'));
    }
}

TEST_F(WriterTest, ALargerLocalTableWidensTheGlobalTable) {
    GlobalColors(4);
    TGIFSubImage& frame = AddFrame(1, 1);
    for (int i = 0; i < 16; ++i) frame.ColorMap().AppendColor(MakeColor(0, std::uint8_t(i), 0));
    const std::string file = Write(image);
    // 0x80 says that a global table follows, 0x30 gives a colour resolution of 4 bits, and 0x03
    // declares 16 entries although only 4 colours were added.
    EXPECT_EQ(std::uint8_t(file[10]), 0x80 | 0x30 | 0x03);
    EXPECT_EQ(file[13 + 16 * 3], 0x2C);
    // The flags are the last of the descriptor's 10 bytes, after the separator and four 16-bit
    // numbers.
    EXPECT_EQ(std::uint8_t(file[13 + 16 * 3 + 9]), 0x80 | 0x03) << "local table flags";

    const auto decoded = test::DecodeWithGiflib(file);
    EXPECT_EQ(decoded.globalColors.size(), 16u);
    EXPECT_EQ(decoded.frames.at(0).localColors.size(), 16u);
}

TEST_F(WriterTest, DescriptorFlagsAreRecomputed) {
    GlobalColors(2);
    image.GlobalColorMap().SetSorted(true);
    TGIFSubImage& plain = AddFrame(1, 1);
    plain.SetPackedFlags(0xFF);  // keeps interlace and reserved bits only
    TGIFSubImage& local = AddFrame(1, 1);
    local.ColorMap().AppendColor(gfx::kBlack);
    local.ColorMap().AppendColor(gfx::kWhite);
    local.ColorMap().AppendColor(gfx::kSilver);
    local.SetInterlaced(true);
    const std::string file = Write(image);
    EXPECT_EQ(file.substr(0, 6), "GIF87a") << "a sorted global table alone does not need 89a";
    // Table present, 2 bits of colour resolution, sorted, 4 entries. The size comes from the
    // 3-colour local table of the second frame, which is why the first frame starts at 13 + 4 * 3
    // and not at 13 + 2 * 3.
    EXPECT_EQ(std::uint8_t(file[10]), 0x80 | 0x10 | 0x08 | 0x01);
    const std::size_t first = 13 + 4 * 3;
    // Of 0xFF only interlace (0x40) and the reserved bits (0x18) remain. The bits for a local
    // table, sorting and table size are dropped, as this frame has no table.
    EXPECT_EQ(std::uint8_t(file[first + 9]), 0x58);
    EXPECT_EQ(plain.PackedFlags(), 0xFF) << "writing leaves the model alone";
    // Starts behind the first descriptor and the first 4 bytes of its pixel data, so that a 0x2C
    // among them is not taken for the second frame.
    const std::size_t second = file.find('\x2C', first + 10 + 4);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(std::uint8_t(file[second + 9]), 0x81) << "a frame with its own table is never interlaced";
}

TEST_F(WriterTest, AnEmptyFrameWritesOnlyItsExtensions) {
    GlobalColors(2);
    AddFrame(1, 1);
    // Without bounds the frame stays empty. The trailer 0x3B must come directly after its graphic
    // control block, with no image descriptor between them.
    auto frame = std::make_unique<TGIFSubImage>(image);
    frame->AddExtension<TGIFGraphicControlExtension>().SetDelay(5);
    image.AddFrame(std::move(frame));
    const std::string file = Write(image);
    const std::string tail = Bytes({0x21, 0xF9, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00, 0x3B});
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
}

TEST_F(WriterTest, CommentLinesAreCutInto255ByteBlocks) {
    GlobalColors(2);
    AddFrame(1, 1).AddExtension<TGIFCommentExtension>().Lines = {std::string(300, 'x'), ""};
    const std::string file = Write(image);
    // The 300 characters become a full block of 255 (0xFF) and one of 45 (0x2D).
    const std::string expected = Bytes({0x21, 0xFE, 0xFF}) + std::string(255, 'x') + Bytes({0x2D}) +
                                 std::string(45, 'x') + Bytes({0x00, 0x2C});
    EXPECT_EQ(file.substr(13 + 6, expected.size()), expected);
}

TEST_F(WriterTest, ALoopBlockWithABufferSizeCarriesIt) {
    GlobalColors(2);
    AddFrame(1, 1).AddExtension<TGIFAppExtNSLoop>().BufferSize = 1000;
    const std::string file = Write(image);
    // The buffer size takes a second sub-block of 5 bytes: the id 2, then 1000 = 0x3E8 as four
    // bytes, lowest first.
    EXPECT_NE(file.find(Bytes({0x03, 0x01, 0x00, 0x00, 0x05, 0x02, 0xE8, 0x03, 0x00, 0x00, 0x00, 0x2C})),
              std::string::npos);
}

TEST_F(WriterTest, AnImageWithoutFramesWritesNothing) {
    std::vector<std::pair<ProgressStage, int>> progress;
    image.OnProgress = [&](const Graphic&, ProgressStage stage, int percent, const std::string& message) {
        EXPECT_EQ(message, "Saving...");
        progress.emplace_back(stage, percent);
    };
    std::ostringstream out;
    try {
        image.SaveToStream(out);
        FAIL() << "wrote an image without frames";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Unsupported GIF version");
    }
    // The exception has to come before the first byte is written, and the progress handler still
    // gets its closing call.
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(progress, (std::vector<std::pair<ProgressStage, int>>{{ProgressStage::Starting, 0},
                                                                   {ProgressStage::Ending, 0}}));
}

TEST_F(WriterTest, ProgressCountsTheFramesWritten) {
    GlobalColors(2);
    for (int i = 0; i < 3; ++i) AddFrame(1, 1);
    std::vector<int> percents;
    image.OnProgress = [&](const Graphic&, ProgressStage, int percent, const std::string&) { percents.push_back(percent); };
    Write(image);
    // One call at the start, one after each frame and one at the end. The shares are rounded to
    // the nearest percent, so two of three frames give 67.
    EXPECT_EQ(percents, (std::vector<int>{0, 33, 67, 100, 100}));
}

TEST_F(WriterTest, AColourOutsideTheTableStopsTheFile) {
    GlobalColors(2);
    // Index 3 does not exist in a table of 2 entries.
    AddFrame(2, 1, {0, 3});
    EXPECT_THROW(Write(image), GIFException);
}

TEST_F(WriterTest, SavesToAFile) {
    GlobalColors(2);
    AddFrame(2, 1, {1, 1});
    const auto path = std::filesystem::temp_directory_path() / "lumigrab_writer_test.gif";
    image.SaveToFile(path);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    EXPECT_EQ(bytes, Write(image));
    // A missing folder is not created; the save throws.
    EXPECT_THROW(image.SaveToFile(std::filesystem::temp_directory_path() / "no such folder" / "x.gif"), std::exception);
}

namespace {

// Reads in binary mode, so no line ends are changed. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(SaveToFile, AFailedSaveLeavesTheTargetAndItsFolderAsTheyWere) {
    const auto folder = std::filesystem::temp_directory_path() / "lumigrab_failed_save_test";
    // Remains of an aborted run would otherwise appear in the folder listing below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto target = folder / "earlier.gif";
    const std::string earlier = "GIF89a: the user's earlier picture";

    struct Case {
        const char* what;
        void (*make)(TGIFImage&);
        // A null message accepts whatever text the exception has.
        const char* message;
    };
    const Case cases[] = {
        {"no frames", [](TGIFImage&) {}, "Unsupported GIF version"},
        {"a colour outside the table halfway",
         [](TGIFImage& image) {
             image.GlobalColorMap().AppendColor(gfx::kBlack);
             image.GlobalColorMap().AppendColor(gfx::kWhite);
             for (int i = 0; i < 2; ++i) {
                 auto frame = std::make_unique<TGIFSubImage>(image);
                 frame->SetFrameBounds(0, 0, 64, 64);
                 // Frame 0 gets a valid 0 at pixel 0, and frame 1 gets a 3 at pixel 4000 of 4096.
                 // With only 2 colours the save fails in the second frame, after a good first one.
                 frame->Data()[std::size_t(4000 * i)] = std::uint8_t(3 * i);
                 image.AddFrame(std::move(frame));
             }
         },
         nullptr},
    };
    for (const Case& c : cases) {
        // The stream is a temporary that closes at the end of this statement, so the earlier
        // content is in the file before the save starts.
        std::ofstream(target, std::ios::binary) << earlier;
        TGIFImage image;
        c.make(image);
        try {
            image.SaveToFile(target);
            ADD_FAILURE() << c.what << ": saved";
        } catch (const std::exception& e) {
            if (c.message) {
                EXPECT_EQ(std::string(e.what()), c.message) << c.what;
            }
        }
        EXPECT_EQ(ReadFile(target), earlier) << c.what;
        std::vector<std::filesystem::path> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path());
        // Any helper file the save leaves behind would be listed next to the target.
        EXPECT_EQ(left, std::vector<std::filesystem::path>{target}) << c.what;
    }
    std::filesystem::remove_all(folder);
}

TEST(SaveToFile, ASuccessfulSaveReplacesTheTargetWhole) {
    const auto target = std::filesystem::temp_directory_path() / "lumigrab_replaced_save_test.gif";
    // Longer than the new picture, so remains of the old content would show at the end of the
    // file.
    std::ofstream(target, std::ios::binary) << std::string(5000, 'x');
    TGIFImage image;
    image.GlobalColorMap().AppendColor(gfx::kBlack);
    image.GlobalColorMap().AppendColor(gfx::kWhite);
    auto frame = std::make_unique<TGIFSubImage>(image);
    frame->SetFrameBounds(0, 0, 3, 2);
    // Pixel 4 is the middle one of the second row, as rows are 3 wide.
    frame->Data()[4] = 1;
    image.AddFrame(std::move(frame));
    image.SaveToFile(target);
    const std::string written = ReadFile(target);
    std::filesystem::remove(target);
    EXPECT_EQ(written, Write(image));
    EXPECT_EQ(test::DecodeWithGiflib(written).frames.at(0).pixels, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0}));
}

// The code size follows the highest index in the pixels and not the table: index 3 fits in 2 bits,
// 4 needs 3 and 8 needs 4, even with 16 colours. Two is the smallest size, so a frame of ones also
// gets 2.
TEST_F(WriterTest, CodesStartFromTheHighestIndexAFrameUses) {
    struct Case {
        int colors;
        std::vector<std::uint8_t> pixels;
        int codeSize;
    };
    const Case cases[] = {
        {16, {0, 1, 1, 0}, 2}, {16, {0, 3, 2, 1}, 2}, {16, {0, 4, 0, 0}, 3},
        {16, {7, 7, 7, 7}, 3}, {16, {0, 8, 0, 0}, 4}, {16, {15, 0, 0, 0}, 4},
        {2, {1, 1, 1, 1}, 2},  {256, {0, 0, 0, 2}, 2}, {256, {200, 0, 0, 0}, 8},
    };
    for (const Case& c : cases) {
        TGIFImage picture;
        for (int i = 0; i < c.colors; ++i) picture.GlobalColorMap().AppendColor(MakeColor(std::uint8_t(i), 7, 9));
        auto frame = std::make_unique<TGIFSubImage>(picture);
        frame->SetFrameBounds(0, 0, 2, 2);
        std::copy(c.pixels.begin(), c.pixels.end(), frame->Data().begin());
        picture.AddFrame(std::move(frame));
        const std::string file = Write(picture);
        // The colour counts 2, 16 and 256 are powers of two, so there is no padding to add.
        const std::size_t descriptor = 13 + 3 * std::size_t(c.colors);
        ASSERT_EQ(file[descriptor], 0x2C) << c.colors;
        // These frames have no local table, so the code size follows the 10-byte descriptor
        // directly.
        EXPECT_EQ(int(file[descriptor + 10]), c.codeSize) << c.colors << " colours, pixel " << int(c.pixels[1]);
        const auto decoded = test::DecodeWithGiflib(file);
        ASSERT_EQ(decoded.frames.size(), 1u);
        EXPECT_EQ(decoded.frames[0].pixels, c.pixels);
        EXPECT_EQ(int(decoded.globalColors.size()), c.colors) << "the table keeps its size";
    }
}
