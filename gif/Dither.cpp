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

TDiffusionDitherer::TDiffusionDitherer(int width, TColorLookup& lookup, DitherKind kind)
    : TDitherEngine(width, lookup), kernel_(*KernelOf(kind)), rowLoop_(RowLoopOf(kernel_)) {
    const std::size_t entries = std::size_t(width) + 2 * std::size_t(kernel_.reach);
    // One more entry before the first row and after the last: the luminance loop reads
    // two entries ahead, one beyond the spares of a kernel that reaches one column.
    storage_.assign(entries * std::size_t(kernel_.rows) + 2, Errors{});
    for (int r = 0; r < kernel_.rows; ++r) rows_[std::size_t(r)] = storage_.data() + 1 + std::size_t(r) * entries;
}

void TDiffusionDitherer::DitherRow(const std::uint8_t* source, std::uint8_t* indices) {
    (this->*rowLoop_)(source, indices);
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

// Red, green, blue and a spare lane for row 1 of the kernel, then the same for row 2;
// the filter below works modulo 2^16 (what a spare lane holds is weighted 0).
using Lanes16 = std::int16_t __attribute__((vector_size(16)));
using Lanes16u = std::uint16_t __attribute__((vector_size(16)));
using Lanes32 = std::int32_t __attribute__((vector_size(16)));
// The same as two copies of 64 bits.
using Lanes64 = std::uint64_t __attribute__((vector_size(16)));

template <const DiffusionKernel& K>
constexpr Lanes16u kTapWeights(int offset) {
    const auto w1 = std::uint16_t(K.weights[1][std::size_t(3 + offset)]);
    const auto w2 = std::uint16_t(K.rows > 2 ? K.weights[2][std::size_t(3 + offset)] : 0);
    return Lanes16u{w1, w1, w1, 0, w2, w2, w2, 0};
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
        const auto r = std::uint16_t(red), g = std::uint16_t(green), b = std::uint16_t(blue);
        Push(Lanes16u{r, g, b, 0, r, g, b, 0});
    }
    // Red, green, blue and a spare lane, twice over.
    void Push(Lanes16u errors) {
        older2_ = older1_;
        older1_ = middle_;
        middle_ = newer1_;
        newer1_ = newest_;
        newest_ = errors;
        const Lanes16 sum = Lanes16(middle_ * kTapWeights<K>(0) + (older1_ + newer1_) * kTapWeights<K>(1) +
                                    (older2_ + newest_) * kTapWeights<K>(2));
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
    // The values of red, green and blue in the low three 16-bit lanes (anything above
    // is weighted 0) less the level, as `levels` holds it in the same lanes twice over.
    void PushValues(std::uint64_t values, const Lanes16u& levels) { Push(Lanes16u(Lanes64{values, values}) - levels); }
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
    Lanes16u older2_{}, older1_{}, middle_{}, newer1_{}, newest_{};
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
    void PushValues(std::uint64_t values, const Lanes16u& levels) {
        const int level = levels[0];
        Push(int(values & 0xFFFF) - level, int(values >> 16 & 0xFFFF) - level, int(values >> 32 & 0xFFFF) - level);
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

// What the grey and black-and-white loops look up for a channel's value u before it is
// clamped (u runs from -255 to 510: a byte plus at most the divisor times 255, plus
// the rounding half, divided by the divisor): the clamped value in the channel's
// 16-bit lane with its luminance share in the top lane, so that the sum over the
// three channels holds the three values and the luminance times 256; and its share of
// the next pixel's product (the first weight ahead times the multiplier). One load
// stands for the clamp and a multiply on the chain from one pixel to the next.
template <const DiffusionKernel& K>
struct ClampTables {
    static_assert(
        [] {
            int sum = 0;
            for (const auto& row : K.weights)
                for (int w : row) sum += w;
            return sum == K.divisor;
        }(),
        "the weights add up to the divisor, which keeps a quotient within a byte either way");
    static constexpr int kLowest = -255, kEntries = 766;
    static constexpr int kLuminanceShift = 48;
    std::array<std::array<std::uint64_t, kEntries>, 3> lanes{};
    // 64 bits wide, so that they add straight from memory.
    std::array<std::int64_t, kEntries> ahead{};
    std::array<std::int64_t, kEntries> twoAhead{};  // the same for the second weight ahead
    // What the chosen level takes off: (half - the second weight ahead x level) times
    // the multiplier, and the level in the lanes of the filter below.
    std::array<std::int64_t, 256> farShare{};
    std::array<Lanes16u, 256> levelLanes{};

    static constexpr ClampTables Make() {
        ClampTables t;
        constexpr int kWeights[3] = {gfx::kRedWeight, gfx::kGreenWeight, gfx::kBlueWeight};
        for (int i = 0; i < kEntries; ++i) {
            const int v = gfx::ClampByte(i + kLowest);
            for (int c = 0; c < 3; ++c)
                t.lanes[std::size_t(c)][std::size_t(i)] =
                    std::uint64_t(v) << (16 * c) | std::uint64_t(kWeights[c] * v) << kLuminanceShift;
            t.ahead[std::size_t(i)] = K.weights[0][4] * kProductDivision<K>.multiplier * v;
            t.twoAhead[std::size_t(i)] = K.weights[0][5] * kProductDivision<K>.multiplier * v;
        }
        for (int l = 0; l < 256; ++l) {
            t.farShare[std::size_t(l)] =
                std::int64_t(K.divisor / 2 - K.weights[0][5] * l) * kProductDivision<K>.multiplier;
            const auto v = std::uint16_t(l);
            t.levelLanes[std::size_t(l)] = Lanes16u{v, v, v, 0, v, v, v, 0};
        }
        return t;
    }
};

template <const DiffusionKernel& K>
constexpr ClampTables<K> kClampTables = ClampTables<K>::Make();

}  // namespace

// Black and white, and greys: the lookup is the luminance, so the next pixel's product
// is known before this pixel's choice but for one term, the choice times the first
// weight ahead (the grey for greys, 255 or 0 for black and white); the chain from one
// pixel to the next is that term, a subtraction, a shift and the table loads.
template <const DiffusionKernel& K, int Step, bool Monochrome>
void TDiffusionDitherer::DiffuseRowByLuminance(const std::uint8_t* source, std::uint8_t* indices) {
    static_assert(K.weights[0][0] == 0 && K.weights[0][1] == 0 && K.weights[0][2] == 0 && K.weights[0][3] == 0 &&
                      K.weights[0][6] == 0,
                  "the current row only takes errors one or two columns ahead");
    constexpr std::ptrdiff_t kAhead1 = K.weights[0][4];
    constexpr std::ptrdiff_t kHalf = K.divisor / 2;
    constexpr ProductDivision kDivision = kProductDivision<K>;
    constexpr std::ptrdiff_t kMultiplier = kDivision.multiplier;
    constexpr int kShift = kDivision.shift;
    constexpr int kBase = -ClampTables<K>::kLowest;
    // One pointer for all tables, so that every load is that pointer plus the index.
    const ClampTables<K>& tables = kClampTables<K>;

    const int width = RowWidth();
    int x = currentColumn_;
    const Errors* carried = rows_[0] + x + K.reach;
    SpreadBelow<K, Step, Errors> below(rows_, x);

    // (carried + half + what the pixel two back spreads + first weight x value) times
    // the multiplier, for red, green and blue of the pixel being mapped; 64 bits wide
    // only so that the quotient indexes the tables as it is.
    std::ptrdiff_t scaled[3];
    // The same for the next pixel but for what the current one spreads.
    std::ptrdiff_t pending[3];
    for (int c = 0; c < 3; ++c) {
        scaled[c] = (carried->lane[c] + kHalf) * kMultiplier;
        pending[c] = (carried[Step].lane[c] + kHalf) * kMultiplier;
    }
    std::ptrdiff_t chosen = 0;  // the previous pixel's choice: its grey, or -1 for white

    for (int n = 0; n < width; ++n, x += Step, carried += Step) {
        const std::uint8_t* p = source + 3 * x;
        const std::ptrdiff_t term =
            Monochrome ? (chosen & (kAhead1 * 255 * kMultiplier)) : chosen * (kAhead1 * kMultiplier);
        std::ptrdiff_t u[3];
        for (int c = 0; c < 3; ++c) {
            // The byte goes in above the shift, so that the shift gives it plus the quotient.
            const std::ptrdiff_t product = scaled[c] - term;
            const std::ptrdiff_t withByte = scaled[c] + (std::ptrdiff_t(p[2 - c]) << kShift) - term;
            u[c] = (withByte >> kShift) + std::ptrdiff_t(std::uint64_t(product) >> 63) + kBase;
        }
        const std::uint64_t values = tables.lanes[0][std::size_t(u[0])] + tables.lanes[1][std::size_t(u[1])] +
                                     tables.lanes[2][std::size_t(u[2])];
        int level;
        if constexpr (Monochrome) {
            // A branch, not a select: where the choice is predicted, the next pixel
            // starts before this one's luminance is known.
            if (values >= std::uint64_t(gfx::kWhiteThreshold + 1) << ClampTables<K>::kLuminanceShift) {
                asm volatile("");
                indices[x] = 1;
                chosen = -1;
                level = 255;
            } else {
                indices[x] = 0;
                chosen = 0;
                level = 0;
            }
        } else {
            // On LCD-like pictures two pixels in three take the grey of the pixel before:
            // as a branch, the guess lets the next pixel start before this grey is known.
            const auto grey = std::ptrdiff_t(values >> (ClampTables<K>::kLuminanceShift + 8));
            if (grey == chosen) {
                asm volatile("" : "+r"(chosen));
            } else {
                chosen = grey;
            }
            indices[x] = std::uint8_t(chosen);
            level = int(chosen);
        }
        const std::int64_t farShare = tables.farShare[std::size_t(level)];
        // The spare entries beyond the row's ends make carried[2 * Step] safe to read.
        for (int c = 0; c < 3; ++c) {
            scaled[c] = pending[c] + tables.ahead[std::size_t(u[c])];
            pending[c] = carried[2 * Step].lane[c] * kMultiplier + tables.twoAhead[std::size_t(u[c])] + farShare;
        }
        below.PushValues(values, tables.levelLanes[std::size_t(level)]);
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
    const LookupKind kind = ColorMatcher().Kind();
    if (kProductDivides<K> && (kind == LookupKind::Monochrome || kind == LookupKind::GrayScale)) {
        if constexpr (kProductDivides<K>) {
            const bool monochrome = kind == LookupKind::Monochrome;
            if (scanStep_ > 0)
                monochrome ? DiffuseRowByLuminance<K, 1, true>(source, indices)
                           : DiffuseRowByLuminance<K, 1, false>(source, indices);
            else
                monochrome ? DiffuseRowByLuminance<K, -1, true>(source, indices)
                           : DiffuseRowByLuminance<K, -1, false>(source, indices);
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

namespace {

struct KindKernel {
    DitherKind kind;
    const DiffusionKernel& kernel;
    void (TDiffusionDitherer::*rowLoop)(const std::uint8_t*, std::uint8_t*);
};

template <const DiffusionKernel& K>
constexpr KindKernel Entry(DitherKind kind) {
    return {kind, K, &TDiffusionDitherer::DiffuseRow<K>};
}

const KindKernel kKindKernels[] = {
    Entry<kFloydSteinbergKernel>(DitherKind::FloydSteinbergDiffusion),
    Entry<kStuckiKernel>(DitherKind::StuckiDiffusion),
    Entry<kSierraKernel>(DitherKind::SierraDiffusion),
    Entry<kJarvisJudiceNinkeKernel>(DitherKind::JarvisJudiceNinkeDiffusion),
    Entry<kStevensonArceKernel>(DitherKind::StevensonArceDiffusion),
    Entry<kBurkesKernel>(DitherKind::BurkesDiffusion),
};

}  // namespace

const DiffusionKernel* KernelOf(DitherKind kind) {
    for (const KindKernel& entry : kKindKernels)
        if (entry.kind == kind) return &entry.kernel;
    return nullptr;
}

TDiffusionDitherer::RowLoop TDiffusionDitherer::RowLoopOf(const DiffusionKernel& kernel) {
    for (const KindKernel& entry : kKindKernels)
        if (&entry.kernel == &kernel) return entry.rowLoop;
    return nullptr;
}

std::unique_ptr<TDitherEngine> MakeDitherer(DitherKind kind, int width, TColorLookup& lookup) {
    if (kind == DitherKind::NearestColor) return std::make_unique<TDitherEngine>(width, lookup);
    if (!KernelOf(kind)) return nullptr;
    return std::make_unique<TDiffusionDitherer>(width, lookup, kind);
}

}  // namespace gif
