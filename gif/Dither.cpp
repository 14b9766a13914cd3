#include "gif/Dither.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "gfx/PixelMath.h"

namespace gif {

using gfx::ClampByte;

namespace {

// Calls f with the concrete lookup, so that the row loops call its Match inline.
struct VirtualLookup {
    TColorLookup& lookup;
    std::uint8_t Match(std::uint8_t r, std::uint8_t g, std::uint8_t b, gfx::Rgb& out) {
        return lookup.MatchColor(r, g, b, out);
    }
};

template <typename F>
void WithLookup(TColorLookup& lookup, F&& f) {
    switch (lookup.Kind()) {
        case LookupKind::Fast: f(static_cast<TFastColorLookup&>(lookup)); return;
        case LookupKind::GrayScale: f(static_cast<TGrayScaleLookup&>(lookup)); return;
        case LookupKind::Monochrome: f(static_cast<TMonochromeLookup&>(lookup)); return;
        case LookupKind::Netscape: f(static_cast<TNetscapeColorLookup&>(lookup)); return;
        case LookupKind::Other: break;
    }
    VirtualLookup generic{lookup};
    f(generic);
}

template <typename Lookup, int Step>
void NearestRow(Lookup& lookup, const std::uint8_t* source, std::uint8_t* indices, int width) {
    // Every lookup answers without a branch once a colour's cell is decided, which is
    // cheaper than checking for runs of one colour.
    int x = Step > 0 ? 0 : width - 1;
    gfx::Rgb out;
    for (int n = 0; n < width; ++n, x += Step) {
        const std::uint8_t* p = source + 3 * x;
        indices[x] = lookup.Match(p[2], p[1], p[0], out);
    }
}

}  // namespace

// --- TDitherEngine ---

TDitherEngine::TDitherEngine(int width, TColorLookup& lookup) : colorMatcher_(lookup), rowWidth_(width) {}

std::uint8_t TDitherEngine::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out) {
    const std::uint8_t index = colorMatcher_.MatchColor(red, green, blue, out);
    currentColumn_ += scanStep_;
    return index;
}

void TDitherEngine::EndRow() {
    scanStep_ = -scanStep_;
    currentColumn_ = scanStep_ > 0 ? 0 : rowWidth_ - 1;
}

void TDitherEngine::DitherRowByPixel(const std::uint8_t* source, std::uint8_t* indices) {
    gfx::Rgb out;
    while (currentColumn_ >= 0 && currentColumn_ < rowWidth_) {
        const int x = currentColumn_;
        indices[x] = DitherPixel(source[3 * x + 2], source[3 * x + 1], source[3 * x], out);
    }
    EndRow();
}

void TDitherEngine::DitherRow(const std::uint8_t* source, std::uint8_t* indices) {
    if (rowWidth_ <= 0 || currentColumn_ != (scanStep_ > 0 ? 0 : rowWidth_ - 1)) {
        DitherRowByPixel(source, indices);
        return;
    }
    WithLookup(colorMatcher_, [&](auto& lookup) {
        if (scanStep_ > 0)
            NearestRow<std::remove_reference_t<decltype(lookup)>, 1>(lookup, source, indices, rowWidth_);
        else
            NearestRow<std::remove_reference_t<decltype(lookup)>, -1>(lookup, source, indices, rowWidth_);
    });
    EndRow();
}

// --- TDiffusionDitherer ---

TDiffusionDitherer::TDiffusionDitherer(int width, TColorLookup& lookup, const DiffusionKernel& kernel)
    : TDitherEngine(width, lookup), kernel_(kernel) {
    const std::size_t entries = std::size_t(width) + 2 * std::size_t(kernel.reach);
    storage_.assign(entries * std::size_t(kernel.rows), Errors{});
    for (int r = 0; r < kernel.rows; ++r) rows_[std::size_t(r)] = storage_.data() + std::size_t(r) * entries;
}

