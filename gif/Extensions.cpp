/*
 * Reads, writes and copies the extension blocks that precede a GIF frame. Reading starts at
 * ReadExtension, which takes the introducer and label and hands the stream to the reader
 * registered for that label; application blocks go through a second registry keyed by their
 * identifier. Writing runs the other way, from SaveToStream through the virtual WriteBody and, for
 * application blocks, WriteAppData. Both registries are shared by the whole process. A graphic
 * control also changes its frame, through a link and a transparency flag, so creating, loading and
 * destroying one has effects beyond the block.
 */
#include "gif/Extensions.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "gif/ByteIO.h"
#include "gif/GIFImage.h"

namespace gif {
namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;

// Each line on its own, as blocks of 255 bytes and one with the rest; then the terminator.
void WriteLines(std::ostream& stream, const std::vector<std::string>& lines) {
    // A line of 600 bytes becomes blocks of 255, 255 and 90. An empty line writes nothing, because
    // a length byte of 0 would end the block early.
    for (const std::string& line : lines) {
        std::size_t pos = 0;
        while (pos < line.size()) {
            const std::size_t n = std::min<std::size_t>(255, line.size() - pos);
            io::PutByte(stream, std::uint8_t(n));
            stream.write(line.data() + pos, std::streamsize(n));
            pos += n;
        }
    }
    io::PutByte(stream, 0);
}

// Each sub-block becomes one line, so a written line longer than 255 bytes comes back as several.
std::vector<std::string> ReadLines(std::istream& stream) {
    std::vector<std::string> lines;
    for (const auto& block : io::GetSubBlocks(stream)) lines.emplace_back(block.begin(), block.end());
    return lines;
}

template <class T>
std::unique_ptr<TGIFExtension> ReadKind(TGIFSubImage& frame, std::istream& stream) {
    // The extension exists before its data is read. If loading throws, the unique_ptr destroys it,
    // and a graphic control's destructor then undoes its link to the frame.
    auto extension = std::make_unique<T>(frame);
    extension->LoadFromStream(stream);
    return extension;
}

// The application kind is only known once its identifier block has been read.
std::unique_ptr<TGIFExtension> ReadApplication(TGIFSubImage& frame, std::istream& stream) {
    if (io::GetByte(stream) != 11) throw GIFException(msg::UnsupportedAppBlockSize);
    AppIdentifier identifier;
    const auto bytes = io::GetBytes(stream, identifier.size());
    std::copy(bytes.begin(), bytes.end(), identifier.begin());

    std::unique_ptr<TGIFApplicationExtension> extension;
    if (AppExtensionFactory factory = TAppExtensionList::Instance().Find(identifier))
        extension = factory(frame);
    else
        extension = std::make_unique<TGIFUnknownAppExtension>(frame);
    // Set after construction, because the looping block's constructor fills in NETSCAPE2.0;
    // without this, a block read as ANIMEXTS1.0 would be saved under the other name.
    extension->Identifier = identifier;
    extension->ReadAppData(stream);
    return extension;
}

// A named function rather than a lambda, so that CopyAsRead can recognise it by its address in the
// registry.
std::unique_ptr<TGIFApplicationExtension> MakeLoop(TGIFSubImage& frame) {
    return std::make_unique<TGIFAppExtNSLoop>(frame);
}

}  // namespace

AppIdentifier MakeAppIdentifier(std::string_view text) {
    // The braces zero the array, so a shorter text is padded with zero bytes; a text beyond 11
    // characters is cut. "NETSCAPE2.0" fills it exactly.
    AppIdentifier identifier{};
    std::copy_n(text.begin(), std::min(text.size(), identifier.size()), identifier.begin());
    return identifier;
}

// Base

TGIFExtension::TGIFExtension(TGIFSubImage& frame) : TGIFItem(frame.Image()), frame_(frame) {}

// The base writes only the two leading bytes; each WriteBody must write its own block sizes and
// the closing terminator.
void TGIFExtension::SaveToStream(std::ostream& stream) const {
    io::PutByte(stream, kExtensionIntroducer);
    io::PutByte(stream, ExtensionLabel());
    WriteBody(stream);
}

