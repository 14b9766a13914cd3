/*
 * Checks colour reduction with dithering, from worked examples of a few pixels up to large
 * generated pictures. The small cases fix rounding, error weights and scan direction by hand. The
 * larger ones compare the optimised conversion with plain::Convert, a reference implementation,
 * for each listed dither kind. Two tests drive a ditherer directly, since it can take a whole row
 * or single pixels; it carries errors and scan direction from row to row, so rows must be fed in
 * order, from the top. Pictures come from fixed seeds, which makes a failure repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "effects/Effects.h"
#include "testsupport/TestPictures.h"
#include "gif/ColorLookup.h"
#include "gif/Dither.h"
#include "gif/Reduction.h"
#include "testsupport/PlainReduction.h"

using namespace gif;
using gfx::Bitmap;

namespace {

Bitmap Grey(int width, int height, std::uint8_t v) {
    Bitmap b(width, height);
    b.Fill(gfx::MakeColor(v, v, v));
    return b;
}

std::vector<std::vector<int>> IndicesOf(const Bitmap& b) {
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < b.Height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < b.Width(); ++x) rows.back().push_back(b.PixelIndex(x, y));
    }
    return rows;
}

using Rows = std::vector<std::vector<int>>;

// Takes the source by value, so each conversion works on its own copy and a test can send one
// picture through several kinds.
Rows Reduce(Bitmap source, ReductionMethod method, DitherKind kind, int bits = 8) {
    return IndicesOf(ConvertToIndexed(source, method, kind, bits));
}

// Runs of the system greys (exact palette colours) with a few pixels a little off, so
// that small errors die out after a pixel or two and exact runs start again.
Bitmap GreysWithSlips(int width, int height, std::uint32_t seed) {
    // The standard fixes the output of this engine for a given seed, and the draws are reduced
    // with % instead of a library distribution, whose results may differ between platforms.
    std::mt19937 rng(seed);
    constexpr std::uint8_t kGreys[] = {0, 128, 192, 255};
    Bitmap b(width, height);
    // Declared outside the loops, so a run of one grey carries on from the end of a row into the
    // next.
    std::uint8_t grey = 192;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (rng() % 16 == 0) grey = kGreys[rng() % 4];
            int v = grey;
            // The slip lies between -10 and 3, mostly towards dark. Clamping turns some slips into
            // none: 0 stays 0 for a negative slip, and 255 stays 255 for a positive one.
            if (rng() % 40 == 0) v = std::clamp(v + int(rng() % 14) - 10, 0, 255);
            b.SetPixelColor(x, y, gfx::MakeColor(std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)));
        }
    return b;
}

// Rows made to test the skipping of exact palette colours with nothing carried (system
// greys): rows of off-palette greys leave large errors; rows of black or white right
// after them clamp whatever is carried and so spread nothing, while leaving large
// errors in the rows below; then rows of exact greys run with nothing carried, with an
// odd off-palette pixel followed by white, so that runs restart after a few errors of 0.
Bitmap ExactRunsAfterLargeErrors(int width, int height, std::uint32_t seed) {
    std::mt19937 rng(seed);
    constexpr std::uint8_t kGreys[] = {0, 128, 192, 255};
    // None of these is in kGreys, so each leaves an error when it is reduced.
    constexpr std::uint8_t kOff[] = {96, 160, 224, 40};
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y) {
        // Six rows make one cycle: row 0 is off-palette in blocks of 7 pixels, rows 1 and 2 are
        // solid black or white, and rows 3 to 5 are exact greys with exceptions. The solid colour
        // alternates from cycle to cycle: with seed 1, rows 1 and 2 are white, rows 7 and 8 black.
        const int phase = y % 6;
        for (int x = 0; x < width; ++x) {
            // The white exception can follow any pixel that is not white itself, exact greys
            // included. It reads the pixel just written, so x must run upwards, and the test for x
            // > 0 must come first. Exact greys change every 5 pixels and shift by one grey per
            // row: x 12 in row 3 gives (2 + 3) % 4 = 1, so 128.
            std::uint8_t v;
            if (phase == 0)
                v = kOff[(std::uint32_t(x) / 7 + seed) % 4];
            else if (phase <= 2)
                v = (y / 6 + seed) % 2 ? 255 : 0;
            else if (rng() % 9 == 0)
                v = kOff[rng() % 4];
            else if (x > 0 && gfx::RedOf(b.PixelColor(x - 1, y)) != 255 && rng() % 5 == 0)
                v = 255;
            else
                v = kGreys[(std::uint32_t(x) / 5 + std::uint32_t(y)) % 4];
            b.SetPixelColor(x, y, gfx::MakeColor(v, v, v));
        }
    }
    return b;
}

// The comparison loops below go through this list; a kind left out of it is not compared by them.
constexpr DitherKind kAllKinds[] = {DitherKind::NearestColor,
                                    DitherKind::FloydSteinbergDiffusion,
                                    DitherKind::StuckiDiffusion,
                                    DitherKind::SierraDiffusion,
                                    DitherKind::JarvisJudiceNinkeDiffusion,
                                    DitherKind::StevensonArceDiffusion,
                                    DitherKind::BurkesDiffusion};

}  // namespace

TEST(Dithering, GreyFourByTwoInBlackAndWhite) {
    struct Case { DitherKind kind; Rows rows; };
    // Burkes, top row: 100 -> 0; 100 + 816/32 = 125 -> 0; 100 + 1416/32 = 144 -> 1 (error -111);
    // 100 - 372/32 = 89 -> 0. Jarvis spreads over 48 and less to the next pixel, so its row climbs
    // through 100, 115 and 127 and turns white at 131. Without diffusion 100 stays below 128
    // everywhere.
    for (const auto& c : {Case{DitherKind::BurkesDiffusion, {{0, 0, 1, 0}, {1, 0, 1, 0}}},
                          Case{DitherKind::JarvisJudiceNinkeDiffusion, {{0, 0, 0, 1}, {1, 0, 1, 0}}},
                          Case{DitherKind::NearestColor, {{0, 0, 0, 0}, {0, 0, 0, 0}}}})
        EXPECT_EQ(Reduce(Grey(4, 2, 100), ReductionMethod::BlackWhite, c.kind), c.rows) << int(c.kind);
}

TEST(Dithering, BurkesCarriesAlongTheRow) {
    Bitmap b(3, 1);
    // 128 becomes white with error -127. The black pixel would drop to -31, is clamped to 0 and
    // passes nothing on. White receives 4 x -127, which makes it 255 - 15 = 240, still white.
    b.SetPixelColor(0, 0, gfx::MakeColor(128, 128, 128));
    b.SetPixelColor(1, 0, gfx::kBlack);
    b.SetPixelColor(2, 0, gfx::kWhite);
    EXPECT_EQ(Reduce(b, ReductionMethod::BlackWhite, DitherKind::BurkesDiffusion), (Rows{{1, 0, 1}}));
}

TEST(Dithering, NegativeErrorsRoundTowardsZero) {
    // 158 becomes white (error -97); 0 stays black (no error); the third pixel then
    // carries 4 x -97 = -388, read as (-388 + 16) / 32 = -11: 139 - 11 = 128 is white,
    // where rounding down (-12) would give 127, black.
    Bitmap b(3, 1);
    b.SetPixelColor(0, 0, gfx::MakeColor(158, 158, 158));
    // This pixel receives 8 x -97 = -776, about -23. Clamping to 0 discards that, so the third
    // pixel gets its error from the first one alone.
    b.SetPixelColor(1, 0, gfx::kBlack);
    b.SetPixelColor(2, 0, gfx::MakeColor(139, 139, 139));
    EXPECT_EQ(Reduce(b, ReductionMethod::BlackWhite, DitherKind::BurkesDiffusion), (Rows{{1, 0, 1}}));
}

TEST(Dithering, OnePixelWideTakesOnlyTheWeightsStraightAbove) {
    // Burkes: 100 -> 0 (e 100); 100 + 816/32 = 125 -> 0; 100 + 1016/32 = 131 -> 1; 100 - 976/32 = 70 -> 0.
    EXPECT_EQ(Reduce(Grey(1, 4, 100), ReductionMethod::BlackWhite, DitherKind::BurkesDiffusion),
              (Rows{{0}, {0}, {1}, {0}}));
    // JJN: 7 from above and 5 from two above: 100, 115, 127 stay black, 131 is white.
    EXPECT_EQ(Reduce(Grey(1, 4, 100), ReductionMethod::BlackWhite, DitherKind::JarvisJudiceNinkeDiffusion),
              (Rows{{0}, {0}, {0}, {1}}));
}

TEST(Dithering, GreyPicturesInGreyShadesCarryNoError) {
    Bitmap grey = testpictures::LcdPicture(70, 40, 9);
    grey.SetFormat(gfx::PixelFormat::Bits24);
    for (int y = 0; y < grey.Height(); ++y)
        for (int x = 0; x < grey.Width(); ++x) {
            // Copying one channel to all three makes each pixel a pure grey, which the grey
            // palette holds exactly. With no error to spread, each diffusion kind has to give the
            // same indices as the nearest colour.
            const std::uint8_t v = gfx::GreenOf(grey.PixelColor(x, y));
            grey.SetPixelColor(x, y, gfx::MakeColor(v, v, v));
        }
    const Rows nearest = Reduce(grey, ReductionMethod::GrayShades, DitherKind::NearestColor);
    for (DitherKind kind : kAllKinds) EXPECT_EQ(Reduce(grey, ReductionMethod::GrayShades, kind), nearest) << int(kind);
}

TEST(Dithering, SerpentineScanDecidesTheCellCache) {
    // Row 1 runs right to left, so its rightmost pixel reaches the shared cell first.
    const gfx::Palette palette{{0, 0, 0}, {100, 100, 100}};
    Bitmap b(2, 2);
    b.Fill(gfx::kWhite);
    // On its own, 48 is nearer to 0 and 55 nearer to 100. Going right to left, 55 is looked up
    // first and its answer, 1, is kept for the cell, so 48 gets 1 as well. A left-to-right scan
    // would give 0 for both.
    b.SetPixelColor(0, 1, gfx::MakeColor(48, 48, 48));
    b.SetPixelColor(1, 1, gfx::MakeColor(55, 55, 55));
    const Bitmap r = ConvertToIndexed(b, ReductionMethod::FixedPalette, DitherKind::NearestColor, 8, &palette);
    EXPECT_EQ(IndicesOf(r), (Rows{{1, 1}, {1, 1}}));
}

TEST(Dithering, RowsAgreeWithPixelByPixel) {
    // The whole-row loops against DitherPixel column by column and EndRow.
    const Bitmap picture = testpictures::RandomPicture(23, 9, 4);
    for (DitherKind kind : kAllKinds) {
        // Each path gets its own lookup. The fast lookup remembers the first answer for a cell, so
        // with a shared one the second path would reuse the first path's answers and a difference
        // in visiting order could stay hidden.
        TMonochromeLookup mono;
        TFastColorLookup fastA(gfx::Palette{{0, 0, 0}, {255, 0, 0}, {0, 200, 50}, {90, 90, 255}});
        TFastColorLookup fastB(gfx::Palette{{0, 0, 0}, {255, 0, 0}, {0, 200, 50}, {90, 90, 255}});
        TMonochromeLookup monoB;
        for (auto [a, b] : {std::pair<TColorLookup*, TColorLookup*>{&mono, &monoB}, {&fastA, &fastB}}) {
            // Created once per picture and not per row, because the errors for the rows below live
            // in the ditherer.
            auto byRow = MakeDitherer(kind, picture.Width(), *a);
            auto byPixel = MakeDitherer(kind, picture.Width(), *b);
            for (int y = 0; y < picture.Height(); ++y) {
                std::vector<std::uint8_t> rowOut(std::size_t(picture.Width())), pixelOut(rowOut.size());
                const std::uint8_t* src = picture.Row(y).data();
                byRow->DitherRow(src, rowOut.data());
                gfx::Rgb out;
                // The column leaves the picture at Width when scanning right and at -1 when
                // scanning left, so both ends are tested. Output goes to the current column, not
                // to a running counter, or leftward rows would come out mirrored.
                while (byPixel->CurrentColumn() >= 0 && byPixel->CurrentColumn() < picture.Width()) {
                    const int x = byPixel->CurrentColumn();
                    // Pixels are stored blue, green, red, while DitherPixel takes red first; hence
                    // the offsets 2, 1, 0.
                    pixelOut[std::size_t(x)] = byPixel->DitherPixel(src[3 * x + 2], src[3 * x + 1], src[3 * x], out);
                }
                // Single steps do not finish a row by themselves: EndRow does that, while
                // DitherRow includes it. The column and step compared below show that both paths
                // are then ready for the same next row.
                byPixel->EndRow();
                ASSERT_EQ(rowOut, pixelOut) << "kind " << int(kind) << " row " << y;
                EXPECT_EQ(byRow->CurrentColumn(), byPixel->CurrentColumn());
                EXPECT_EQ(byRow->ScanStep(), byPixel->ScanStep());
            }
        }
    }
}

TEST(Dithering, RowsAndPixelStepsMixFreely) {
    // Rows alternate between the row loop and DitherPixel on one ditherer, so each path
    // takes over the error rows the other left behind.
    const Bitmap picture = testpictures::RandomPicture(13, 8, 77);
    for (DitherKind kind : kAllKinds) {
        const plain::Indexed expected = plain::Convert(picture, ReductionMethod::GrayShades, kind, 8);
        TGrayScaleLookup lookup;
        // One ditherer serves the whole picture; a new one per row would start without errors and
        // hide a bad handover.
        auto ditherer = MakeDitherer(kind, picture.Width(), lookup);
        for (int y = 0; y < picture.Height(); ++y) {
            std::vector<std::uint8_t> indices(std::size_t(picture.Width()));
            const std::uint8_t* src = picture.Row(y).data();
            // Picks rows 1, 4 and 7. As the scan direction alternates, 1 and 7 run leftwards and 4
            // rightwards, so single steps are tried both ways, with handovers into and out of the
            // row loop.
            if (y % 3 == 1) {
                gfx::Rgb out;
                while (ditherer->CurrentColumn() >= 0 && ditherer->CurrentColumn() < picture.Width()) {
                    const int x = ditherer->CurrentColumn();
                    indices[std::size_t(x)] = ditherer->DitherPixel(src[3 * x + 2], src[3 * x + 1], src[3 * x], out);
                }
                ditherer->EndRow();
            } else {
                ditherer->DitherRow(src, indices.data());
            }
            ASSERT_EQ(indices, expected.rows[std::size_t(y)]) << "kind " << int(kind) << " row " << y;
        }
    }
}

TEST(Dithering, ExactColourRunsAfterLargeErrorsMatchThePlainReduction) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
        for (int width : {1, 2, 3, 9, 30, 61}) {
            // 25 rows hold four full cycles of six and the first row of a fifth. Widths 1 to 3 are
            // narrower than the reach of the wider kernels, so part of each error falls outside
            // the picture.
            const Bitmap picture = ExactRunsAfterLargeErrors(width, 25, seed);
            for (DitherKind kind : kAllKinds) {
                const plain::Indexed expected = plain::Convert(picture, ReductionMethod::SystemGrays, kind, 8);
                Rows rows;
                // The reference keeps its indices in another element type, so each row is copied
                // into the int rows that Reduce returns.
                for (const auto& row : expected.rows) rows.emplace_back(row.begin(), row.end());
                ASSERT_EQ(Reduce(picture, ReductionMethod::SystemGrays, kind), rows)
                    << "seed " << seed << " width " << width << " kind " << int(kind);
            }
        }
}

TEST(Dithering, FastPathsMatchThePlainReductions) {
    std::vector<Bitmap> pictures;
    // Single rows, single columns and very narrow pictures put most pixels at an edge. The seed
    // comes from the size, 307 for 3 x 7, so each size has its own content.
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 3}, {2, 8}, {3, 1}, {3, 7}, {5, 4}, {31, 17}})
        pictures.push_back(testpictures::RandomPicture(w, h, std::uint32_t(w * 100 + h)));
    // Saturated colours side by side carry the largest errors there are, of both signs.
    Bitmap saturated(29, 13);
    constexpr gfx::Color kSaturated[] = {gfx::MakeColor(255, 0, 255), gfx::MakeColor(0, 255, 0),
                                         gfx::MakeColor(255, 255, 0), gfx::MakeColor(0, 0, 255)};
    // The next pixel to the right is the next colour in the list, and the one below is two further
    // on. Magenta beside green differs by 255 in each channel.
    for (int y = 0; y < saturated.Height(); ++y)
        for (int x = 0; x < saturated.Width(); ++x) saturated.SetPixelColor(x, y, kSaturated[(x + 2 * y) % 4]);
    pictures.push_back(saturated);
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        pictures.push_back(testpictures::FewColorPicture(37, 21, seed, 4));
        pictures.push_back(GreysWithSlips(41, 23, seed));
        // Sizes grow with the seed: 156 x 84 for 1, 276 x 124 for 3. The effects below change this
        // same bitmap, and each push_back stores a copy, so the list receives the plain picture,
        // the toned one, and the toned one with noise.
        Bitmap lcd = testpictures::LcdPicture(int(96 + 60 * seed), int(64 + 20 * seed), seed);
        pictures.push_back(lcd);
        effects::ToneEffects(lcd, 350, -50, -50);  // the built-in configuration
        pictures.push_back(lcd);
        effects::NoiseEffect(lcd, 100 * seed);
        pictures.push_back(lcd);
    }
    struct Method { ReductionMethod method; int bits; };
    for (const Bitmap& picture : pictures)
        for (auto [method, bits] : {Method{ReductionMethod::BlackWhite, 8}, Method{ReductionMethod::GrayShades, 8},
                                    Method{ReductionMethod::WebColors, 8}, Method{ReductionMethod::SystemGrays, 8},
                                    Method{ReductionMethod::OctreeColors, 3}, Method{ReductionMethod::OctreeColors, 1},
                                    Method{ReductionMethod::OctreeColors, 8}})
            for (DitherKind kind : kAllKinds) {
                // The conversion gets a fresh copy, so the picture is unchanged for the reference
                // and for the next combination.
                Bitmap source = picture;
                const Bitmap fast = ConvertToIndexed(source, method, kind, bits);
                const plain::Indexed slow = plain::Convert(picture, method, kind, bits);
                const std::string what = std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()) +
                                         " method " + std::to_string(int(method)) + "/" + std::to_string(bits) +
                                         " kind " + std::to_string(int(kind));
                Rows expected;
                for (const auto& row : slow.rows) expected.emplace_back(row.begin(), row.end());
                // Indices and table are both compared, since equal indices with another table
                // would still show a different picture.
                ASSERT_EQ(IndicesOf(fast), expected) << what;
                std::vector<gfx::Rgb> table = slow.palette;
                // The bitmap's table has 256 entries, while the reference lists the colours it
                // chose. Padding with default entries lets the comparison cover the unused tail
                // too.
                table.resize(256);
                ASSERT_EQ(fast.ColorTable(), table) << what;
            }
}