std::uint8_t TDiffusionDitherer::DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                             gfx::Rgb& out) {
    ZeroStaleLastRow();
    const int column = currentColumn_;
    const int step = scanStep_;
    const Errors& carried = *Cursor(0);
    const int divisor = kernel_.divisor;
    const int in[3] = {red, green, blue};
    int adjusted[3];
    for (int c = 0; c < 3; ++c) adjusted[c] = ClampByte(in[c] + (carried.lane[c] + divisor / 2) / divisor);

    const std::uint8_t index = TDitherEngine::DitherPixel(std::uint8_t(adjusted[0]), std::uint8_t(adjusted[1]),
                                                          std::uint8_t(adjusted[2]), out);
    const int error[3] = {adjusted[0] - out.red, adjusted[1] - out.green, adjusted[2] - out.blue};
    for (int c = 0; c < 3; ++c) {
        if (error[c] == 0) continue;
        for (int r = 0; r < kernel_.rows; ++r)
            for (int offset = -kernel_.reach; offset <= kernel_.reach; ++offset) {
                const int weight = kernel_.weights[std::size_t(r)][std::size_t(offset + 3)];
                if (weight != 0)
                    rows_[std::size_t(r)][column + kernel_.reach + offset * step].lane[c] += weight * error[c];
            }
    }
    return index;
}

void TDiffusionDitherer::EndRow() {
    ZeroStaleLastRow();
    const std::size_t entries = std::size_t(RowWidth()) + 2 * std::size_t(kernel_.reach);
    Errors* done = rows_[0];
    std::fill(done, done + entries, Errors{});
    for (int r = 0; r + 1 < kernel_.rows; ++r) rows_[std::size_t(r)] = rows_[std::size_t(r) + 1];
    rows_[std::size_t(kernel_.rows) - 1] = done;
    TDitherEngine::EndRow();
}

namespace {

// Kernels whose rows below the current one are symmetric and at most five wide, with
// room for every weighted error in 16 bits: what one entry below collects is then a
// fixed weighted sum of the errors of the five pixels above it, in either direction.
template <const DiffusionKernel& K>
constexpr bool kFiltersBelow = [] {
    if (K.reach != 2 || K.rows < 2 || K.rows > 3 || K.divisor * 255 > 32767) return false;
    for (int r = 1; r < K.rows; ++r) {
        const auto& w = K.weights[std::size_t(r)];
        if (w[0] != 0 || w[6] != 0 || w[1] != w[5] || w[2] != w[4]) return false;
    }
    return true;
}();

// Red, green, blue and a spare lane for row 1 of the kernel, then the same for row 2.
using Lanes16 = std::int16_t __attribute__((vector_size(16)));
using Lanes32 = std::int32_t __attribute__((vector_size(16)));

template <const DiffusionKernel& K>
constexpr Lanes16 kTapWeights(int offset) {
    const auto w1 = std::int16_t(K.weights[1][std::size_t(3 + offset)]);
    const auto w2 = std::int16_t(K.rows > 2 ? K.weights[2][std::size_t(3 + offset)] : 0);
    return Lanes16{w1, w1, w1, 0, w2, w2, w2, 0};
}

// Spreads the errors of a row onto the rows below as a five-tap filter over the errors
// in scan order, two pixels behind the scan: the last five errors stay in registers,
// and every entry below is written once (the last row is overwritten, not added to).
// The first two writes land on the spare entries before the row's start.
template <const DiffusionKernel& K, int Step, typename Errors>
class FilterBelow {
public:
    FilterBelow(const std::array<Errors*, 4>& rows, int firstColumn) {
        for (int r = 1; r < K.rows; ++r)
            target_[std::size_t(r)] = rows[std::size_t(r)] + K.reach + firstColumn - 2 * Step;
    }
    void Push(int red, int green, int blue) {
        const auto r = std::int16_t(red), g = std::int16_t(green), b = std::int16_t(blue);
        older2_ = older1_;
        older1_ = middle_;
        middle_ = newer1_;
        newer1_ = newest_;
        newest_ = Lanes16{r, g, b, 0, r, g, b, 0};
        const Lanes16 sum = middle_ * kTapWeights<K>(0) + (older1_ + newer1_) * kTapWeights<K>(1) +
                            (older2_ + newest_) * kTapWeights<K>(2);
        // Sign-extends each half: every 16-bit lane is doubled and shifted back down.
        const Lanes32 row1 = Lanes32(__builtin_shuffle(sum, Lanes16{0, 0, 1, 1, 2, 2, 3, 3})) >> 16;
        if constexpr (K.rows == 3) {
            const Lanes32 row2 = Lanes32(__builtin_shuffle(sum, Lanes16{4, 4, 5, 5, 6, 6, 7, 7})) >> 16;
            Lanes32 above;
            std::memcpy(&above, target_[1], sizeof above);
            above += row1;
            std::memcpy(target_[1], &above, sizeof above);
            std::memcpy(target_[2], &row2, sizeof row2);
            target_[2] += Step;
        } else {
            std::memcpy(target_[1], &row1, sizeof row1);
        }
        target_[1] += Step;
    }
    // Push(0, 0, 0) after at least four errors of 0, when all five are 0.
    void PushQuiet() {
        if constexpr (K.rows == 3) {
            std::memset(target_[2], 0, sizeof(Errors));
            target_[2] += Step;
        } else {
            std::memset(target_[1], 0, sizeof(Errors));
        }
        target_[1] += Step;
    }
    // The last two entries of the row take the errors that are still pending.
    void Finish() {
        Push(0, 0, 0);
        Push(0, 0, 0);
    }

private:
    std::array<Errors*, 3> target_{};
    Lanes16 older2_{}, older1_{}, middle_{}, newer1_{}, newest_{};
};

// Any other kernel: each pixel adds its weighted error to the entries below right away.
template <const DiffusionKernel& K, int Step, typename Errors>
class AddBelow {
public:
    AddBelow(const std::array<Errors*, 4>& rows, int firstColumn) {
        for (int r = 1; r < K.rows; ++r) cursor_[std::size_t(r)] = rows[std::size_t(r)] + K.reach + firstColumn;
    }
    void Push(int red, int green, int blue) {
        const int error[3] = {red, green, blue};
        if (red | green | blue) {
            [&]<std::size_t... Tap>(std::index_sequence<Tap...>) {
                (
                    [&] {
                        constexpr int row = int(Tap / 7) + 1, offset = int(Tap % 7) - 3;
                        constexpr int weight = K.weights[std::size_t(row)][std::size_t(offset + 3)];
                        if constexpr (weight != 0) {
                            Errors& target = cursor_[std::size_t(row)][offset * Step];
                            for (int c = 0; c < 3; ++c) target.lane[c] += weight * error[c];
                        }
                    }(),
                    ...);
            }(std::make_index_sequence<std::size_t(K.rows - 1) * 7>{});
        }
        for (int r = 1; r < K.rows; ++r) cursor_[std::size_t(r)] += Step;
    }
    void PushQuiet() { Push(0, 0, 0); }
    void Finish() {}

private:
    std::array<Errors*, 4> cursor_{};
};

// Only a lookup through a cache gives the long chain that a predicted branch pays for.
template <typename Lookup>
constexpr bool kSpeculateOnZero = std::is_same_v<Lookup, TFastColorLookup>;

template <const DiffusionKernel& K, int Step, typename Errors>
using SpreadBelow = std::conditional_t<kFiltersBelow<K>, FilterBelow<K, Step, Errors>, AddBelow<K, Step, Errors>>;

}  // namespace

