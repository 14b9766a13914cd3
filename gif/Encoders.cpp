#include "gif/Encoders.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "gif/ByteIO.h"
#include "gif/GIFException.h"
#include "gif/PixelScan.h"

namespace gif {

// Block writer

TGIFWriter::~TGIFWriter() {
    try {
        Finish();
    } catch (...) {
        // A failing stream has already reported its error to whoever is unwinding.
    }
}

std::size_t TGIFWriter::Write(const std::uint8_t* bytes, std::size_t count) {
    unwritten_ = true;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = std::min(count - done, buffer_.size() - position_);
        std::memcpy(buffer_.data() + position_, bytes + done, n);
        position_ += n;
        done += n;
        if (position_ == buffer_.size()) FlushBlock();
    }
    return count;
}

void TGIFWriter::FlushBlock() {
    if (position_ == 0) return;
    buffer_[0] = std::uint8_t(position_ - 1);
    target_.write(reinterpret_cast<const char*>(buffer_.data()), std::streamsize(position_));
    position_ = 1;
    unwritten_ = false;
}

// Hash table

namespace {
// Slot h and every slot of its probe cycle: 2 has order 4004 modulo 8009, and
// slot 0 leads into the cycle of slot 8008.
constexpr int kMaxProbes = 4005;
}  // namespace

void THashTable::Clear() {
    for (const std::uint16_t slot : filled_) slots_[slot] = kEmpty;
    filled_.clear();
    overflow_.clear();
}

// The rest of the probe sequence after the first slot.
THashTable::Probe THashTable::FindOnCycle(std::uint32_t h, std::uint32_t key) {
    for (int probes = 1; probes < kMaxProbes; ++probes) {
        const std::uint32_t slot = slots_[h];
        if (IsEmpty(slot)) return {-1, &slots_[h]};
        if ((slot >> 12) == key) return {int(slot & 0xFFF), nullptr};
        h = NextProbe(h);
    }
    // The whole cycle is taken: the key can only be among the overflow entries.
    for (std::uint32_t entry : overflow_)
        if ((entry >> 12) == key) return {int(entry & 0xFFF), nullptr};
    return {-1, nullptr};
}

int THashTable::FindCode(std::uint32_t key) const { return const_cast<THashTable*>(this)->Find(key).code; }

void THashTable::StoreCode(std::uint32_t key, int code) {
    std::uint32_t h = HashOf(key);
    for (int probes = 0; probes < kMaxProbes; ++probes) {
        if (IsEmpty(slots_[h])) {
            StoreAt({-1, &slots_[h]}, key, code);
            return;
        }
        h = NextProbe(h);
    }
    StoreAt({-1, nullptr}, key, code);
}

// Base coder

void TGIFEncoder::EncodeFrame(std::ostream& stream, int width, int height, bool interlaced, int bitsPerPixel,
                              int colorCount, const std::uint8_t* pixels) {
    colorCount_ = colorCount;
    bitsPerPixel_ = std::max(bitsPerPixel, 2);
    width_ = width;
    height_ = height;
    interlaced_ = interlaced;
    pixels_ = pixels;
    io::PutByte(stream, std::uint8_t(bitsPerPixel_));

    initialCodeWidth_ = codeWidth_ = bitsPerPixel_ + 1;
    largestCode_ = (1 << (bitsPerPixel_ + 1)) - 1;
    clearCode_ = 1 << bitsPerPixel_;
    endCode_ = clearCode_ + 1;
    firstFreeCode_ = clearCode_ + 2;
    bitBucket_ = 0;
    bucketCount_ = 0;

    pixelsLeft_ = interlaced ? std::int64_t(width) : std::int64_t(width) * height;
    currentRow_ = 0;
    pass_ = 0;
    currentPixel_ = pixels;

    writer_.emplace(stream);
    try {
        if (pixels && height > 0 && width > 0) EncodePixels();
        EmitCode(endCode_);
        writer_->Finish();
    } catch (...) {
        writer_.reset();  // keeps the codes written so far
        throw;
    }
    writer_.reset();
    io::PutByte(stream, 0);
}

void TGIFEncoder::CheckPixel(std::uint8_t pixel) const {
    if (pixel >= colorCount_) throw GIFException(msg::ColorNotInTable);
}

