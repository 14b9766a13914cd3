#include "effects/Effects.h"

#include <array>
#include <cstring>

#include "effects/Random.h"
#include "gfx/PixelMath.h"

namespace effects {

using gfx::ClampByte;

namespace {

using ByteMap = std::array<std::uint8_t, 256>;

ByteMap Identity() {
    ByteMap map{};
    for (int v = 0; v < 256; ++v) map[v] = std::uint8_t(v);
    return map;
}

// Every tone effect is a function of the byte alone, so a 256-entry table computed
// once per call does the work of the formula for each of the picture's bytes.
template <typename Channel>
void Compose(ByteMap& map, Channel channel) {
    for (auto& v : map) v = channel(v);
}

// Twelve bytes: one pixel's blue, green and red four times over.
struct FourPixels {
    std::uint64_t low = 0;
    std::uint32_t high = 0;
    friend bool operator==(const FourPixels&, const FourPixels&) = default;
};

FourPixels FourOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    const std::uint64_t one = std::uint64_t(blue) | std::uint64_t(green) << 8 | std::uint64_t(red) << 16;
    const std::uint64_t four = one | one << 24 | one << 48;
    return {four, std::uint32_t(four >> 16)};
}

// Grabbed screens are mostly long runs of one colour, so four pixels at a time are
// compared with the last four mapped and, when they repeat them, take the same result;
// any others go through the table byte by byte. The map is taken by value: a local
// copy cannot alias the pixels, so the compiler need not reload it after every store.
void ApplyMap(gfx::Bitmap& bitmap, const ByteMap map) {
    if (bitmap.Format() != gfx::PixelFormat::Bits24) return;
    const std::size_t bytes = 3 * std::size_t(bitmap.Width());
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* p = bitmap.Row(y).data();
        std::uint8_t* const end = p + bytes;
        FourPixels before = FourOf(0, 0, 0), after = FourOf(map[0], map[0], map[0]);
        for (; end - p >= 12; p += 12) {
            FourPixels these;
            std::memcpy(&these.low, p, 8);
            std::memcpy(&these.high, p + 8, 4);
            if (these == before) {
                std::memcpy(p, &after.low, 8);
                std::memcpy(p + 8, &after.high, 4);
                continue;
            }
            const std::uint8_t blue = p[9], green = p[10], red = p[11];
            for (int i = 0; i < 12; ++i) p[i] = map[p[i]];
            before = FourOf(blue, green, red);
            after = FourOf(p[9], p[10], p[11]);
        }
        for (; p < end; ++p) *p = map[*p];
    }
}

// The amounts are 32-bit and the original arithmetic wraps on overflow, which only
// amounts far outside the controls' ranges can reach.
int Times(int a, int b) { return int(std::uint32_t(std::int64_t(a) * b)); }

}  // namespace

std::uint8_t ContrastOf(int v, int amount) {
    const int d = Times(v > 127 ? v - 127 : 127 - v, amount) / 255;
    return v > 127 ? ClampByte(v + d) : ClampByte(v - d);
}

std::uint8_t LightnessOf(int v, int amount) { return ClampByte(v + Times(255 - v, amount) / 255); }

std::uint8_t DarknessOf(int v, int amount) { return ClampByte(v - Times(v, amount) / 255); }

void ContrastEffect(gfx::Bitmap& bitmap, int amount) { ToneEffects(bitmap, amount, 0, 0); }

void LightnessEffect(gfx::Bitmap& bitmap, int amount) { ToneEffects(bitmap, 0, amount, 0); }

void DarknessEffect(gfx::Bitmap& bitmap, int amount) {
    bitmap.SetFormat(gfx::PixelFormat::Bits24);
    ToneEffects(bitmap, 0, 0, amount);
}

void ToneEffects(gfx::Bitmap& bitmap, int contrast, int lightness, int darkness) {
    if (contrast == 0 && lightness == 0 && darkness == 0) return;
    ByteMap map = Identity();
    if (contrast != 0) Compose(map, [&](int v) { return ContrastOf(v, contrast); });
    if (lightness != 0) Compose(map, [&](int v) { return LightnessOf(v, lightness); });
    if (darkness != 0) Compose(map, [&](int v) { return DarknessOf(v, darkness); });
    ApplyMap(bitmap, map);
}

void NoiseEffect(gfx::Bitmap& bitmap, std::uint32_t amount) {
    if (bitmap.Format() != gfx::PixelFormat::Bits24) return;
    // The three draws of a pixel come from the state before it in one step each
    // (the generator's step taken once, twice and three times), so they do not wait
    // for one another; the numbers are exactly those of three RandomBelow calls.
    constexpr std::uint32_t kA = 134775813u, kC = 1u;
    constexpr std::uint32_t kA2 = kA * kA, kC2 = kA * kC + kC;
    constexpr std::uint32_t kA3 = kA2 * kA, kC3 = kA * kC2 + kC;
    // 64-bit sums: a draw and half the amount each reach 2^32 - 1 for the largest amounts.
    auto scaled = [amount](std::uint32_t state) { return std::int64_t((std::uint64_t(state) * amount) >> 32); };
    const std::int64_t half = amount >> 1;
    const int width = bitmap.Width();
    std::uint32_t state = RandomState;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* p = bitmap.Row(y).data();
        for (int x = 0; x < width; ++x, p += 3) {
            const std::uint32_t blueState = state * kA + kC;
            const std::uint32_t greenState = state * kA2 + kC2;
            const std::uint32_t redState = state * kA3 + kC3;
            state = redState;
            p[0] = ClampByte(p[0] + scaled(blueState) - half);
            p[1] = ClampByte(p[1] + scaled(greenState) - half);
            p[2] = ClampByte(p[2] + scaled(redState) - half);
        }
    }
    RandomState = state;
}

void InvertEffect(gfx::Bitmap& bitmap) {
    bitmap.SetFormat(gfx::PixelFormat::Bits24);
    const std::size_t bytes = 3 * std::size_t(bitmap.Width());
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* p = bitmap.Row(y).data();
        for (std::size_t i = 0; i < bytes; ++i) p[i] = std::uint8_t(~p[i]);
    }
}

}  // namespace effects