void TDiffusionDitherer::ZeroStaleLastRow() {
    if (!lastRowStale_) return;
    const std::size_t entries = std::size_t(RowWidth()) + 2 * std::size_t(kernel_.reach);
    Errors* last = rows_[std::size_t(kernel_.rows) - 1];
    std::fill(last, last + entries, Errors{});
    lastRowStale_ = false;
}

void TDiffusionDitherer::EndRowLeavingLastRowStale() {
    Errors* done = rows_[0];
    for (int r = 0; r + 1 < kernel_.rows; ++r) rows_[std::size_t(r)] = rows_[std::size_t(r) + 1];
    rows_[std::size_t(kernel_.rows) - 1] = done;
    lastRowStale_ = true;
    TDitherEngine::EndRow();
}

// Black or white: the next pixel's channels are worked out for both choices while the
// choice for this pixel is still being made, which halves the chain from one pixel's
// error to the next pixel's value.
template <const DiffusionKernel& K, int Step>
void TDiffusionDitherer::DiffuseRowMonochrome(const std::uint8_t* source, std::uint8_t* indices) {
    constexpr int kAhead1 = K.weights[0][4], kAhead2 = K.weights[0][5];
    constexpr int kHalf = K.divisor / 2;
    const int width = RowWidth();
    int x = currentColumn_;
    const Errors* carried = rows_[0] + x + K.reach;
    SpreadBelow<K, Step, Errors> below(rows_, x);
    std::int32_t ahead2[3] = {};

    // The first pixel has nothing carried along the row.
    int value[3];
    for (int c = 0; c < 3; ++c) value[c] = ClampByte(source[3 * x + 2 - c] + (carried->lane[c] + kHalf) / K.divisor);

    for (int n = 0; n < width; ++n, x += Step, carried += Step) {
        const int white = gfx::IsWhite(value[0], value[1], value[2]);
        int next[3] = {};
        if (n + 1 < width) {
            const std::uint8_t* p = source + 3 * (x + Step);
            for (int c = 0; c < 3; ++c) {
                const int ifBlack = carried[Step].lane[c] + kHalf + ahead2[c] + kAhead1 * value[c];
                const int ifWhite = ifBlack - kAhead1 * 255;
                const int black = ClampByte(p[2 - c] + ifBlack / K.divisor);
                const int whiteValue = ClampByte(p[2 - c] + ifWhite / K.divisor);
                next[c] = white ? whiteValue : black;
            }
        }
        indices[x] = std::uint8_t(white);
        const int level = -white & 255;
        const int error[3] = {value[0] - level, value[1] - level, value[2] - level};
        for (int c = 0; c < 3; ++c) ahead2[c] = kAhead2 * error[c];
        below.Push(error[0], error[1], error[2]);
        for (int c = 0; c < 3; ++c) value[c] = next[c];
    }
    below.Finish();
    currentColumn_ = x;
}