bool TGIFEncoder::NextInterlacedRow() {
    static constexpr int kFirstRow[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    pixelsLeft_ = width_;
    int row = currentRow_ + kStep[pass_];
    while (row >= height_) {
        if (++pass_ >= 4) return false;
        row = kFirstRow[pass_];
    }
    currentRow_ = row;
    currentPixel_ = pixels_ + std::size_t(row) * std::size_t(width_);
    return true;
}

// LZW coder

void TLZWEncoder::EmitCode(int code) {
    EmitBits(code);
    FollowCodeWidth(nextFreeCode_);
}

void TLZWEncoder::ResetTable() {
    ++tableStarts_;
    clearFlag_ = true;
    EmitCode(clearCode_);
    hashTable_->Clear();
    // Every prefix met since the last start (the previous frame's, for a coder that
    // codes frame after frame) is a code below nextFreeCode_.
    std::fill_n(cache_.begin(), std::min(cache_.size(), 2 * std::size_t(std::max(nextFreeCode_, 0))), kEmptyCacheEntry);
    for (auto& run : runCodes_) run.clear();
    nextFreeCode_ = clearCode_ + 2;
}

void TLZWEncoder::EncodePixels() {
    tableStarts_ = 0;
    // The table and the cache stay for the next frame.
    if (!hashTable_) {
        hashTable_ = std::make_unique<THashTable>();
        cache_.assign(kCacheSize, kEmptyCacheEntry);
    }
    THashTable& table = *hashTable_;
    std::uint32_t* const cache = cache_.data();
    ResetTable();

    const int colors = colorCount_;
    int prefix = ReadPixel();
    CheckPixel(std::uint8_t(prefix));
    // The current string is runLength pixels of runValue, or runValue is -1.
    int runValue = prefix;
    int runLength = 1;
    // The hot loop keeps its state in locals.
    auto codeRun = [&](const std::uint8_t* pixel, const std::uint8_t* end) {
        while (pixel != end) {
            const std::uint8_t c = *pixel;
            if (c == runValue) {
                const std::vector<std::uint16_t>& run = runCodes_[c];
                const std::ptrdiff_t room = std::ptrdiff_t(run.size()) + 1 - runLength;
                if (room > 0) {
                    const std::uint8_t* stop = pixel + std::min(room, end - pixel);
                    const std::uint8_t* after = pixel + 1;
                    while (after != stop && *after == c) ++after;
                    runLength += int(after - pixel);
                    prefix = run[std::size_t(runLength - 2)];
                    pixel = after;
                    continue;
                }
            }
            ++pixel;
            if (c >= colors) CheckPixel(c);
            std::uint32_t& cached = cache[CacheIndex(std::uint32_t(prefix), c)];
            if ((cached >> 12) == std::uint32_t(c >> 1)) {
                prefix = int(cached & 0xFFF);
                runValue = -1;
                continue;
            }
            const std::uint32_t key = (std::uint32_t(prefix) << 8) | c;
            const THashTable::Probe probe = table.Find(key);
            if (probe.code >= 0) {
                cached = CacheEntry(c, probe.code);
                prefix = probe.code;
                runValue = -1;
                continue;
            }
            EmitCode(prefix);
            if (nextFreeCode_ >= 4095) {
                ResetTable();
            } else {
                table.StoreAt(probe, key, nextFreeCode_);
                cached = CacheEntry(c, nextFreeCode_);
                std::vector<std::uint16_t>& run = runCodes_[c];
                if (runValue == c && runLength == int(run.size()) + 1) run.push_back(std::uint16_t(nextFreeCode_));
                ++nextFreeCode_;
            }
            prefix = c;
            runValue = c;
            runLength = 1;
        }
    };
    WalkRemainingPixels(codeRun);
    EmitCode(prefix);
}

// LZW coder with a choice of strings

namespace {

// How much shorter than the longest a string may be: every shorter one costs a search of
// the table. On LCD recordings 8 saves 0.2-0.3 % more than 4, and matches that take
// runs in at once keep it cheap.
constexpr std::size_t kLookahead = 8;
// Frames of more pixels are not coded looking ahead: it pays on small frames (few
// changes) and costs most on large ones. Nor frames of fewer: their strings are too
// few to gain a byte.
constexpr std::int64_t kMostLookaheadPixels = 16384;
constexpr std::int64_t kFewestLookaheadPixels = 256;
// Nor dithered frames (LooksDithered): their strings are short, and looking ahead
// saves under 0.1 % of them.
// How many pixels ahead a clear code is tried out against a full table going on, and
// how many the full table then serves before it is tried again. Dithered recordings:
// 0.2 % smaller than keeping the table to the frame's end or never.
constexpr std::size_t kClearStretch = 8192;
// Some widely used decoders count a table entry for every code after the first since a
// clear code, full table or not, from the clear code + 2 up to 8192 entries, and reject
// the frame beyond: a full table serves no more codes than that before a clear code.
constexpr int MostCodesPerTable(int clearCode) { return 8191 - clearCode; }

// A stream that appends to a string it is lent, so that the string's room is reused.
class StringSink : public std::streambuf {
public:
    explicit StringSink(std::string& target) : target_(target) { target_.clear(); }

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) target_.push_back(char(c));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        target_.append(s, std::size_t(n));
        return n;
    }

private:
    std::string& target_;
};

}  // namespace

