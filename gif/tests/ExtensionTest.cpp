/*
 * Builds extension records byte by byte, passes them to ReadExtension and checks the object,
 * exception text or warning that comes out. The fixture ties one frame to one image and attaches a
 * warning log to it, so a read is judged by what it returns, throws, logs or changes in the frame.
 * The last test replaces an entry in the list behind TExtensionList::Instance(), which outlives
 * the fixture, so it has to put the entry back.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "gif/GIFImage.h"
#include "gif/tests/Warnings.h"

using namespace gif;

namespace {

// Taking ints allows values above 0x7F without a narrowing error, and push_back keeps zero bytes
// that a C string would end at.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

struct ExtensionTest : ::testing::Test {
    TGIFImage image;
    // Constructed from image, so image has to stay declared above it.
    TGIFSubImage frame{image};
    test::WarningLog warnings;
    void SetUp() override { warnings.Attach(image); }

    std::unique_ptr<TGIFExtension> Read(const std::string& bytes) {
        std::istringstream in(bytes);
        return ReadExtension(frame, in);
    }
    std::string ErrorReading(const std::string& bytes) {
        try {
            Read(bytes);
        } catch (const GIFException& e) {
            return e.what();
        }
        return "no error";
    }
};

}  // namespace

TEST_F(ExtensionTest, ApplicationBlocksAreMadeByTheirIdentifier) {
    // After the size 3 come the id 1 and the count, low byte first: 0x05 0x00 is 5. The last zero
    // ends the blocks.
    const std::string loopData = Bytes({0x03, 0x01, 0x05, 0x00, 0x00});
    for (const char* id : {"NETSCAPE2.0", "ANIMEXTS1.0"}) {
        auto extension = Read(Bytes({0x21, 0xFF, 0x0B}) + id + loopData);
        auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension.get());
        ASSERT_NE(loop, nullptr) << id;
        EXPECT_EQ(loop->LoopCount, 5);
        EXPECT_EQ(loop->Identifier, MakeAppIdentifier(id)) << "the identifier read is kept";
    }
    auto other = Read(Bytes({0x21, 0xFF, 0x0B}) + "XMP DataXMP" + Bytes({0x02, 0x41, 0x42, 0x00}));
    auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(other.get());
    ASSERT_NE(unknown, nullptr);
    ASSERT_EQ(unknown->Blocks.size(), 1u);
    EXPECT_EQ(unknown->Blocks[0].data, (std::vector<std::uint8_t>{0x41, 0x42}));
}

TEST_F(ExtensionTest, BrokenFileFormsAreRefusedWithTheirMessage) {
    struct Case { std::string bytes, message; };
    // The comment promises five bytes and holds one; the loop blocks have size 2 instead of 3,
    // then id 2 instead of 1; the last identifier has 10 bytes instead of 11.
    const Case cases[] = {
        {Bytes({0x2C, 0xF9}), "Invalid extension introducer"},
        {Bytes({0x21, 0x77, 0x00}), "Unknown extension type"},
        {Bytes({0x21, 0xFE, 0x05, 0x41}), "Premature end of data"},
        {Bytes({0x21, 0xFF, 0x0B}) + "NETSCAPE2.0" + Bytes({0x02, 0x01, 0x00, 0x00}), "Invalid GIF data"},
        {Bytes({0x21, 0xFF, 0x0B}) + "NETSCAPE2.0" + Bytes({0x03, 0x02, 0x00, 0x00, 0x00}), "Invalid GIF data"},
        {Bytes({0x21, 0xFF, 0x0A}) + "NETSCAPE2." + Bytes({0x00}), "Unsupported Application Extension block size"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorReading(c.bytes), c.message) << c.message;
}

TEST_F(ExtensionTest, AShortGraphicControlRecordOnlyWarns) {
    // The size byte promises four bytes but only two follow. The flags byte 0x01 did arrive, so
    // its transparent bit must still reach the control and the frame.
    auto extension = Read(Bytes({0x21, 0xF9, 0x04, 0x01, 0x0A}));
    auto* control = dynamic_cast<TGIFGraphicControlExtension*>(extension.get());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(warnings.messages, std::vector<std::string>{"Premature end of data"});
    EXPECT_TRUE(control->Transparent());
    EXPECT_TRUE(frame.Transparent());
    EXPECT_EQ(frame.GraphicControlExtension(), control);
}

TEST_F(ExtensionTest, TheLatestRegistrationWins) {
    // Static storage lets the lambda count without a capture.
    static int made = 0;
    TExtensionList::Instance().Register(TGIFCommentExtension::kLabel, [](TGIFSubImage& f, std::istream& in) {
        ++made;
        auto comment = std::make_unique<TGIFCommentExtension>(f);
        comment->LoadFromStream(in);
        comment->Lines.push_back("seen");
        return std::unique_ptr<TGIFExtension>(std::move(comment));
    });
    auto extension = Read(Bytes({0x21, 0xFE, 0x01, 0x41, 0x00}));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(dynamic_cast<TGIFCommentExtension&>(*extension).Lines, (std::vector<std::string>{"A", "seen"}));
    // Restore the ordinary kind for the other tests.
    TExtensionList::Instance().Register(TGIFCommentExtension::kLabel, [](TGIFSubImage& f, std::istream& in) {
        auto comment = std::make_unique<TGIFCommentExtension>(f);
        comment->LoadFromStream(in);
        return std::unique_ptr<TGIFExtension>(std::move(comment));
    });
}