namespace {

// Truncating division of a kernel's weighted sums by its divisor as the high bits of
// one 32-bit product: for s within what an entry can collect (the divisor times the
// largest error, 255, plus the rounding half), (s * multiplier) >> shift is the floor
// of s / divisor, and subtracting the product's sign turns that into truncation. The
// product also keeps room for the previous pixel's grey times the first weight ahead.
struct ProductDivision {
    int multiplier = 0, shift = -1;
};

template <const DiffusionKernel& K>
constexpr ProductDivision kProductDivision = [] {
    const long long limit = 255LL * K.divisor + K.divisor / 2;
    for (int shift = 8; shift <= 24; ++shift) {
        const long long m = (1LL << shift) / K.divisor + 1;
        if ((limit + 255LL * K.weights[0][4]) * m >= (1LL << 31)) break;
        bool exact = true;
        for (long long s = -limit; s <= limit && exact; ++s) {
            const long long product = s * m;
            exact = (product >> shift) - (product < 0 ? -1 : 0) == s / K.divisor;
        }
        if (exact) return ProductDivision{int(m), shift};
    }
    return ProductDivision{};
}();

template <const DiffusionKernel& K>
constexpr bool kProductDivides = kProductDivision<K>.shift > 0;

}  // namespace

// Greys: the chain from one pixel's grey to the next pixel's grey is kept short by
// scaling the next pixel's sum to the division's product before the grey is known;
// the grey then comes in as one multiply and a subtraction.
template <const DiffusionKernel& K, int Step>
void TDiffusionDitherer::DiffuseRowGrey(const std::uint8_t* source, std::uint8_t* indices) {
    constexpr int kAhead1 = K.weights[0][4], kAhead2 = K.weights[0][5];
    constexpr int kHalf = K.divisor / 2;
    constexpr ProductDivision kDivision = kProductDivision<K>;
    static_assert(kDivision.shift > 0, "no exact 32-bit product division for this kernel");
    constexpr int kMultiplier = kDivision.multiplier, kShift = kDivision.shift;
    const int width = RowWidth();
    int x = currentColumn_;
    const Errors* carried = rows_[0] + x + K.reach;
    SpreadBelow<K, Step, Errors> below(rows_, x);

    // (carried + half + what the pixel two back spreads + first weight x value) times
    // the multiplier, for red, green and blue of the pixel being mapped.
    int scaled[3];
    for (int c = 0; c < 3; ++c) scaled[c] = (carried->lane[c] + kHalf) * kMultiplier;
    int grey = 0;
    int far[3] = {};  // the current pixel's error weighted for the pixel after next

    for (int n = 0; n < width; ++n, x += Step, carried += Step) {
        const std::uint8_t* p = source + 3 * x;
        const int greyTerm = grey * (kAhead1 * kMultiplier);
        int value[3];
        for (int c = 0; c < 3; ++c) {
            const int product = scaled[c] - greyTerm;
            value[c] = ClampByte(p[2 - c] + (product >> kShift) - (product >> 31));
        }
        grey = gfx::GreyOf(value[0], value[1], value[2]);
        indices[x] = std::uint8_t(grey);
        const int error[3] = {value[0] - grey, value[1] - grey, value[2] - grey};
        // The spare entries beyond the row's end make carried[Step] safe to read.
        for (int c = 0; c < 3; ++c) {
            scaled[c] = (carried[Step].lane[c] + kHalf + far[c] + kAhead1 * value[c]) * kMultiplier;
            far[c] = kAhead2 * error[c];
        }
        below.Push(error[0], error[1], error[2]);
    }
    below.Finish();
    currentColumn_ = x;
}

