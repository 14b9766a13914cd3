#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gif/CodeGuide.h"
#include "gif/GIFTypes.h"

namespace gif {

// Buffers image data into sub-blocks: a length byte and up to 255 data bytes.
class TGIFWriter {
public:
    explicit TGIFWriter(std::ostream& target) : target_(target) {}
    TGIFWriter(const TGIFWriter&) = delete;
    TGIFWriter& operator=(const TGIFWriter&) = delete;
    // Writes the pending partial sub-block.
    ~TGIFWriter();

    std::size_t Write(const std::uint8_t* bytes, std::size_t count);
    void PutByte(std::uint8_t b) {
        unwritten_ = true;
        buffer_[position_++] = b;
        if (position_ == buffer_.size()) FlushBlock();
    }
    void FlushBlock();
    // Writes what is pending; errors of the target stream pass on from here.
    void Finish() {
        if (unwritten_) FlushBlock();
    }

private:
    std::ostream& target_;
    std::array<std::uint8_t, 256> buffer_{};  // byte 0 is the length of the sub-block
    std::size_t position_ = 1;
    bool unwritten_ = false;
};

// The LZW string table: open addressing over 8009 slots, each (key << 12) | code
// with key = (prefix << 8) | pixel; a slot is empty when its upper 20 bits are all ones.
class THashTable {
public:
    static constexpr std::uint32_t kSize = 8009;

    THashTable() : slots_(kSize, kEmpty) { filled_.reserve(4096); }
    // Empties the slots taken since the last Clear: a small frame's table is cleared in
    // a few stores, not 32 KiB.
    void Clear();
    // The code stored for the key, or -1.
    int FindCode(std::uint32_t key) const;
    void StoreCode(std::uint32_t key, int code);

    static std::uint32_t HashOf(std::uint32_t key) {
        // x % 8009 by a reciprocal that is exact for every x below 2^20 (keys have 20 bits).
        const std::uint32_t x = ((key >> 4) ^ key) & 0xFFFFF;
        return x - std::uint32_t((std::uint64_t(x) * 134067u) >> 30) * kSize;
    }
    static std::uint32_t NextProbe(std::uint32_t h) {
        if (h == 0) return kSize - 1;
        const std::uint32_t twice = 2 * h;
        return twice < kSize ? twice : twice - kSize;
    }

