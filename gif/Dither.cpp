#include "gif/Dither.h"

#include <algorithm>
#include <utility>

#include "effects/ClampByte.h"

namespace gif {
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
    const std::size_t entries = std::size_t(RowWidth()) + 2 * std::size_t(kernel_.reach);
    Errors* done = rows_[0];
    std::fill(done, done + entries, Errors{});
    for (int r = 0; r + 1 < kernel_.rows; ++r) rows_[std::size_t(r)] = rows_[std::size_t(r) + 1];
    rows_[std::size_t(kernel_.rows) - 1] = done;
    TDitherEngine::EndRow();
}

template <const DiffusionKernel& K, int Step>
void TDiffusionDitherer::SpreadBelow(const std::array<Errors*, K.rows>& cursor, const std::int32_t (&error)[4]) {
    [&]<std::size_t... Tap>(std::index_sequence<Tap...>) {
        (
            [&] {
                constexpr int row = int(Tap / 7) + 1, offset = int(Tap % 7) - 3;
                constexpr int weight = K.weights[std::size_t(row)][std::size_t(offset + 3)];
                if constexpr (weight != 0) {
                    Errors& target = cursor[std::size_t(row)][offset * Step];
                    for (int c = 0; c < 4; ++c) target.lane[c] += weight * error[c];
                }
            }(),
            ...);
    }(std::make_index_sequence<std::size_t(K.rows - 1) * 7>{});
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
    std::array<Errors*, K.rows> cursor;
    for (int r = 0; r < K.rows; ++r) cursor[std::size_t(r)] = rows_[std::size_t(r)] + x + K.reach;
    std::int32_t ahead2[3] = {};

    // The first pixel has nothing carried along the row.
    int value[3];
    for (int c = 0; c < 3; ++c) value[c] = ClampByte(source[3 * x + 2 - c] + (cursor[0]->lane[c] + kHalf) / K.divisor);

    for (int n = 0; n < width; ++n, x += Step) {
        const int white = 77 * value[0] + 150 * value[1] + 29 * value[2] > 32512;
        int next[3] = {};
        if (n + 1 < width) {
            const std::uint8_t* p = source + 3 * (x + Step);
            const Errors& carried = cursor[0][Step];
            for (int c = 0; c < 3; ++c) {
                const int ifBlack = carried.lane[c] + kHalf + ahead2[c] + kAhead1 * value[c];
                const int ifWhite = ifBlack - kAhead1 * 255;
                const int black = ClampByte(p[2 - c] + ifBlack / K.divisor);
                const int whiteValue = ClampByte(p[2 - c] + ifWhite / K.divisor);
                next[c] = white ? whiteValue : black;
            }
        }
        indices[x] = std::uint8_t(white);
        const int level = -white & 255;
        const std::int32_t error[4] = {value[0] - level, value[1] - level, value[2] - level, 0};
        for (int c = 0; c < 3; ++c) ahead2[c] = kAhead2 * error[c];
        if (error[0] | error[1] | error[2]) SpreadBelow<K, Step>(cursor, error);
        for (int c = 0; c < 3; ++c) value[c] = next[c];
        for (auto& c : cursor) c += Step;
    }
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
    std::array<Errors*, K.rows> cursor;
    for (int r = 0; r < K.rows; ++r) cursor[std::size_t(r)] = rows_[std::size_t(r)] + x + K.reach;
    std::int32_t ahead1[3] = {}, ahead2[3] = {};

    for (int n = 0; n < width; ++n, x += Step) {
        const std::uint8_t* p = source + 3 * x;
        // The rounding half and what the rows above left here are summed before the
        // error of the previous pixel is known.
        const Errors& carried = *cursor[0];
        const int biasedRed = carried.lane[0] + K.divisor / 2, biasedGreen = carried.lane[1] + K.divisor / 2,
                  biasedBlue = carried.lane[2] + K.divisor / 2;
        const auto red = ClampByte(p[2] + (biasedRed + ahead1[0]) / K.divisor);
        const auto green = ClampByte(p[1] + (biasedGreen + ahead1[1]) / K.divisor);
        const auto blue = ClampByte(p[0] + (biasedBlue + ahead1[2]) / K.divisor);
        gfx::Rgb out;
        indices[x] = lookup.Match(red, green, blue, out);
        const int errorRed = red - out.red, errorGreen = green - out.green, errorBlue = blue - out.blue;
        ahead1[0] = ahead2[0] + kAhead1 * errorRed;
        ahead1[1] = ahead2[1] + kAhead1 * errorGreen;
        ahead1[2] = ahead2[2] + kAhead1 * errorBlue;
        ahead2[0] = kAhead2 * errorRed;
        ahead2[1] = kAhead2 * errorGreen;
        ahead2[2] = kAhead2 * errorBlue;
        // An error of 0 spreads nothing.
        if (errorRed | errorGreen | errorBlue) SpreadBelow<K, Step>(cursor, {errorRed, errorGreen, errorBlue, 0});
        for (auto& c : cursor) c += Step;
    }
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
        EndRow();
        return;
    }
    WithLookup(ColorMatcher(), [&](auto& lookup) {
        using Lookup = std::remove_reference_t<decltype(lookup)>;
        if (scanStep_ > 0)
            DiffuseRowWith<K, Lookup, 1>(lookup, source, indices);
        else
            DiffuseRowWith<K, Lookup, -1>(lookup, source, indices);
    });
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