template <const DiffusionKernel& K, typename Lookup, int Step>
void TDiffusionDitherer::DiffuseRowWith(Lookup& lookup, const std::uint8_t* source, std::uint8_t* indices) {
    // What a pixel spreads along its own row is read by the next two pixels only, so it
    // stays in registers (ahead1, ahead2) instead of going through the error row: that
    // keeps a store and a load off the chain from one pixel's error to the next one's.
    static_assert(K.weights[0][0] == 0 && K.weights[0][1] == 0 && K.weights[0][2] == 0 && K.weights[0][3] == 0 &&
                      K.weights[0][6] == 0,
                  "the current row only takes errors one or two columns ahead");
    constexpr int kAhead1 = K.weights[0][4], kAhead2 = K.weights[0][5];
    const int width = RowWidth();
    int x = currentColumn_;
    const Errors* carried = rows_[0] + x + K.reach;
    SpreadBelow<K, Step, Errors> below(rows_, x);
    std::int32_t ahead1[3] = {}, ahead2[3] = {};
    int zeroRun = 4;  // errors of 0 just spread, counted up to the filter's reach

    for (int n = 0; n < width; ++n, x += Step, carried += Step) {
        const std::uint8_t* p = source + 3 * x;
        // The rounding half and what the rows above left here are summed before the
        // error of the previous pixel is known.
        const int biasedRed = carried->lane[0] + K.divisor / 2, biasedGreen = carried->lane[1] + K.divisor / 2,
                  biasedBlue = carried->lane[2] + K.divisor / 2;
        int red, green, blue;
        // Pictures with few colours are mostly palette colours exactly: where nothing
        // is carried and the last errors were 0, the pixel's own colour is looked up
        // and, if it is in the palette, nothing at all is spread.
        const bool quiet =
            kSpeculateOnZero<Lookup> && zeroRun >= 4 && (carried->lane[0] | carried->lane[1] | carried->lane[2]) == 0;
        if (quiet) {
            red = p[2];
            green = p[1];
            blue = p[0];
        } else if (kSpeculateOnZero<Lookup> && (ahead1[0] | ahead1[1] | ahead1[2]) == 0) {
            // A branch lets the next pixels start before this one's lookup is done.
            red = ClampByte(p[2] + biasedRed / K.divisor);
            green = ClampByte(p[1] + biasedGreen / K.divisor);
            blue = ClampByte(p[0] + biasedBlue / K.divisor);
        } else {
            red = ClampByte(p[2] + (biasedRed + ahead1[0]) / K.divisor);
            green = ClampByte(p[1] + (biasedGreen + ahead1[1]) / K.divisor);
            blue = ClampByte(p[0] + (biasedBlue + ahead1[2]) / K.divisor);
        }
        gfx::Rgb out;
        indices[x] = lookup.Match(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue), out);
        const int errorRed = red - out.red, errorGreen = green - out.green, errorBlue = blue - out.blue;
        const bool exact = (errorRed | errorGreen | errorBlue) == 0;
        if (quiet && exact) {
            below.PushQuiet();
            continue;
        }
        zeroRun = exact ? zeroRun + 1 : 0;
        ahead1[0] = ahead2[0] + kAhead1 * errorRed;
        ahead1[1] = ahead2[1] + kAhead1 * errorGreen;
        ahead1[2] = ahead2[2] + kAhead1 * errorBlue;
        ahead2[0] = kAhead2 * errorRed;
        ahead2[1] = kAhead2 * errorGreen;
        ahead2[2] = kAhead2 * errorBlue;
        below.Push(errorRed, errorGreen, errorBlue);
    }
    below.Finish();
    currentColumn_ = x;
}