void TLzwParseEncoder::EmitCode(int code) {
    EmitBits(code);
    FollowCodeWidth(table_.NextCode());
    ++codesSinceClear_;
}

void TLzwParseEncoder::ResetTable() {
    clearFlag_ = true;
    EmitCode(clearCode_);
    codesSinceClear_ = 0;
    table_.Reset();
    runs_.Forget();
    longestString_ = 1;
}

void TLzwParseEncoder::AddString(int code, std::uint8_t pixel) { runs_.Note(code, pixel, table_.Add(code, pixel)); }

std::size_t TLzwParseEncoder::Match(std::size_t at, int& code, std::size_t length) const {
    const std::size_t count = std::size_t(width_) * std::size_t(height_);
    if (length == 0) {
        code = data_[at];
        length = 1;
        // A run of one value takes the longest run the table holds at once.
        const std::vector<std::uint16_t>& run = runs_.Of(data_[at]);
        const std::size_t most = std::min(count - at, run.size() + 1);
        while (length < most && data_[at + length] == data_[at]) ++length;
        if (length > 1) code = run[length - 2];
    }
    return table_.Extend(data_, count, at, code, length);
}

bool TLzwParseEncoder::ClearPays(std::size_t at) {
    if (at < nextCheck_) return false;
    const std::size_t count = std::size_t(width_) * std::size_t(height_);
    const std::size_t end = std::min(count, at + kClearStretch);
    // Going on: 12-bit codes of the strings the full table holds.
    std::size_t keepBits = 0;
    for (std::size_t p = at; p < end;) {
        int code = 0;
        p += Match(p, code);
        keepBits += 12;
    }
    // Starting anew: the clear code, then a table that learns again, with narrower codes.
    std::size_t clearBits = 12;
    fresh_.Start(bitsPerPixel_);
    int width = initialCodeWidth_;
    for (std::size_t p = at; p < end && clearBits < keepBits;) {
        int code = data_[p];
        const std::size_t length = fresh_.Extend(data_, count, p, code, 1);
        clearBits += std::size_t(width);
        if (fresh_.NextCode() > (1 << width) - 1 && width < 12) ++width;
        if (p + length < count && !fresh_.Full() && fresh_.Find(code, data_[p + length]) == 0)
            fresh_.Add(code, data_[p + length]);
        p += length;
    }
    if (clearBits < keepBits) {
        nextCheck_ = 0;
        return true;
    }
    nextCheck_ = at + kClearStretch;
    return false;
}

