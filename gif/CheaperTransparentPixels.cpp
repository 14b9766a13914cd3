// How to write transparent pixels: as transparent or as the colour they cover,
// whichever the LZW coder stores in fewer codes.
#include "gif/CheaperTransparentPixels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "gif/CodeGuide.h"
#include "gif/ColorKeys.h"
#include "gif/GIFImage.h"
#include "gif/PixelScan.h"
#include "gif/ScreenReplay.h"
#include "gif/TwoRuns.h"

namespace gif {
namespace {

constexpr std::uint32_t kUnknownColor = 0xFFFFFFFF;

// The index of the table showing a colour, other than the transparent one (the
// highest such index where several show it). Hashed: dithered screens alternate
// colours from pixel to pixel, where a search of the sorted table mispredicts at
// every step.
class IndexOfColor {
public:
    IndexOfColor(const TGIFColorMap& table, int transparent) {
        slots_.fill(Slot{kUnknownColor, -1});
        for (int i = 0; i < table.Count(); ++i) {
            const std::uint32_t color = ColorKey(table.Entries()[std::size_t(i)]);
            if (i != transparent) Find(color) = Slot{color, i};
        }
    }
    int operator()(std::uint32_t color) const { return Find(color).index; }

private:
    struct Slot {
        std::uint32_t color;
        int index;
    };
    static constexpr std::size_t kSlots = 1024;  // at most 256 colours: a quarter full

    // The slot of `color`, or the empty one where it would go.
    Slot& Find(std::uint32_t color) { return slots_[Position(color)]; }
    const Slot& Find(std::uint32_t color) const { return slots_[Position(color)]; }
    std::size_t Position(std::uint32_t color) const {
        std::size_t at = (color * 0x9E3779B1u) >> 22;
        while (slots_[at].color != color && slots_[at].color != kUnknownColor) at = (at + 1) & (kSlots - 1);
        return at;
    }