    // Looks the key up; when absent, remembers where StoreCode would put it.
    struct Probe {
        int code = -1;
        std::uint32_t* freeSlot = nullptr;
    };
    Probe Find(std::uint32_t key) {
        std::uint32_t h = HashOf(key);
        std::uint32_t slot = slots_[h];
        if ((slot >> 12) == key) return {int(slot & 0xFFF), nullptr};
        if (IsEmpty(slot)) return {-1, &slots_[h]};
        return FindOnCycle(NextProbe(h), key);
    }
    void StoreAt(const Probe& probe, std::uint32_t key, int code) {
        const std::uint32_t entry = (key << 12) | (std::uint32_t(code) & 0xFFF);
        if (probe.freeSlot) {
            *probe.freeSlot = entry;
            filled_.push_back(std::uint16_t(probe.freeSlot - slots_.data()));
        } else {
            overflow_.push_back(entry);
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    static bool IsEmpty(std::uint32_t slot) { return (slot >> 12) == 0xFFFFF; }
    Probe FindOnCycle(std::uint32_t h, std::uint32_t key);

    std::vector<std::uint32_t> slots_;
    std::vector<std::uint16_t> filled_;  // the slots taken, to empty on a Clear
    // Entries whose probe cycle holds no empty slot; searched after the cycle.
    std::vector<std::uint32_t> overflow_;
};

// Turns the pixel indices of one frame into GIF image data: minimum code size,
// code sub-blocks and the block terminator.
class TGIFEncoder {
public:
    TGIFEncoder() = default;
    TGIFEncoder(const TGIFEncoder&) = delete;
    TGIFEncoder& operator=(const TGIFEncoder&) = delete;
    virtual ~TGIFEncoder() = default;

    // Pixels must be below colorCount; "Color not in color table" otherwise.
    void EncodeFrame(std::ostream& stream, int width, int height, bool interlaced, int bitsPerPixel,
                     int colorCount, const std::uint8_t* pixels);

protected:
    virtual void EmitCode(int code) { EmitBits(code); }
    virtual void ResetTable() = 0;
    virtual void EncodePixels() = 0;

    // Packs the code into the bit bucket; the end code also flushes the last byte.
    void EmitBits(int code) {
        bitBucket_ = (bitBucket_ & ((1u << bucketCount_) - 1)) | (std::uint32_t(code) << bucketCount_);
        bucketCount_ += codeWidth_;
        while (bucketCount_ >= 8) {
            writer_->PutByte(std::uint8_t(bitBucket_));
            bitBucket_ >>= 8;
            bucketCount_ -= 8;
        }
        if (code == endCode_) {
            while (bucketCount_ > 0) {
                writer_->PutByte(std::uint8_t(bitBucket_));
                bitBucket_ >>= 8;
                bucketCount_ -= 8;
            }
        }
    }

    // Follows a written code with the width a decoder reads the next one with: back to the
    // initial width after a clear code, one bit more once nextFreeCode passes the largest code.
    void FollowCodeWidth(int nextFreeCode) {
        if (nextFreeCode > largestCode_ || clearFlag_) {
            if (clearFlag_) {
                codeWidth_ = initialCodeWidth_;
                largestCode_ = (1 << initialCodeWidth_) - 1;
                clearFlag_ = false;
            } else {
                ++codeWidth_;
                // At 12 bits the table fills up before the width would have to grow.
                largestCode_ = codeWidth_ == 12 ? 4096 : (1 << codeWidth_) - 1;
            }
        }
    }

    // Advances the pixel walker (in interlace order when interlaced); false at the end.
    bool NextPixel() {
        if (--pixelsLeft_ > 0) return true;
        return interlaced_ && NextInterlacedRow();
    }
    std::uint8_t ReadPixel() { return *currentPixel_++; }
    // Hands the pixels the walker has still to visit to codeRun(begin, end): the
    // rest of the frame, or when interlaced the rest of the row and then each next row.
    template <class CodeRun>
    void WalkRemainingPixels(CodeRun&& codeRun) {
        const std::uint8_t* begin = currentPixel_;
        std::int64_t count = pixelsLeft_ - 1;
        for (;;) {
            codeRun(begin, begin + count);
            if (!interlaced_ || !NextInterlacedRow()) return;
            begin = currentPixel_;
            count = width_;
        }
    }
    void CheckPixel(std::uint8_t pixel) const;

    int colorCount_ = 0;
    int bitsPerPixel_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool interlaced_ = false;
    const std::uint8_t* pixels_ = nullptr;
    std::optional<TGIFWriter> writer_;
    std::uint32_t bitBucket_ = 0;
    int bucketCount_ = 0;
    bool clearFlag_ = false;
    int codeWidth_ = 0;
    int initialCodeWidth_ = 0;
    int largestCode_ = 0;
    int clearCode_ = 0;
    int endCode_ = 0;
    int firstFreeCode_ = 0;
    const std::uint8_t* currentPixel_ = nullptr;
    std::int64_t pixelsLeft_ = 0;
    int currentRow_ = 0;
    int pass_ = 0;

    // Moves the walker to the start of the next row in interlace order; false after the last.
    bool NextInterlacedRow();
};

class TLZWEncoder final : public TGIFEncoder {
public:
    // Whether the last frame filled the table, so that it was started anew within the frame.
    bool RestartedTable() const { return tableStarts_ > 1; }

protected:
    void EmitCode(int code) override;
    void ResetTable() override;
    void EncodePixels() override;

private:
    // A direct-mapped cache in front of the hash table: for each prefix and the
    // pixel's low bit, the last string met, as ((pixel >> 1) << 12) | code. It only
    // ever holds strings of the current table, so it changes no code, only the
    // time a lookup takes on the long strings of plain LCD pictures.
    static constexpr std::size_t kCacheSize = 4096 * 2;
    static constexpr std::uint32_t kEmptyCacheEntry = 0xFFFFFFFF;
    static std::size_t CacheIndex(std::uint32_t prefix, std::uint8_t pixel) { return (prefix << 1) | (pixel & 1u); }
    static std::uint32_t CacheEntry(std::uint8_t pixel, int code) { return (std::uint32_t(pixel >> 1) << 12) | std::uint32_t(code); }

    int prefix_ = 0;
    int nextFreeCode_ = 0;
    int tableStarts_ = 0;
    std::unique_ptr<THashTable> hashTable_;
    std::vector<std::uint32_t> cache_;
    // For every pixel value v, the codes of the strings v v, v v v, ... in the table:
    // within a run the coder can then take in as many pixels as the longest one holds
    // at once (the codes are the same, only found without looking each pixel up).
    std::array<std::vector<std::uint16_t>, 256> runCodes_;
};

// An LZW coder whose codes every decoder reads as any other's, but which may choose
// them otherwise than the longest match with a table started anew when full:
// - lookahead: a shorter string than the longest the table holds, where the string
//   after it then reaches further (the decoder adds its entry all the same);
// - clearWherePays: a full table goes on serving, with no clear code, for as long as it
//   codes the pixels ahead in fewer bits than a table started anew would, and no longer
//   than decoders that count an entry for every code can follow (MostCodesPerTable).
// Frames of few changes or of long stationary texture come out smaller one way or the
// other, some larger: the writer keeps the shortest of these and the plain coder's.
class TLzwParseEncoder final : public TGIFEncoder {
public:
    struct Choices {
        bool lookahead = false;
        bool clearWherePays = false;
    };
    // The table is lent: frames coded one after another reuse it.
    TLzwParseEncoder(LzwStringSlots& table, Choices choices) : table_(table), choices_(choices) {}

protected:
    void EmitCode(int code) override;
    void ResetTable() override;
    void EncodePixels() override;

private:
    // The length and code of the longest string the table holds at `at`; or, given the
    // first `length` pixels' code, of the longest that goes on from it.
    std::size_t Match(std::size_t at, int& code, std::size_t length = 0) const;
    // Whether a clear code at `at`, with the table full, codes the next stretch of pixels
    // in fewer bits than going on with the full table. Where it does not, the full table
    // serves that stretch before this is asked again.
    bool ClearPays(std::size_t at);
    // Adds the string code + pixel, and notes it where it is a run of one value.
    void AddString(int code, std::uint8_t pixel);

    LzwStringSlots& table_;
    // A match takes a run in at once: the plain screens of LCD recordings are mostly runs.
    LzwRunCodes runs_;
    LzwStringSlots fresh_;  // a table started anew, to try out a clear code
    std::size_t nextCheck_ = 0;  // where ClearPays is asked again
    int codesSinceClear_ = 0;    // the codes after the last clear code
    Choices choices_;
    std::size_t longestString_ = 1;  // the length of the table's longest string
    const std::uint8_t* data_ = nullptr;  // the pixels in the order they are written
    std::vector<std::uint8_t> inWalkOrder_;
};

// A frame's image data in the fewest bytes of the plain coder's and the choices of
// TLzwParseEncoder that can pay: looking ahead on frames small enough for it to be
// cheap, a kept full table where the plain coder filled its table. Holds what the
// coders reuse from one frame to the next.
class TShortestLzwCoding {
public:
    void EncodeFrame(std::ostream& stream, int width, int height, bool interlaced, int bitsPerPixel, int colorCount,
                     const std::uint8_t* pixels);

private:
    TLZWEncoder plain_;
    LzwStringSlots table_;
    TLzwParseEncoder lookahead_{table_, {.lookahead = true}};
    TLzwParseEncoder clearWherePays_{table_, {.clearWherePays = true}};
    std::string shortest_, other_;
};

// Codes only runs of equal pixels, with codes every LZW decoder reads; needs no string table.
class TRLEEncoder final : public TGIFEncoder {
protected:
    void ResetTable() override;
    void EncodePixels() override;

private:
    void EmitSingle(int code);
    void FlushRun(std::int64_t n);
    void FlushAfterReset(std::int64_t n);
    void FlushAsRepeats(std::int64_t n);
    void FlushByRunCodes(std::int64_t n);

    int mostCodes_ = 0;
    int resetBump_ = 0;
    int resetLimit_ = 0;
    int runPixel_ = -1;
    int longestRunCode_ = 0;
    int runTablePixel_ = 0;
    int codesOut_ = 0;
    int clearLimit_ = 0;
    int bumpLimit_ = 0;
};

// Codes needed for a run of n pixels with at most `most` codes per table.
std::int64_t RunCodeCost(std::int64_t n, std::int64_t most);
std::int64_t IntegerRoot(std::int64_t x);

// The coder that the setting names: RunLengthCoding gives TRLEEncoder, anything else TLZWEncoder.
std::unique_ptr<TGIFEncoder> MakeEncoder(PixelCoding coding);

}  // namespace gif
