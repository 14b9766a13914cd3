// Encodes the same frames with our plain LZW coder and with giflib's encoder and
// prints the speed of both, checking that they write the same image data; then the
// size and speed of what our writer stores (the shortest of the codings it tries),
// read back with giflib.
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gif/Encoders.h"
#include "gif/GIFImage.h"
#include "testsupport/GiflibDecoder.h"

namespace {

// One test picture: `pixels` holds a palette index per pixel, row by row from the top, width *
// height of them, each below `colors`.
struct Frame {
    std::string name;
    int width, height, colors;
    std::vector<std::uint8_t> pixels;
};

// An LCD with text-like glyphs: 6 x 8 cells of mostly background, scaled by `scale`.
Frame LcdFrame(const std::string& name, int lcdWidth, int lcdHeight, int scale, int border, bool grey, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> lcd(std::size_t(lcdWidth) * lcdHeight, 0);
    for (int cy = 0; cy + 8 <= lcdHeight; cy += 8)
        for (int cx = 0; cx + 6 <= lcdWidth; cx += 6) {
            if (random() % 4 == 0) continue;  // blank cell
            // One draw supplies the 5 x 7 dots of a cell, whose first row and last column stay
            // empty to separate the glyphs. Dot numbers run from 5 to 39, so modulo 31 keeps the
            // shift inside the word, with bits 5 to 8 used twice.
            const unsigned glyph = random();
            for (int y = 1; y < 8; ++y)
                for (int x = 0; x < 5; ++x)
                    if ((glyph >> ((y * 5 + x) % 31)) & 1) lcd[std::size_t(cy + y) * lcdWidth + cx + x] = 1;
        }
    // A graph line across the lower part.
    for (int x = 0; x < lcdWidth; ++x) {
        const int y = lcdHeight * 3 / 4 + int(lcdHeight / 6 * std::sin(x / 9.0));
        lcd[std::size_t(std::clamp(y, 0, lcdHeight - 1)) * lcdWidth + x] = 1;
    }

    Frame f{name, lcdWidth * scale + 2 * border, lcdHeight * scale + 2 * border, grey ? 16 : 2, {}};
    f.pixels.assign(std::size_t(f.width) * f.height, 0);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            // Division rounds toward zero, so with scale 2 and border 4 the column x = 3 also
            // yields lx = 0. That is why `inside` tests x and y against the border itself, and
            // `lcd` is read only when it holds.
            const int lx = (x - border) / scale, ly = (y - border) / scale;
            const bool inside = x >= border && y >= border && lx < lcdWidth && ly < lcdHeight;
            std::uint8_t& p = f.pixels[std::size_t(y) * f.width + x];
            if (!grey) {
                p = inside ? lcd[std::size_t(ly) * lcdWidth + lx] : 1;
            } else if (!inside) {
                p = 15;
            } else {
                // Grey shades: a faint background gradient with dark pixels, as after tone effects.
                const int shade = lcd[std::size_t(ly) * lcdWidth + lx] ? 2 : 9 + (x * 3 / f.width);
                // Dark pixels become 2 or 3 and the background 9 to 12, since x * 3 / width is 0
                // to 2; together with the border's 15 they all fit the 16 colours.
                p = std::uint8_t(shade + int(random() % 3 == 0));
            }
        }
    return f;
}

// Pixels are the low byte of each draw, so there is hardly a repeated run for LZW to shorten: the
// opposite case to the LCD frames.
Frame NoiseFrame(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Frame f{"noise " + std::to_string(width) + "x" + std::to_string(height), width, height, 256, {}};
    f.pixels.resize(std::size_t(width) * height);
    for (auto& p : f.pixels) p = std::uint8_t(random());
    return f;
}

// Smallest width, at least 1, that can number all the colours: 2 gives 1, 16 gives 4, 256 gives 8.
// main also relies on it for the size of giflib's colour table.
int BitsFor(int colors) {
    int bits = 1;
    while ((1 << bits) < colors) ++bits;
    return bits;
}

// The image is built once; only writing it is timed.
std::unique_ptr<gif::TGIFImage> OurImage(const Frame& f) {
    auto image = std::make_unique<gif::TGIFImage>();
    for (int i = 0; i < f.colors; ++i) image->GlobalColorMap().AppendColor(gfx::MakeColor(std::uint8_t(i), 0, 0));
    auto frame = std::make_unique<gif::TGIFSubImage>(*image);
    frame->SetFrameBounds(0, 0, f.width, f.height);
    std::copy(f.pixels.begin(), f.pixels.end(), frame->Data().begin());
    image->AddFrame(std::move(frame));
    return image;
}

// Our plain coder's image data (code size, sub-blocks, terminator).
std::string PlainData(const Frame& f) {
    std::ostringstream out;
    gif::TLZWEncoder().EncodeFrame(out, f.width, f.height, false, BitsFor(f.colors), f.colors, f.pixels.data());
    return out.str();
}

std::string OurFile(const gif::TGIFImage& image) {
    std::ostringstream out;
    image.SaveToStream(out);
    return out.str();
}

// giflib's write callback: UserData is the string handed to EGifOpen, and returning the full count
// reports that everything was written.
int AppendToString(GifFileType* file, const GifByteType* bytes, int count) {
    static_cast<std::string*>(file->UserData)->append(reinterpret_cast<const char*>(bytes), std::size_t(count));
    return count;
}