    std::array<Slot, kSlots> slots_;
};

// Pixels of one frame chosen with a guide that follows the coder.
class GuidedPixels {
public:
    void Start(int bits, std::size_t size) {
        guide_.Start(bits);
        pixels_.resize(size);
    }
    // Adds a row at `at`: pixel x prefers preferred[x]; other(x) is the other value it may take, or -1.
    template <class Other>
    void AddRow(const std::uint8_t* preferred, int width, Other other, std::size_t at) {
        std::uint8_t* out = pixels_.data() + at;
        int x = 0;
        while (x < width) {
            const std::uint8_t v = preferred[x];
            // Within a run the current string can take in, nothing needs to be looked up.
            if (const int room = guide_.RoomFor(v); room > 0) {
                const int n = int(FirstOther(preferred + x, std::size_t(std::min(room, width - x)), v));
                guide_.ExtendRun(n);
                std::memset(out + x, v, std::size_t(n));
                x += n;
            } else {
                out[x] = guide_.Choose(v, other(x));
                ++x;
            }
        }
    }
    long Codes() const { return guide_.Codes(); }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

private:
    LzwCodeGuide guide_;
    std::vector<std::uint8_t> pixels_;
};

// For every pixel, how many pixels on in scan order the next one is that shows a colour
// of its own (one that is not transparent); past the last, more than any frame holds.
void DistancesToChanges(std::span<const std::uint8_t> pixels, int transparent, std::vector<std::uint32_t>& distances) {
    distances.resize(pixels.size());
    std::uint32_t distance = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t i = pixels.size(); i-- > 0;) {
        if (pixels[i] != transparent)
            distance = 0;
        else if (distance != std::numeric_limits<std::uint32_t>::max())
            ++distance;
        distances[i] = distance;
    }
}

// Whether one way of writing a frame is so far behind another that it cannot catch up.
bool FarBehind(long codes, long otherCodes) { return codes > otherCodes + otherCodes / 4 + 64; }

// A way of writing a frame: which value a pixel with a choice prefers, whether it is
// worth trying on frames with only a few changes spread over them, and how far ahead
// of a changed pixel the colour under a transparent one may be written.
struct Way {
    bool showColor;     // the colour under a transparent pixel first, else transparency
    bool whereSpread;   // also on frames with a few changes spread over them
    int reachPerWidth;  // the colour only within a 1/n of the frame's width before a
                        // change (scan order), else transparency; 0: anywhere
};

// Keeping transparency suits a few changed pixels; showing the colour again suits a
// frame that changed almost everywhere, and never pays where a few changes are
// spread. Strings of colour that run on past a change break up the long strings of
// transparency around them: writing the colour only shortly before a change (within
// a third or a sixth of the width, whichever codes fewer) makes LCD recordings about
// half a percent smaller, dithered ones more.
constexpr Way kWays[] = {
    {false, true, 0},
    {true, false, 0},
    {false, true, 3},
    {false, true, 6},
};
constexpr std::size_t kWayCount = std::size(kWays);

// Draws the frame on the screen as it shows, then leaves the screen as its disposal asks.
void Show(TScreenReplay& screen, const TGIFSubImage& frame) {
    if (frame.IsEmpty()) return;
    screen.Draw(frame, KeysOf(frame.ActiveTable(), 1), frame.Transparent() ? frame.TransparentIndex() : -1);
    screen.Dispose(frame);
}

// Chooses a frame's pixels by racing the ways (only the first where `firstOnly`): each
// is followed row by row until it is clearly behind the best, and the cheapest is
// kept. `either` holds what each pixel may be instead of what it is. Returns the codes
// the chosen pixels take; `most` becomes the most any way took.
long ChooseByWays(std::array<GuidedPixels, kWayCount>& ways, TGIFSubImage& frame, std::span<const std::uint8_t> either,
                  int t, int bits, bool firstOnly, std::vector<std::uint32_t>& toChange, long& most) {
    const int w = frame.Width();
    std::size_t choices = 0;
    for (std::size_t i = 0; i < either.size(); ++i) choices += either[i] != frame.Data()[i];
    // Few changes spread over the frame.
    const bool spread = choices >= frame.DataSize() - frame.DataSize() / 16;
    std::array<bool, kWayCount> going{};
    for (std::size_t v = 0; v < kWayCount; ++v) {
        going[v] = (!spread || kWays[v].whereSpread) && (v == 0 || !firstOnly);
        if (going[v]) ways[v].Start(bits, frame.DataSize());
    }
    const std::array<bool, kWayCount> started = going;
    DistancesToChanges(frame.Data(), t, toChange);
    for (int y = 0; y < frame.Height(); ++y) {
        const std::size_t at = std::size_t(y) * std::size_t(w);
        const std::uint8_t* row = frame.Data().data() + at;
        const std::uint8_t* instead = either.data() + at;
        long fewest = -1;
        for (std::size_t v = 0; v < kWayCount; ++v) {
            if (!going[v]) continue;
            if (kWays[v].showColor) {
                ways[v].AddRow(instead, w, [&](int x) { return instead[x] != row[x] ? t : -1; }, at);
            } else if (kWays[v].reachPerWidth > 0) {
                const std::uint32_t reach = std::uint32_t(w / kWays[v].reachPerWidth);
                const std::uint32_t* distance = toChange.data() + at;
                ways[v].AddRow(row, w, [&](int x) {
                    return instead[x] != row[x] && distance[x] <= reach ? int(instead[x]) : -1;
                }, at);
            } else {
                ways[v].AddRow(row, w, [&](int x) { return instead[x] != row[x] ? int(instead[x]) : -1; }, at);
            }
            if (fewest < 0 || ways[v].Codes() < fewest) fewest = ways[v].Codes();
        }
        for (std::size_t v = 0; v < kWayCount; ++v) going[v] = going[v] && !FarBehind(ways[v].Codes(), fewest);
    }
    std::size_t best = 0;
    for (std::size_t v = 0; v < kWayCount; ++v)
        if (going[v] && (!going[best] || ways[v].Codes() < ways[best].Codes())) best = v;
    most = 0;
    for (std::size_t v = 0; v < kWayCount; ++v)
        if (started[v]) most = std::max(most, ways[v].Codes());
    const auto& chosen = ways[best].Pixels();
    std::copy(chosen.begin(), chosen.end(), frame.Data().begin());
    return ways[best].Codes();
}

// Chooses for frames [first, end); `screen` shows what is on screen before `first`.
void ChooseForFrames(TGIFImage& image, TScreenReplay& screen, int first, int end) {
    const int width = image.Width(), height = image.Height();
    TGIFImageList& frames = image.Images();
    const int imageBits = image.ImageBits();
    TTransparentPixelChooser chooser;
    std::vector<std::uint8_t> either;
    std::optional<IndexOfColor> indexOf;
    const TGIFColorMap* indexedTable = nullptr;
    int indexedTransparent = -1;
    for (int k = first; k < end; ++k) {
        TGIFSubImage& frame = frames[k];
        if (frame.IsEmpty()) continue;
        const TGIFColorMap& table = frame.ActiveTable();
        const ColorKeys keys = KeysOf(table, 1);
        const bool transparent = frame.Transparent();
        const int t = transparent ? frame.TransparentIndex() : -1;
        const int right = std::min(frame.Left() + frame.Width(), width);
        const int bottom = std::min(frame.Top() + frame.Height(), height);
        const bool choose = transparent && !frame.Interlaced() && right - frame.Left() == frame.Width() &&
                            bottom - frame.Top() == frame.Height();
        if (choose) {
            // Frames of one table share its lookup.
            if (!indexOf || indexedTable != &table || indexedTransparent != t) {
                indexOf.emplace(table, t);
                indexedTable = &table;
                indexedTransparent = t;
            }
            const int bits = frame.ColorMap().Count() > 0 ? frame.FrameBits() : imageBits;
            const int w = frame.Width();
            // What every pixel may be instead: a transparent one the colour under it.
            either.resize(frame.DataSize());
            for (int y = 0; y < frame.Height(); ++y) {
                const std::size_t at = std::size_t(y) * std::size_t(w);
                const std::uint8_t* row = frame.Data().data() + at;
                const std::uint32_t* shown = screen.Row(frame.Top() + y).data() + frame.Left();
                std::uint8_t* instead = either.data() + at;
                for (int x = 0; x < w; ++x) {
                    const int below = row[x] == t && shown[x] != kUnknownColor ? (*indexOf)(shown[x]) : -1;
                    instead[x] = below >= 0 ? std::uint8_t(below) : row[x];
                }
            }
            chooser.Choose(frame, either, t, bits);
        }
        screen.Draw(frame, keys, t);
        screen.Dispose(frame);
    }
}

}  // namespace

