#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Color.h"
#include "gif/ColorLookup.h"
#include "gif/GIFTypes.h"

// Ditherers: visit the pixels of each row in serpentine order (left to right on even
// rows, right to left on odd ones), add the error carried over from pixels already
// mapped, ask the colour lookup for the index and spread the new error ahead.
namespace gif {

// Maps pixels to their nearest colour without carrying any error.
class TDitherEngine {
public:
    TDitherEngine(int width, TColorLookup& lookup);
    virtual ~TDitherEngine() = default;
    TDitherEngine(const TDitherEngine&) = delete;
    TDitherEngine& operator=(const TDitherEngine&) = delete;

    // Index of the pixel at CurrentColumn; `out` gets the chosen colour. Moves one column on.
    virtual std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out);
    // Called after every row: turns the scan direction round.
    virtual void EndRow();
    // One whole row: reads the 24-bit pixels (blue, green, red) of `source` and writes
    // their indices to `indices` in scan order, then ends the row. Gives exactly what
    // DitherPixel column by column and EndRow give.
    virtual void DitherRow(const std::uint8_t* source, std::uint8_t* indices);

    int ScanStep() const { return scanStep_; }
    int CurrentColumn() const { return currentColumn_; }
    int RowWidth() const { return rowWidth_; }
    TColorLookup& ColorMatcher() const { return colorMatcher_; }

protected:
    // The scan loop of DitherPixel and EndRow, for lookups this file does not know.
    void DitherRowByPixel(const std::uint8_t* source, std::uint8_t* indices);

    int scanStep_ = 1;
    int currentColumn_ = 0;

private:
    TColorLookup& colorMatcher_;
    int rowWidth_;
};

// Weights of an error diffusion kernel by row below the current one (row 0 is the
// current row) and column offset -3..+3 in the direction of travel; the errors are
// stored weighted and divided, rounded, when a pixel reads them.
struct DiffusionKernel {
    int divisor;
    int rows;
    int reach;  // the largest column offset with a weight
    std::array<std::array<int, 7>, 4> weights;
};

// Offsets run -3..+3; rows not used by a kernel are all 0.
inline constexpr DiffusionKernel kJarvisJudiceNinkeKernel{
    48, 3, 2, {{{0, 0, 0, 0, 7, 5, 0}, {0, 3, 5, 7, 5, 3, 0}, {0, 1, 3, 5, 3, 1, 0}, {}}}};
inline constexpr DiffusionKernel kStuckiKernel{
    42, 3, 2, {{{0, 0, 0, 0, 8, 4, 0}, {0, 2, 4, 8, 4, 2, 0}, {0, 1, 2, 4, 2, 1, 0}, {}}}};
inline constexpr DiffusionKernel kSierraKernel{
    32, 3, 2, {{{0, 0, 0, 0, 5, 3, 0}, {0, 2, 4, 5, 4, 2, 0}, {0, 0, 2, 3, 2, 0, 0}, {}}}};
inline constexpr DiffusionKernel kBurkesKernel{32, 2, 2, {{{0, 0, 0, 0, 8, 4, 0}, {0, 2, 4, 8, 4, 2, 0}, {}, {}}}};
inline constexpr DiffusionKernel kFloydSteinbergKernel{16, 2, 1, {{{0, 0, 0, 0, 7, 0, 0}, {0, 0, 3, 5, 1, 0, 0}, {}, {}}}};
inline constexpr DiffusionKernel kStevensonArceKernel{200, 4, 3,
                                                      {{{0, 0, 0, 0, 0, 32, 0},
                                                        {12, 0, 26, 0, 30, 0, 16},
                                                        {0, 12, 0, 26, 0, 12, 0},
                                                        {5, 0, 12, 0, 12, 0, 5}}}};

// The kernel of a diffusion kind; none for NearestColor or a value outside the enumeration.
const DiffusionKernel* KernelOf(DitherKind kind);

// Error diffusion over a few rows of weighted errors, one lane per channel, reused by
// rotation at every row end. The spare entries beyond each end of a row take what the
// kernel spreads outside the picture and are never read back. One class serves every
// kernel; the whole-row loops are made for each kernel of the table at compile time.
class TDiffusionDitherer final : public TDitherEngine {
public:
    // `kind` must have a kernel (KernelOf).
    TDiffusionDitherer(int width, TColorLookup& lookup, DitherKind kind);

    std::uint8_t DitherPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, gfx::Rgb& out) override;
    void EndRow() override;
    void DitherRow(const std::uint8_t* source, std::uint8_t* indices) override;

    const DiffusionKernel& Kernel() const { return kernel_; }

    // Errors of red, green and blue (the fourth lane is padding).
    struct alignas(16) Errors {
        std::int32_t lane[4];
    };
    // The whole-row loop for one kernel known at compile time.
    template <const DiffusionKernel& K>
    void DiffuseRow(const std::uint8_t* source, std::uint8_t* indices);

private:
    Errors* Cursor(int row) { return rows_[std::size_t(row)] + currentColumn_ + kernel_.reach; }
    template <const DiffusionKernel& K, typename Lookup, int Step>
    void DiffuseRowWith(Lookup& lookup, const std::uint8_t* source, std::uint8_t* indices);
    template <const DiffusionKernel& K, int Step, bool Monochrome>
    void DiffuseRowByLuminance(const std::uint8_t* source, std::uint8_t* indices);
    // Rotates the rows at the end of a row loop that rewrote every entry of the last
    // row, so zeroing it can wait until a pixel-by-pixel step needs it.
    void EndRowLeavingLastRowStale();
    void ZeroStaleLastRow();

    using RowLoop = void (TDiffusionDitherer::*)(const std::uint8_t*, std::uint8_t*);
    static RowLoop RowLoopOf(const DiffusionKernel& kernel);

    const DiffusionKernel& kernel_;
    RowLoop rowLoop_;
    std::vector<Errors> storage_;
    std::array<Errors*, 4> rows_{};
    bool lastRowStale_ = false;
};

// The ditherer of a kind, or nullptr for a value outside the enumeration.
std::unique_ptr<TDitherEngine> MakeDitherer(DitherKind kind, int width, TColorLookup& lookup);

}  // namespace gif