void TLzwParseEncoder::EncodePixels() {
    nextCheck_ = 0;
    const std::size_t count = std::size_t(width_) * std::size_t(height_);
    data_ = pixels_;
    if (interlaced_) {
        // The strings follow the rows in the order they are written.
        inWalkOrder_.clear();
        do inWalkOrder_.push_back(ReadPixel());
        while (NextPixel());
        data_ = inWalkOrder_.data();
    }
    for (std::size_t i = 0; i < count; ++i)
        if (data_[i] >= colorCount_) CheckPixel(data_[i]);
    table_.Start(bitsPerPixel_);
    ResetTable();
    // The string matched from where the next string starts, when looking ahead found it:
    // until the table starts again it only grows, so the match goes on from where it stopped.
    std::size_t matchedAt = count, matchedLength = 0;
    int matchedCode = 0;
    for (std::size_t at = 0; at < count;) {
        int code = 0;
        std::size_t length = at == matchedAt ? Match(at, code = matchedCode, matchedLength) : Match(at, code);
        if (choices_.lookahead && length > 1 && at + length < count) {
            // The split of the next two strings that reaches furthest; the longest first
            // string among equals. No split reaches further than its first string and the
            // longest string of the table.
            int nextCode = 0;
            std::size_t nextLength = Match(at + length, nextCode);
            std::size_t reach = length + nextLength, chosen = length;
            const std::size_t shortest = length > kLookahead ? length - kLookahead : 1;
            for (std::size_t shorter = length - 1; shorter >= shortest && shorter + longestString_ > reach; --shorter) {
                int furtherCode = 0;
                const std::size_t furtherLength = Match(at + shorter, furtherCode);
                if (shorter + furtherLength > reach) {
                    reach = shorter + furtherLength;
                    chosen = shorter;
                    nextCode = furtherCode;
                    nextLength = furtherLength;
                }
            }
            matchedAt = at + chosen;
            matchedLength = nextLength;
            matchedCode = nextCode;
            if (chosen != length) {
                length = chosen;
                code = data_[at];
                for (std::size_t k = 1; k < length; ++k) code = table_.Find(code, data_[at + k]);
            }
        }
        EmitCode(code);
        if (at + length < count) {
            // As the plain coder, the last code taken is 4094. A string the table holds
            // already (after a shorter one) keeps its code; a decoder still spends the next.
            if (!table_.Full()) {
                if (table_.Find(code, data_[at + length]) == 0) {
                    AddString(code, data_[at + length]);
                    longestString_ = std::max(longestString_, length + 1);
                } else {
                    table_.SpendCode();
                }
            } else if (!choices_.clearWherePays || codesSinceClear_ >= MostCodesPerTable(clearCode_) ||
                       ClearPays(at + length)) {
                ResetTable();
                matchedAt = count;
            }
        }
        at += length;
    }
}

void TShortestLzwCoding::EncodeFrame(std::ostream& stream, int width, int height, bool interlaced, int bitsPerPixel,
                                     int colorCount, const std::uint8_t* pixels) {
    {
        StringSink sink(shortest_);
        std::ostream out(&sink);
        plain_.EncodeFrame(out, width, height, interlaced, bitsPerPixel, colorCount, pixels);
    }
    const std::int64_t count = std::int64_t(width) * height;
    const bool lookahead = count >= kFewestLookaheadPixels && count <= kMostLookaheadPixels &&
                           !LooksDithered({pixels, std::size_t(count)});
    for (TLzwParseEncoder* coder : {lookahead ? &lookahead_ : nullptr, plain_.RestartedTable() ? &clearWherePays_ : nullptr}) {
        if (!coder) continue;
        StringSink sink(other_);
        std::ostream out(&sink);
        coder->EncodeFrame(out, width, height, interlaced, bitsPerPixel, colorCount, pixels);
        if (other_.size() < shortest_.size()) std::swap(shortest_, other_);
    }
    stream.write(shortest_.data(), std::streamsize(shortest_.size()));
}

// Run-length coder

std::int64_t IntegerRoot(std::int64_t x) {
    if (x < 2) return x;
    std::int64_t r = 1;
    std::int64_t t = x;
    do {
        t /= 4;
        r *= 2;
    } while (t != 0);
    for (;;) {
        const std::int64_t v = (x / r + r) / 2;
        if (v == r || v == r + 1) return r;
        r = v;
    }
}

std::int64_t RunCodeCost(std::int64_t n, std::int64_t most) {
    std::int64_t cost = 0;
    const std::int64_t t = most * (most + 1) / 2;
    while (n >= t) {
        cost += most;
        n -= t;
    }
    if (n > 0) {
        std::int64_t r = IntegerRoot(n);
        while (r * (r + 1) >= 2 * n) --r;
        while (r * (r + 1) < 2 * n) ++r;
        cost += r;
    }
    return cost;
}