template <const DiffusionKernel& K>
void TDiffusionDitherer::DiffuseRow(const std::uint8_t* source, std::uint8_t* indices) {
    const int start = scanStep_ > 0 ? 0 : RowWidth() - 1;
    if (RowWidth() <= 0 || currentColumn_ != start) {
        DitherRowByPixel(source, indices);
        return;
    }
    if (ColorMatcher().Kind() == LookupKind::Monochrome) {
        if (scanStep_ > 0)
            DiffuseRowMonochrome<K, 1>(source, indices);
        else
            DiffuseRowMonochrome<K, -1>(source, indices);
    } else if (kProductDivides<K> && ColorMatcher().Kind() == LookupKind::GrayScale) {
        if constexpr (kProductDivides<K>) {
            if (scanStep_ > 0)
                DiffuseRowGrey<K, 1>(source, indices);
            else
                DiffuseRowGrey<K, -1>(source, indices);
        }
    } else {
        WithLookup(ColorMatcher(), [&](auto& lookup) {
            using Lookup = std::remove_reference_t<decltype(lookup)>;
            if (scanStep_ > 0)
                DiffuseRowWith<K, Lookup, 1>(lookup, source, indices);
            else
                DiffuseRowWith<K, Lookup, -1>(lookup, source, indices);
        });
    }
    if constexpr (kFiltersBelow<K>)
        EndRowLeavingLastRowStale();
    else
        EndRow();
}

// --- The kinds ---

TJaJuNiDitherer::TJaJuNiDitherer(int width, TColorLookup& lookup)
    : T5by3Ditherer(width, lookup, kJarvisJudiceNinkeKernel) {}
void TJaJuNiDitherer::DitherRow(const std::uint8_t* source, std::uint8_t* indices) {
    DiffuseRow<kJarvisJudiceNinkeKernel>(source, indices);
}

TStuckiDitherer::TStuckiDitherer(int width, TColorLookup& lookup) : T5by3Ditherer(width, lookup, kStuckiKernel) {}
void TStuckiDitherer::DitherRow(const std::uint8_t* source, std::uint8_t* indices) {
    DiffuseRow<kStuckiKernel>(source, indices);
}

TSierraDitherer::TSierraDitherer(int width, TColorLookup& lookup) : T5by3Ditherer(width, lookup, kSierraKernel) {}
void TSierraDitherer::DitherRow(const std::uint8_t* source, std::uint8_t* indices) {
    DiffuseRow<kSierraKernel>(source, indices);
}

TBurkesDitherer::TBurkesDitherer(int width, TColorLookup& lookup)
    : TDiffusionDitherer(width, lookup, kBurkesKernel) {}
void TBurkesDitherer::DitherRow(const std::uint8_t* source, std::uint8_t* indices) {
    DiffuseRow<kBurkesKernel>(source, indices);
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int width, TColorLookup& lookup)
    : TDiffusionDitherer(width, lookup, kFloydSteinbergKernel) {}
void TFloydSteinbergDitherer::DitherRow(const std::uint8_t* source, std::uint8_t* indices) {
    DiffuseRow<kFloydSteinbergKernel>(source, indices);
}

TSteveArcheDitherer::TSteveArcheDitherer(int width, TColorLookup& lookup)
    : TDiffusionDitherer(width, lookup, kStevensonArceKernel) {}
void TSteveArcheDitherer::DitherRow(const std::uint8_t* source, std::uint8_t* indices) {
    DiffuseRow<kStevensonArceKernel>(source, indices);
}

std::unique_ptr<TDitherEngine> MakeDitherer(DitherKind kind, int width, TColorLookup& lookup) {
    switch (kind) {
        case DitherKind::NearestColor: return std::make_unique<TDitherEngine>(width, lookup);
        case DitherKind::FloydSteinbergDiffusion: return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
        case DitherKind::StuckiDiffusion: return std::make_unique<TStuckiDitherer>(width, lookup);
        case DitherKind::SierraDiffusion: return std::make_unique<TSierraDitherer>(width, lookup);
        case DitherKind::JarvisJudiceNinkeDiffusion: return std::make_unique<TJaJuNiDitherer>(width, lookup);
        case DitherKind::StevensonArceDiffusion: return std::make_unique<TSteveArcheDitherer>(width, lookup);
        case DitherKind::BurkesDiffusion: return std::make_unique<TBurkesDitherer>(width, lookup);
    }
    return nullptr;
}

}  // namespace gif
