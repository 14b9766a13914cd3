#pragma once
#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gif {

class TGIFImage;
class TGIFSubImage;

// A part of a GIF file owned by an image: header, frame, extension, trailer.
class TGIFItem {
public:
    explicit TGIFItem(TGIFImage* image) : image_(image) {}
    TGIFItem(const TGIFItem&) = delete;
    TGIFItem& operator=(const TGIFItem&) = delete;
    virtual ~TGIFItem() = default;

    TGIFImage* Image() const { return image_; }
    // 1 for "87a", 2 for "89a".
    virtual int NeededVersion() const { return 1; }
    // Passes a warning to the owning image's handler, if any.
    virtual void ReportWarning(const std::string& message) const;
    virtual void SaveToStream(std::ostream& stream) const = 0;

private:
    TGIFImage* image_;
};

// A block written before a frame. Its file form starts with 0x21 and its label.
class TGIFExtension : public TGIFItem {
public:
    explicit TGIFExtension(TGIFSubImage& frame);

    TGIFSubImage& Frame() const { return frame_; }
    virtual std::uint8_t ExtensionLabel() const = 0;
    int NeededVersion() const override { return 2; }
    void SaveToStream(std::ostream& stream) const override;
    // Reads what follows the label.
    virtual void LoadFromStream(std::istream& stream) = 0;

protected:
    virtual void WriteBody(std::ostream& stream) const = 0;

private:
    TGIFSubImage& frame_;
};

// What becomes of a frame's area once its time is over. The field has three bits; files
// may hold the reserved values 4 to 7, which viewers treat as NoneSpecified.
enum class Disposal : std::uint8_t { NoneSpecified = 0, LeaveInPlace = 1, RestoreBackground = 2, RestorePrevious = 3 };

// The frame stays on screen under the next one.
constexpr bool LeavesAreaAsItIs(Disposal d) { return d == Disposal::NoneSpecified || d == Disposal::LeaveInPlace; }
// The frame's area goes back to the backdrop or to what was there before.
constexpr bool RestoresArea(Disposal d) { return d == Disposal::RestoreBackground || d == Disposal::RestorePrevious; }

class TGIFGraphicControlExtension final : public TGIFExtension {
public:
    static constexpr std::uint8_t kLabel = 0xF9;
    // The longest delay the block holds, in hundredths.
    static constexpr int kMaxDelay = 0xFFFF;

    // Becomes the frame's graphic control when the frame has none yet; the
    // creator appends it to the frame's extension list.
    explicit TGIFGraphicControlExtension(TGIFSubImage& frame);
    // Takes the frame's transparency (and its link to this block) with it.
    ~TGIFGraphicControlExtension() override;

    std::uint8_t ExtensionLabel() const override { return kLabel; }

    std::uint8_t PackedFlags() const { return packed_; }
    bool Transparent() const { return packed_ & 0x01; }
    void SetTransparent(bool transparent);
    std::uint8_t TransparentIndex() const { return transparentIndex_; }
    // An index beyond a non-empty active table is refused with a warning; 0 is stored.
    void SetTransparentIndex(int index);
    std::uint16_t Delay() const { return delay_; }
    void SetDelay(std::uint16_t hundredths) { delay_ = hundredths; }
    gif::Disposal Disposal() const { return gif::Disposal((packed_ >> 2) & 0x07); }
    // Only the three bits of the field are kept.
    void SetDisposal(gif::Disposal disposal);
    bool UserInput() const { return packed_ & 0x02; }

    void LoadFromStream(std::istream& stream) override;
    // The block for another frame, as reading this one's file form there makes it.
    std::unique_ptr<TGIFGraphicControlExtension> CopyFor(TGIFSubImage& frame) const;

protected:
    void WriteBody(std::ostream& stream) const override;

private:
    std::uint8_t blockSize_ = 4;
    std::uint8_t packed_ = 0;
    std::uint16_t delay_ = 0;
    std::uint8_t transparentIndex_ = 0;
    std::uint8_t terminator_ = 0;
};

// Comment and plain text blocks keep their text as lines; each line is
// written as sub-blocks of at most 255 bytes.
class TGIFCommentExtension final : public TGIFExtension {
public:
    static constexpr std::uint8_t kLabel = 0xFE;
    using TGIFExtension::TGIFExtension;