// Graphic control

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage& frame) : TGIFExtension(frame) {
    // The first control wins: a later one for the same frame leaves the link alone. The frame gets
    // a plain pointer, which the destructor has to take back.
    if (!frame.GraphicControlExtension()) frame.SetGraphicControlExtension(this);
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
    // Both steps call into the frame, so it must still be alive when the block is destroyed.
    if (Transparent()) Frame().SetTransparentFlag(false);
    // The link goes whatever the transparency, so the frame never points at a destroyed block.
    if (Frame().GraphicControlExtension() == this) Frame().SetGraphicControlExtension(nullptr);
}

void TGIFGraphicControlExtension::SetTransparent(bool transparent) {
    // Transparency is kept twice, in the frame's flag and in bit 0 of the packed byte, and both
    // must change together.
    Frame().SetTransparentFlag(transparent);
    packed_ = transparent ? std::uint8_t(packed_ | 0x01) : std::uint8_t(packed_ & ~0x01);
}

void TGIFGraphicControlExtension::SetTransparentIndex(int index) {
    const int colors = Frame().ActiveTable().Count();
    // With 16 colors, index 15 is kept, while 16 gives a warning and becomes 0. An empty table
    // offers nothing to check against.
    if (colors > 0 && index >= colors) {
        ReportWarning(msg::InvalidColorIndex);
        index = 0;
    }
    transparentIndex_ = std::uint8_t(index);
}

void TGIFGraphicControlExtension::SetDisposal(gif::Disposal disposal) {
    // The field is bits 2 to 4. Packed 0x05 (LeaveInPlace, transparent) set to RestoreBackground
    // keeps 0x01, adds 2 << 2 and gives 0x09.
    packed_ = std::uint8_t((packed_ & ~0x1C) | ((int(disposal) & 7) << 2));
}

void TGIFGraphicControlExtension::WriteBody(std::ostream& stream) const {
    io::PutByte(stream, blockSize_);
    io::PutByte(stream, packed_);
    io::PutWord(stream, delay_);
    io::PutByte(stream, transparentIndex_);
    io::PutByte(stream, terminator_);
}

std::unique_ptr<TGIFGraphicControlExtension> TGIFGraphicControlExtension::CopyFor(TGIFSubImage& frame) const {
    // The constructor may already link the copy to the frame, but it is not transparent at that
    // point. The frame's flag is therefore raised below, once the packed byte is copied, just as
    // LoadFromStream does.
    auto copy = std::make_unique<TGIFGraphicControlExtension>(frame);
    copy->blockSize_ = blockSize_;
    copy->packed_ = packed_;
    copy->delay_ = delay_;
    copy->transparentIndex_ = transparentIndex_;
    copy->terminator_ = terminator_;
    if (copy->Transparent()) frame.SetTransparentFlag(true);
    return copy;
}

void TGIFGraphicControlExtension::LoadFromStream(std::istream& stream) {
    std::uint8_t record[6] = {};
    stream.read(reinterpret_cast<char*>(record), sizeof record);
    if (stream.gcount() != std::streamsize(sizeof record)) {
        // A short record is only a warning: the missing bytes stay 0 from the initialiser, and
        // clearing these two bits lets the caller go on using the stream. A badbit is kept.
        stream.clear(stream.rdstate() & ~(std::ios::failbit | std::ios::eofbit));
        ReportWarning(msg::PrematureEnd);
    }
    blockSize_ = record[0];
    packed_ = record[1];
    // Low byte first: bytes 0x2C and 0x01 give 300 hundredths, or three seconds.
    delay_ = std::uint16_t(record[2] | (record[3] << 8));
    transparentIndex_ = record[4];
    terminator_ = record[5];
    if (Transparent()) Frame().SetTransparentFlag(true);
}

// Comment and plain text

void TGIFCommentExtension::WriteBody(std::ostream& stream) const { WriteLines(stream, Lines); }

void TGIFCommentExtension::LoadFromStream(std::istream& stream) { Lines = ReadLines(stream); }

