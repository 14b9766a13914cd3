/*
 * Checks the artwork in the source tree against the resource script, the id header and the sizes
 * the window layout uses. RcPictures reads pairs of id and file from the script, DecodePicture
 * loads the JPEG behind an id, and Measure reduces a bitmap to figures for brightness and colour.
 * kPictures states what is expected, so a new picture needs a row there as well as a line in the
 * script.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/Jpeg.h"

using namespace gfx;

namespace {

// The file names in Lumigrab.rc are resolved against this directory, not against the script's own
// folder.
const std::filesystem::path kRoot = LUMIGRAB_SOURCE_DIR;

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // ASSERT_TRUE cannot be used in a function that returns a value. A missing file is therefore
    // recorded as a failure, and the function goes on to return an empty string.
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// name -> what a regular expression with two groups captures across the text.
std::map<std::string, std::string> Pairs(const std::string& text, const std::string& pattern) {
    std::map<std::string, std::string> out;
    // With multiline, ^ matches at the start of each line and not just at the start of the text.
    const std::regex re(pattern, std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        // emplace keeps the first value of a repeated name and reports false, so a duplicate fails
        // the test instead of replacing the earlier entry.
        const auto [_, fresh] = out.emplace((*it)[1].str(), (*it)[2].str());
        EXPECT_TRUE(fresh) << "listed twice: " << (*it)[1];
    }
    return out;
}

// The JPEG that Lumigrab.rc stores under a resource id.
std::map<std::string, std::string> RcPictures() {
    // Only RCDATA lines whose name starts with IDR_ match, so the icon's entry is left out.
    return Pairs(ReadText(kRoot / "app/resources/Lumigrab.rc"), R"re(^\s*(IDR_\w+)\s+RCDATA\s+"([^"]+)")re");
}

Bitmap DecodePicture(const std::string& id) {
    const auto pictures = RcPictures();
    const auto it = pictures.find(id);
    if (it == pictures.end()) {
        ADD_FAILURE() << id << " is not in Lumigrab.rc";
        return {};
    }
    return DecodeJpeg(ReadBytes(kRoot / it->second));
}

// Any skips the corner check in the test below.
enum class Panel { Black, White, Any };

struct Picture {
    const char* id;
    int width;
    int height;
    Panel panel;  // the panel the picture lies on; its corners must blend in
};

// The calculator sizes repeat the rectangles in the main window, such as 40 by 50 for IMG_TI82_N,
// so change both together.
constexpr Picture kPictures[] = {
    {"IDR_LOGO", 119, 33, Panel::Black},   {"IDR_EMBLEM", 23, 15, Panel::Any},
    {"IDR_TI82_N", 40, 50, Panel::White},  {"IDR_TI82_D", 40, 50, Panel::White},
    {"IDR_TI83_N", 40, 50, Panel::White},  {"IDR_TI83_D", 40, 50, Panel::White},
    {"IDR_TI85_N", 40, 50, Panel::White},  {"IDR_TI85_D", 40, 50, Panel::White},
    {"IDR_TI86_N", 40, 50, Panel::White},  {"IDR_TI86_D", 40, 50, Panel::White},
    {"IDR_TI89_N", 40, 50, Panel::White},  {"IDR_TI89_D", 40, 50, Panel::White},
    {"IDR_TI92_N", 58, 45, Panel::White},  {"IDR_TI92_D", 58, 45, Panel::White},
};

// The distance between the strongest and the weakest channel: 0 for any grey, and 110 for (200,
// 120, 90).
int Chroma(Color c) {
    const auto [lo, hi] = std::minmax({RedOf(c), GreenOf(c), BlueOf(c)});
    return hi - lo;
}

// The weights add up to 1000, so white gives 255 and the result stays within 0 to 255. Pure green
// gives 587 * 255 / 1000, cut to 149.
int Luma(Color c) { return (299 * RedOf(c) + 587 * GreenOf(c) + 114 * BlueOf(c)) / 1000; }

struct Tones {
    double meanLuma = 0;
    double meanChroma = 0;
    int maxChroma = 0;
};

// Needs a bitmap with at least one pixel, since the sums are divided by the pixel count.
Tones Measure(const Bitmap& b) {
    Tones t;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const Color c = b.PixelColor(x, y);
            t.meanLuma += Luma(c);
            t.meanChroma += Chroma(c);
            t.maxChroma = std::max(t.maxChroma, Chroma(c));
        }
    const double n = double(b.Width()) * b.Height();
    t.meanLuma /= n;
    t.meanChroma /= n;
    return t;
}

}  // namespace

TEST(Artwork, ResourceScriptStoresEachPictureOnceUnderItsOwnId) {
    const auto pictures = RcPictures();
    std::set<std::string> files;
    for (const auto& [id, file] : pictures) files.insert(file);
    // The set drops repeated file names, so equal sizes mean that each id has a file of its own.
    EXPECT_EQ(files.size(), pictures.size()) << "two ids share one file";

    std::set<std::string> expected;
    for (const auto& p : kPictures) expected.insert(p.id);
    std::set<std::string> listed;
    for (const auto& [id, file] : pictures) listed.insert(id);
    // Comparing whole sets catches a picture missing from the script as well as one missing from
    // kPictures.
    EXPECT_EQ(listed, expected);

    // Every id has a number of its own, and the icon keeps id 1.
    const auto numbers = Pairs(ReadText(kRoot / "app/resources/ResourceIds.h"), R"(^#define\s+(\w+)\s+(\d+))");
    std::set<std::string> distinct;
    for (const auto& [name, number] : numbers) distinct.insert(number);
    EXPECT_EQ(distinct.size(), numbers.size());
    for (const auto& id : expected) EXPECT_TRUE(numbers.contains(id)) << id;
    // at throws if MAINICON is not defined, which fails the test too.
    EXPECT_EQ(numbers.at("MAINICON"), "1");
}

TEST(Artwork, PicturesDecodeAtTheirLayoutSizeAndBlendWithTheirPanel) {
    for (const auto& p : kPictures) {
        SCOPED_TRACE(p.id);
        const Bitmap b = DecodePicture(p.id);
        // The size checks end the test on a mismatch, because the corner positions below are
        // worked out from the expected size.
        ASSERT_EQ(b.Width(), p.width);
        ASSERT_EQ(b.Height(), p.height);
        EXPECT_EQ(b.Format(), PixelFormat::Bits24);
        if (p.panel == Panel::Any) continue;
        for (const auto& [x, y] : {std::pair{0, 0}, {p.width - 1, 0}, {0, p.height - 1}, {p.width - 1, p.height - 1}}) {
            const Color c = b.PixelColor(x, y);
            const int darkest = std::min({RedOf(c), GreenOf(c), BlueOf(c)});
            const int brightest = std::max({RedOf(c), GreenOf(c), BlueOf(c)});
            // JPEG is lossy, so the corners need not be pure white or black. On white, (250, 244,
            // 238) fails because its darkest channel is below 240.
            if (p.panel == Panel::White)
                EXPECT_GE(darkest, 240) << "corner " << x << "," << y;
            else
                EXPECT_LE(brightest, 16) << "corner " << x << "," << y;
        }
    }
}

TEST(Artwork, DimmedPictureIsAPaleGreyCopyOfItsColouredTwin) {
    // The TI-83 Plus and TI-92 Plus are not listed, as they have no pictures of their own.
    for (const char* model : {"TI82", "TI83", "TI85", "TI86", "TI89", "TI92"}) {
        SCOPED_TRACE(model);
        const Bitmap coloured = DecodePicture(std::string("IDR_") + model + "_N");
        const Bitmap dimmed = DecodePicture(std::string("IDR_") + model + "_D");
        ASSERT_EQ(dimmed.Width(), coloured.Width());
        ASSERT_EQ(dimmed.Height(), coloured.Height());
        const Tones n = Measure(coloured);
        const Tones d = Measure(dimmed);
        // With a mean of 120 for the coloured picture, the dimmed one must be above 140.
        EXPECT_GT(d.meanLuma, n.meanLuma + 20) << "not paler";
        EXPECT_LT(d.meanChroma, n.meanChroma / 2) << "not less saturated";
        EXPECT_LE(d.maxChroma, 12) << "not grey";
        // The maximum is used instead of the mean, so a mostly white picture passes if at least
        // one pixel is strongly coloured.
        EXPECT_GE(n.maxChroma, 60) << "coloured picture has no colour";
    }
}
