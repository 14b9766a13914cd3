#include "gif/Dither.h"

#include <algorithm>
#include <utility>

#include "effects/ClampByte.h"

namespace gif {
namespace {

// Division truncating towards zero after adding half the divisor, as the errors are read.
template <int Divisor>
int ReadError(std::int32_t weighted) {
    return (weighted + Divisor / 2) / Divisor;
}

// ClampByte without branches: the channels of a bright LCD background with error
// added hit the limits at random, which a branch would keep mispredicting.
inline std::uint8_t ClampQuick(int v) { return std::uint8_t(std::min(std::max(v, 0), 255)); }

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
    int x = Step > 0 ? 0 : width - 1;
    // A pixel equal to the one before gets the same index: the lookups are functions of
    // the colour once its cell is decided, and the previous pixel decided it.
    std::uint8_t lastBlue = source[3 * x], lastGreen = source[3 * x + 1], lastRed = source[3 * x + 2];
    gfx::Rgb out;
    std::uint8_t index = lookup.Match(lastRed, lastGreen, lastBlue, out);
    for (int n = 0; n < width; ++n, x += Step) {
        const std::uint8_t* p = source + 3 * x;
        if (p[0] != lastBlue || p[1] != lastGreen || p[2] != lastRed) {
            lastBlue = p[0];
            lastGreen = p[1];
            lastRed = p[2];
            index = lookup.Match(lastRed, lastGreen, lastBlue, out);
        }
        indices[x] = index;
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
        const Errors& carried = *cursor[0];
        const auto red = ClampQuick(p[2] + ReadError<K.divisor>(carried.lane[0] + ahead1[0]));
        const auto green = ClampQuick(p[1] + ReadError<K.divisor>(carried.lane[1] + ahead1[1]));
        const auto blue = ClampQuick(p[0] + ReadError<K.divisor>(carried.lane[2] + ahead1[2]));
        gfx::Rgb out;
        indices[x] = lookup.Match(red, green, blue, out);
        const std::int32_t error[4] = {red - out.red, green - out.green, blue - out.blue, 0};
        // An error of 0 spreads nothing.
        if (error[0] | error[1] | error[2]) {
            for (int c = 0; c < 3; ++c) {
                ahead1[c] = ahead2[c] + kAhead1 * error[c];
                ahead2[c] = kAhead2 * error[c];
            }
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
        } else {
            for (int c = 0; c < 3; ++c) {
                ahead1[c] = ahead2[c];
                ahead2[c] = 0;
            }
        }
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