void TGIFTextExtension::WriteBody(std::ostream& stream) const {
    // The default size of 12 covers the four words and four single bytes that follow; the text
    // comes after in sub-blocks of its own.
    io::PutByte(stream, blockSize_);
    io::PutWord(stream, GridLeft);
    io::PutWord(stream, GridTop);
    io::PutWord(stream, GridWidth);
    io::PutWord(stream, GridHeight);
    io::PutByte(stream, CellWidth);
    io::PutByte(stream, CellHeight);
    io::PutByte(stream, ForegroundIndex);
    io::PutByte(stream, BackgroundIndex);
    WriteLines(stream, Lines);
}

void TGIFTextExtension::LoadFromStream(std::istream& stream) {
    blockSize_ = io::GetByte(stream);
    GridLeft = io::GetWord(stream);
    GridTop = io::GetWord(stream);
    GridWidth = io::GetWord(stream);
    GridHeight = io::GetWord(stream);
    CellWidth = io::GetByte(stream);
    CellHeight = io::GetByte(stream);
    ForegroundIndex = io::GetByte(stream);
    BackgroundIndex = io::GetByte(stream);
    Lines = ReadLines(stream);
}

// Application blocks

void TGIFApplicationExtension::WriteBody(std::ostream& stream) const {
    io::PutByte(stream, std::uint8_t(Identifier.size()));
    io::PutBytes(stream, Identifier);
    WriteAppData(stream);
}

// The object's own class decides how the data is parsed, with no registry lookup. ReadApplication
// does not come through here, since it needs the identifier before it can choose a class.
void TGIFApplicationExtension::LoadFromStream(std::istream& stream) {
    if (io::GetByte(stream) != Identifier.size()) throw GIFException(msg::UnsupportedAppBlockSize);
    const auto bytes = io::GetBytes(stream, Identifier.size());
    std::copy(bytes.begin(), bytes.end(), Identifier.begin());
    ReadAppData(stream);
}

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage& frame) : TGIFApplicationExtension(frame) {
    Identifier = MakeAppIdentifier("NETSCAPE2.0");
}

void TGIFAppExtNSLoop::WriteAppData(std::ostream& stream) const {
    // The length 3 counts the sub-block's id and the 16-bit count. A LoopCount of 10 is written as
    // 3, 1, 10, 0.
    io::PutByte(stream, 3);
    io::PutByte(stream, 1);
    io::PutWord(stream, LoopCount);
    // A zero size is left out; a fresh object reading the result still ends up with 0, its
    // default.
    if (BufferSize != 0) {
        io::PutByte(stream, 5);
        io::PutByte(stream, 2);
        io::PutLong(stream, BufferSize);
    }
    io::PutByte(stream, 0);
}

void TGIFAppExtNSLoop::ReadAppData(std::istream& stream) {
    for (const auto& block : io::GetSubBlocks(stream)) {
        // Only the low three bits select the sub-block. Unknown ids are skipped, bytes beyond
        // those needed are ignored, and a repeated id overwrites the earlier value.
        switch (block[0] & 0x07) {
            case 1:
                if (block.size() < 3) throw GIFException(msg::InvalidData);
                LoopCount = std::uint16_t(block[1] | (block[2] << 8));
                break;
            case 2:
                if (block.size() < 5) throw GIFException(msg::InvalidData);
                // Each byte is widened to unsigned before the shift, since a high byte of 0x80 or
                // more shifted by 24 would not fit a signed int.
                BufferSize = std::uint32_t(block[1]) | (std::uint32_t(block[2]) << 8) |
                             (std::uint32_t(block[3]) << 16) | (std::uint32_t(block[4]) << 24);
                break;
            default: break;
        }
    }
}

void TGIFUnknownAppExtension::WriteAppData(std::ostream& stream) const {
    for (const TGIFBlock& block : Blocks) {
        // A stored block holds 1 to 255 bytes; anything longer is split to keep the file readable.
        std::size_t pos = 0;
        while (pos < block.data.size()) {
            const std::size_t n = std::min<std::size_t>(255, block.data.size() - pos);
            io::PutByte(stream, std::uint8_t(n));
            io::PutBytes(stream, std::span(block.data).subspan(pos, n));
            pos += n;
        }
    }
    io::PutByte(stream, 0);
}