void TRLEEncoder::ResetTable() {
    bumpLimit_ = resetBump_;
    clearLimit_ = resetLimit_;
    codesOut_ = 0;
    longestRunCode_ = 0;
    clearFlag_ = true;
    EmitCode(clearCode_);
    codeWidth_ = initialCodeWidth_;
}

void TRLEEncoder::EmitSingle(int code) {
    clearFlag_ = false;
    EmitCode(code);
    ++codesOut_;
    if (codesOut_ >= bumpLimit_) {
        ++codeWidth_;
        bumpLimit_ += 1 << (codeWidth_ - 1);
    }
    if (codesOut_ >= clearLimit_) ResetTable();
}

void TRLEEncoder::EncodePixels() {
    resetBump_ = clearCode_ - 1;
    resetLimit_ = bitsPerPixel_ <= 3 ? 9 : clearCode_ - 2;
    mostCodes_ = 4095 - firstFreeCode_;
    ResetTable();
    runPixel_ = -1;
    std::int64_t run = 0;
    do {
        const std::uint8_t c = ReadPixel();
        CheckPixel(c);
        if (run > 0 && c != runPixel_) {
            FlushRun(run);
            run = 0;
        }
        if (c == runPixel_) {
            ++run;
        } else {
            runPixel_ = c;
            run = 1;
        }
    } while (NextPixel());
    FlushRun(run);
}

void TRLEEncoder::FlushRun(std::int64_t n) {
    if (n == 1)
        EmitSingle(runPixel_);
    else if (clearFlag_)
        FlushAfterReset(n);
    else if (longestRunCode_ >= 2 && runTablePixel_ == runPixel_)
        FlushByRunCodes(n);
    else
        FlushAsRepeats(n);
}

// Right after a clear code every run code can be defined by using it: code
// firstFree + k - 2 stands for k repetitions once k - 1 codes have followed the clear.
void TRLEEncoder::FlushAfterReset(std::int64_t n) {
    clearLimit_ = mostCodes_;
    runTablePixel_ = runPixel_;
    int k = 1;
    while (n > 0) {
        if (k == 1) {
            longestRunCode_ = 1;
            EmitSingle(runPixel_);
            n -= 1;
        } else if (k <= n) {
            longestRunCode_ = k;
            EmitSingle(firstFreeCode_ + k - 2);
            n -= k;
        } else {
            ++longestRunCode_;
            EmitSingle(n == 1 ? runPixel_ : firstFreeCode_ + int(n) - 2);
            break;
        }
        k = codesOut_ == 0 ? 1 : k + 1;
    }
    clearLimit_ = resetLimit_;
    if (codesOut_ >= clearLimit_) ResetTable();
}

void TRLEEncoder::FlushAsRepeats(std::int64_t n) {
    if (n > RunCodeCost(n, mostCodes_) + 1) {
        ResetTable();
        FlushAfterReset(n);
    } else {
        for (std::int64_t i = 0; i < n; ++i) EmitSingle(runPixel_);
    }
}

void TRLEEncoder::FlushByRunCodes(std::int64_t n) {
    const int r = longestRunCode_;
    std::int64_t reps = n / r;
    std::int64_t left = n % r;
    std::int64_t extra = left > 0 ? 1 : 0;
    if (codesOut_ + reps + extra > mostCodes_) {
        reps = mostCodes_ - codesOut_;
        left = n - reps * r;
        extra = RunCodeCost(left, mostCodes_) + 1;
    }
    if (RunCodeCost(n, mostCodes_) + 1 < reps + extra) {
        ResetTable();
        FlushAfterReset(n);
        return;
    }
    clearLimit_ = mostCodes_;
    for (std::int64_t i = 0; i < reps; ++i) EmitSingle(firstFreeCode_ + r - 2);
    if (left > 0) {
        if (clearFlag_)
            FlushAfterReset(left);
        else if (left == 1)
            EmitSingle(runPixel_);
        else
            EmitSingle(firstFreeCode_ + int(left) - 2);
    }
    clearLimit_ = resetLimit_;
    if (codesOut_ >= clearLimit_) ResetTable();
}

std::unique_ptr<TGIFEncoder> MakeEncoder(PixelCoding coding) {
    if (coding == PixelCoding::RunLengthCoding) return std::make_unique<TRLEEncoder>();
    return std::make_unique<TLZWEncoder>();
}

}  // namespace gif