std::string GiflibFile(const Frame& f) {
    std::string bytes;
    int error = 0;
    // `bytes` must outlive the open file, which writes through its address; it is complete only
    // after EGifCloseFile has added the trailer.
    GifFileType* file = EGifOpen(&bytes, AppendToString, &error);
    if (!file) throw std::runtime_error(GifErrorString(error));
    std::vector<GifColorType> colors(std::size_t(f.colors));
    for (int i = 0; i < f.colors; ++i) colors[std::size_t(i)] = {GifByteType(i), 0, 0};
    ColorMapObject* map = GifMakeMapObject(f.colors, colors.data());
    // Each call runs only if the one before it succeeded. EGifPutLine accepts the whole picture as
    // one line, because it counts pixels, not rows.
    bool ok = EGifPutScreenDesc(file, f.width, f.height, map->BitsPerPixel, 0, map) == GIF_OK &&
              EGifPutImageDesc(file, 0, 0, f.width, f.height, false, nullptr) == GIF_OK &&
              EGifPutLine(file, const_cast<GifPixelType*>(f.pixels.data()), int(f.pixels.size())) == GIF_OK;
    GifFreeMapObject(map);
    // The close stands before `&& ok` so that it runs even after a failed write; the other way
    // round, the file would stay open.
    ok = EGifCloseFile(file, &error) == GIF_OK && ok;
    if (!ok) throw std::runtime_error("giflib failed to write");
    return bytes;
}

// Best of several timed batches, in Mpixel/s.
double Speed(const Frame& f, const std::function<std::string()>& encode) {
    const double pixels = double(f.pixels.size());
    double best = 0;
    for (int batch = 0; batch < 5; ++batch) {
        int runs = 0;
        const auto start = std::chrono::steady_clock::now();
        std::chrono::duration<double> elapsed{};
        // A batch repeats the encoding for at least 0.1 s, so that small frames are not timed at
        // the clock's resolution.
        do {
            encode();
            ++runs;
            elapsed = std::chrono::steady_clock::now() - start;
        } while (elapsed.count() < 0.1);
        // 30720 pixels encoded 100 times in 0.12 s make 25.6 Mpixel/s. The highest batch counts,
        // since interruptions only slow one down.
        best = std::max(best, pixels * runs / elapsed.count() / 1e6);
    }
    return best;
}

}  // namespace

int main() {
    std::vector<Frame> frames;
    // Every frame takes a seed of its own, 1 to 15, so the frames differ from each other but stay
    // the same from run to run, which keeps the figures comparable.
    unsigned seed = 1;
    for (bool grey : {false, true}) {
        const std::string kind = grey ? "grey LCD " : "two-tone LCD ";
        frames.push_back(LcdFrame(kind + "96x64", 96, 64, 1, 0, grey, seed++));
        frames.push_back(LcdFrame(kind + "128x64", 128, 64, 1, 0, grey, seed++));
        frames.push_back(LcdFrame(kind + "160x100", 160, 100, 1, 0, grey, seed++));
        frames.push_back(LcdFrame(kind + "240x128", 240, 128, 1, 0, grey, seed++));
        frames.push_back(LcdFrame(kind + "2x 96x64 +4", 96, 64, 2, 4, grey, seed++));
        frames.push_back(LcdFrame(kind + "2x 240x128 +4", 240, 128, 2, 4, grey, seed++));
    }
    frames.push_back(NoiseFrame(96, 64, seed++));
    frames.push_back(NoiseFrame(240, 128, seed++));
    frames.push_back(NoiseFrame(488, 264, seed++));

    std::printf("%-30s %7s %7s %6s %5s | %8s %8s %6s %7s\n", "frame", "plain", "giflib", "speed", "same", "writer",
                "giflib", "size", "writer");
    std::printf("%-30s %7s %7s %6s %5s | %8s %8s %6s %7s\n", "", "Mpx/s", "Mpx/s", "ratio", "bytes", "bytes", "bytes",
                "ratio", "Mpx/s");
    double worstSpeed = 1e9, worstSize = 0;
    bool allSame = true;
    for (const Frame& f : frames) {
        const auto image = OurImage(f);
        const std::string ours = OurFile(*image), theirs = GiflibFile(f);
        // giflib's image data follows the screen descriptor, its table and the image descriptor.
        const std::size_t dataStart = 13 + 3 * (std::size_t(1) << BitsFor(f.colors)) + 10;
        // For 256 colours the data starts at 13 + 768 + 10 = 791, on the code size byte, where
        // PlainData's output starts too; the length leaves out the file's one-byte trailer.
        const bool same = theirs.substr(dataStart, theirs.size() - 1 - dataStart) == PlainData(f);
        const bool readBack = gif::test::DecodeWithGiflib(ours).frames.at(0).pixels == f.pixels;
        const double plain = Speed(f, [&] { return PlainData(f); });
        const double giflib = Speed(f, [&] { return GiflibFile(f); });
        const double writer = Speed(f, [&] { return OurFile(*image); });
        const double speedRatio = plain / giflib;
        const double sizeRatio = double(ours.size()) / double(theirs.size());
        worstSpeed = std::min(worstSpeed, speedRatio);
        worstSize = std::max(worstSize, sizeRatio);
        allSame = allSame && same;
        std::printf("%-30s %7.1f %7.1f %6.2f %5s | %8zu %8zu %6.3f %7.1f%s\n",
                    (f.name + " " + std::to_string(f.width) + "x" + std::to_string(f.height)).c_str(), plain, giflib,
                    speedRatio, same ? "yes" : "NO", ours.size(), theirs.size(), sizeRatio, writer,
                    readBack ? "" : "  giflib reads other pixels!");
        // The row is printed first, so the frame that failed is named. Differing image bytes do
        // not end the run; they only show in the table and the last line.
        if (!readBack) return 1;
    }
    std::printf("\nplain coder: slowest speed ratio (ours / giflib) %.2f, %s; writer: largest size ratio %.3f\n",
                worstSpeed, allSame ? "the same bytes as giflib" : "BYTES DIFFER", worstSize);
    return 0;
}