void TGIFUnknownAppExtension::ReadAppData(std::istream& stream) {
    // Reading replaces the earlier blocks instead of adding to them.
    Blocks.clear();
    for (auto& block : io::GetSubBlocks(stream)) Blocks.push_back({std::move(block)});
}

// Registries

TExtensionList::TExtensionList() {
    // These entries come first, so a reader registered later for the same label takes precedence
    // over them.
    Register(TGIFTextExtension::kLabel, ReadKind<TGIFTextExtension>);
    Register(TGIFGraphicControlExtension::kLabel, ReadKind<TGIFGraphicControlExtension>);
    Register(TGIFCommentExtension::kLabel, ReadKind<TGIFCommentExtension>);
    Register(TGIFApplicationExtension::kLabel, ReadApplication);
}

TExtensionList& TExtensionList::Instance() {
    // Built on the first call, so the standard kinds are in place before another caller can
    // register or look up one.
    static TExtensionList instance;
    return instance;
}

void TExtensionList::Register(std::uint8_t label, ExtensionReader reader) { entries_.emplace_back(label, reader); }

ExtensionReader TExtensionList::Find(std::uint8_t label) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->first == label) return it->second;
    // ReadExtension turns this null into an UnknownExtension error.
    return nullptr;
}

TAppExtensionList::TAppExtensionList() {
    Register(MakeAppIdentifier("NETSCAPE2.0"), MakeLoop);
    // Both identifiers share one factory, so either gives a looping block.
    Register(MakeAppIdentifier("ANIMEXTS1.0"), MakeLoop);
}

TAppExtensionList& TAppExtensionList::Instance() {
    static TAppExtensionList instance;
    return instance;
}

void TAppExtensionList::Register(const AppIdentifier& identifier, AppExtensionFactory factory) {
    entries_.emplace_back(identifier, factory);
}

AppExtensionFactory TAppExtensionList::Find(const AppIdentifier& identifier) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->first == identifier) return it->second;
    // Unlike an unknown label, this is no error: ReadApplication falls back to
    // TGIFUnknownAppExtension, which keeps the data blocks as they are.
    return nullptr;
}

std::unique_ptr<TGIFExtension> CopyAsRead(const TGIFExtension& source, TGIFSubImage& frame) {
    // The reader's address shows whether the built-in kind is still in force. A replaced reader
    // could build something else, so the result is then null and the caller has to go through the
    // file form.
    const ExtensionReader reader = TExtensionList::Instance().Find(source.ExtensionLabel());
    if (auto* control = dynamic_cast<const TGIFGraphicControlExtension*>(&source))
        return reader == &ReadKind<TGIFGraphicControlExtension> ? control->CopyFor(frame) : nullptr;
    // A looping block reads back as one where its identifier still names the kind; its
    // two values are all its file form holds.
    if (auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(&source);
        loop && reader == &ReadApplication && TAppExtensionList::Instance().Find(loop->Identifier) == &MakeLoop) {
        auto copy = std::make_unique<TGIFAppExtNSLoop>(frame);
        // Overrides the constructor's NETSCAPE2.0, so a copied ANIMEXTS1.0 block keeps its name.
        copy->Identifier = loop->Identifier;
        copy->LoopCount = loop->LoopCount;
        copy->BufferSize = loop->BufferSize;
        return copy;
    }
    return nullptr;
}

std::unique_ptr<TGIFExtension> ReadExtension(TGIFSubImage& frame, std::istream& stream) {
    if (io::GetByte(stream) != kExtensionIntroducer) throw GIFException(msg::InvalidIntroducer);
    const std::uint8_t label = io::GetByte(stream);
    ExtensionReader reader = TExtensionList::Instance().Find(label);
    if (!reader) throw GIFException(msg::UnknownExtension);
    return reader(frame, stream);
}

// Extension list

void TGIFExtensionList::SaveToStream(std::ostream& stream) const {
    // Blocks are written in list order, which is also the order a reader will meet them in.
    for (int i = 0; i < Count(); ++i) (*this)[i].SaveToStream(stream);
}

}  // namespace gif