    std::uint8_t ExtensionLabel() const override { return kLabel; }
    std::vector<std::string> Lines;

    void LoadFromStream(std::istream& stream) override;

protected:
    void WriteBody(std::ostream& stream) const override;
};

class TGIFTextExtension final : public TGIFExtension {
public:
    static constexpr std::uint8_t kLabel = 0x01;
    using TGIFExtension::TGIFExtension;

    std::uint8_t ExtensionLabel() const override { return kLabel; }

    std::uint16_t GridLeft = 0, GridTop = 0, GridWidth = 0, GridHeight = 0;
    std::uint8_t CellWidth = 0, CellHeight = 0, ForegroundIndex = 0, BackgroundIndex = 0;
    std::vector<std::string> Lines;

    void LoadFromStream(std::istream& stream) override;

protected:
    void WriteBody(std::ostream& stream) const override;

private:
    std::uint8_t blockSize_ = 12;
};

using AppIdentifier = std::array<std::uint8_t, 11>;  // 8 identifier bytes, 3 authentication bytes

AppIdentifier MakeAppIdentifier(std::string_view text);

class TGIFApplicationExtension : public TGIFExtension {
public:
    static constexpr std::uint8_t kLabel = 0xFF;
    using TGIFExtension::TGIFExtension;

    std::uint8_t ExtensionLabel() const override { return kLabel; }
    AppIdentifier Identifier{};

    // The data sub-blocks after the identifier block, with the closing 0.
    virtual void WriteAppData(std::ostream& stream) const = 0;
    virtual void ReadAppData(std::istream& stream) = 0;

    // Reads the identifier block and the data of the kind registered for it.
    void LoadFromStream(std::istream& stream) override;

protected:
    void WriteBody(std::ostream& stream) const override;
};

// The looping block: how often an animation repeats (0 = for ever).
class TGIFAppExtNSLoop final : public TGIFApplicationExtension {
public:
    explicit TGIFAppExtNSLoop(TGIFSubImage& frame);

    std::uint16_t LoopCount = 0;
    std::uint32_t BufferSize = 0;

    void WriteAppData(std::ostream& stream) const override;
    void ReadAppData(std::istream& stream) override;
};

// One data sub-block of 1 to 255 bytes.
struct TGIFBlock {
    std::vector<std::uint8_t> data;
    friend bool operator==(const TGIFBlock&, const TGIFBlock&) = default;
};

class TGIFUnknownAppExtension final : public TGIFApplicationExtension {
public:
    using TGIFApplicationExtension::TGIFApplicationExtension;

    std::vector<TGIFBlock> Blocks;

    void WriteAppData(std::ostream& stream) const override;
    void ReadAppData(std::istream& stream) override;
};

// Registries of the extension kinds, used to recreate extensions from their file form.
// Lookups search from the most recently registered entry backwards.
using ExtensionReader = std::unique_ptr<TGIFExtension> (*)(TGIFSubImage& frame, std::istream& stream);
using AppExtensionFactory = std::unique_ptr<TGIFApplicationExtension> (*)(TGIFSubImage& frame);

class TExtensionList {
public:
    static TExtensionList& Instance();
    void Register(std::uint8_t label, ExtensionReader reader);
    ExtensionReader Find(std::uint8_t label) const;

private:
    TExtensionList();
    std::vector<std::pair<std::uint8_t, ExtensionReader>> entries_;
};

class TAppExtensionList {
public:
    static TAppExtensionList& Instance();
    void Register(const AppIdentifier& identifier, AppExtensionFactory factory);
    AppExtensionFactory Find(const AppIdentifier& identifier) const;

private:
    TAppExtensionList();
    std::vector<std::pair<AppIdentifier, AppExtensionFactory>> entries_;
};

// A copy of the extension for `frame`, made as reading its file form there would make
// it, without the file form; none where only reading it can tell (a kind that is not a
// graphic control or looping block, or a reader of its own registered for it).
std::unique_ptr<TGIFExtension> CopyAsRead(const TGIFExtension& source, TGIFSubImage& frame);

// Reads one extension in its file form (from the 0x21 on), made by the kind
// registered for its label.
std::unique_ptr<TGIFExtension> ReadExtension(TGIFSubImage& frame, std::istream& stream);

}  // namespace gif