struct TTransparentPixelChooser::Work {
    std::array<GuidedPixels, kWayCount> ways;
    std::vector<std::uint8_t> original, alternative, picks;
    LzwLongestStrings longestStrings;
    std::vector<std::uint32_t> toChange;
};

TTransparentPixelChooser::TTransparentPixelChooser() : work_(std::make_unique<Work>()) {}
TTransparentPixelChooser::~TTransparentPixelChooser() = default;

long TTransparentPixelChooser::Choose(TGIFSubImage& frame, std::span<const std::uint8_t> either, int t, int bits) {
    Work& w = *work_;
    // Dithered frames (judged on the picture the frame leaves): the longest strings
    // the table holds code them in 1-3 % fewer codes than the ways, which look one
    // pixel ahead; flat screens the other way round. The first way settles the
    // ties of the longest strings.
    const bool dithered = LooksDithered(either);
    if (dithered) w.original.assign(frame.Data().begin(), frame.Data().end());
    long most = 0;
    const long codes = ChooseByWays(w.ways, frame, either, t, bits, dithered, w.toChange, most);
    if (dithered) {
        // What each pixel may be instead of the first way's pick.
        const std::span<const std::uint8_t> chosen = frame.Data();
        w.alternative.resize(either.size());
        for (std::size_t i = 0; i < either.size(); ++i)
            w.alternative[i] = chosen[i] == w.original[i] ? either[i] : w.original[i];
        w.picks.resize(frame.DataSize());
        const long longest = w.longestStrings.Choose(bits, frame.Data(), w.alternative, w.picks);
        if (longest < codes) std::copy(w.picks.begin(), w.picks.end(), frame.Data().begin());
        most = std::max(most, longest);
    }
    return most;
}

void ChooseCheaperTransparentPixels(TGIFImage& image) {
    ChooseCheaperTransparentPixels(image, CutInTwoByPixels(image.Images(), kPixelsWorthASecondThread));
}

void ChooseCheaperTransparentPixels(TGIFImage& image, int secondRun) {
    TGIFImageList& frames = image.Images();
    const int count = frames.Count();
    const int cut = std::clamp(secondRun, 0, count);
    // Either way of writing a pixel shows the same, so the screen before a frame does not
    // depend on the choices made before it: the second run starts from a replay of the
    // frames before it, made before the first run changes them.
    TScreenReplay firstScreen(image.Width(), image.Height(), kUnknownColor);
    std::optional<TScreenReplay> secondScreen;
    if (cut > 0 && cut < count) {
        secondScreen.emplace(image.Width(), image.Height(), kUnknownColor);
        for (int k = 0; k < cut; ++k) Show(*secondScreen, frames[k]);
    }
    RunInTwo(cut, count, [&](int first, int end) {
        ChooseForFrames(image, first == 0 ? firstScreen : *secondScreen, first, end);
    });
}

}  // namespace gif
