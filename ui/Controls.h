#pragma once
// The plain controls: panels, bevels, labels, caption bars, pictures, scroll boxes,
// buttons, check boxes, edits and combo boxes.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/Bitmap.h"
#include "ui/Timer.h"
#include "ui/Control.h"

namespace ui {

enum class BevelKind { None, Lowered, Raised };

// A container with a background colour and an optional one-pixel bevel.
class Panel : public Control {
public:
    Panel(Control& parent, std::string name, Bounds bounds, BevelKind bevel = BevelKind::None,
          Color color = colors::ButtonFace());
    BevelKind Bevel() const { return bevel_; }
    void Paint(HDC dc) override;

private:
    BevelKind bevel_;
};

enum class BevelShape { TopLine, Frame };

// An etched line along the top of its area, or an etched frame round it.
class Bevel : public Control {
public:
    Bevel(Control& parent, std::string name, Bounds bounds, BevelShape shape = BevelShape::TopLine);
    BevelShape Shape() const { return shape_; }
    void Paint(HDC dc) override;

private:
    BevelShape shape_;
};

enum class Alignment { Left, Center };

class Label : public Control {
public:
    Label(Control& parent, std::string name, Bounds bounds, std::string_view text);
    void SetAlignment(Alignment alignment);
    Alignment GetAlignment() const { return alignment_; }
    // A transparent label shows what lies beneath it instead of its background colour.
    void SetTransparent(bool transparent);
    bool Transparent() const { return transparent_; }
    // The text colour is the font's colour.
    void SetTextColor(Color color);
    Color TextColor() const { return font_.color; }
    void Paint(HDC dc) override;

private:
    Alignment alignment_ = Alignment::Left;
    bool transparent_ = false;
};

// A bar with a white to button-face gradient and a bold caption.
class CaptionBar : public Control {
public:
    CaptionBar(Control& parent, std::string name, Bounds bounds, std::string_view text);
    void Paint(HDC dc) override;
};

// Shows a bitmap, or a sequence of frames on a timer. With AutoSize it takes the
// size of its content; with Centered it draws it in the middle of its area.
class Picture : public Control {
public:
    struct Frame {
        gfx::Bitmap bitmap;
        int delayMs = 0;
    };

    Picture(Control& parent, std::string name, Bounds bounds);
    void SetBitmap(gfx::Bitmap bitmap);
    // Shows the frames one after another, each for its delay, from the first again
    // after the last. One frame is a still picture.
    void SetFrames(std::vector<Frame> frames);
    void Clear();
    bool Empty() const { return frames_.empty(); }
    const gfx::Bitmap& Bitmap() const;  // the frame shown
    std::size_t FrameIndex() const { return current_; }
    void SetAutoSize(bool autoSize);
    void SetCentered(bool centered);
    bool Centered() const { return centered_; }
    void Paint(HDC dc) override;

private:
    void FitToContent();
    void ScheduleNext();

    std::vector<Frame> frames_;
    std::size_t current_ = 0;
    bool autoSize_ = false;
    bool centered_ = false;
    Timer timer_;
};

// A sunken box whose content scrolls when it is larger than the box.
class ScrollBox : public Control {
public:
    ScrollBox(Control& parent, std::string name, Bounds bounds);
    void Paint(HDC dc) override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void ChildBoundsChanged(Control& child) override;

private:
    void UpdateRanges();
    void ScrollTo(int bar, int position);
    bool updating_ = false;
};

class Button : public Control {
public:
    Button(Control& parent, std::string name, Bounds bounds, std::string_view text);

protected:
    void HandleCommand(WORD notification) override;
};

// A button that takes no focus and shows a small drawn picture (a speed button).
class PictureButton : public Control {
public:
    using Glyph = std::function<void(HDC dc, RECT area, bool enabled)>;
    PictureButton(Control& parent, std::string name, Bounds bounds, Glyph glyph);
    void Paint(HDC dc) override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Glyph glyph_;
    bool down_ = false;
};

class CheckBox : public Control {
public:
    CheckBox(Control& parent, std::string name, Bounds bounds, std::string_view text);
    bool Checked() const;
    // Sets the state without firing onClick.
    void SetChecked(bool checked);
    void Click() override;

protected:
    void HandleCommand(WORD notification) override;
    HBRUSH HandleControlColor(HDC dc) override;
};

class Edit : public Control {
public:
    Edit(Control& parent, std::string name, Bounds bounds, std::string_view text = {});
    void SetMaxLength(int characters);
    // Fired when the user or the program changes the text.
    std::function<void()> onChange;

protected:
    void HandleCommand(WORD notification) override;
};

enum class ComboStyle { DropDownList, DropDown };

// A drop-down list, or an editable combo box. onChange fires only for changes the
// user makes (a choice in the list, or typing in the editable box), never for
// changes made through SetItemIndex or SetText.
class ComboBox : public Control {
public:
    ComboBox(Control& parent, std::string name, Bounds bounds, ComboStyle style, int dropRows = 8);
    // The item operations are virtual so a box that keeps its items in a model of
    // its own (LookupComboBox) is still a ComboBox to its callers.
    virtual int AddItem(std::string_view item);  // the item's position
    virtual void RemoveItem(int index);
    virtual void ClearItems();
    virtual int ItemCount() const;
    virtual std::string Item(int index) const;
    virtual int IndexOf(std::string_view text) const;  // ignores case; -1 when absent
    virtual int ItemIndex() const;                     // -1: no selection
    virtual void SetItemIndex(int index);
    void SetItems(const std::vector<std::string>& items);
    std::string Text() const override;
    void SetText(std::string_view text) override;
    void SetBounds(Bounds bounds) override;
    bool DroppedDown() const;
    virtual void SetDroppedDown(bool dropped);
    // The user's changes only.
    std::function<void()> onChange;

protected:
    void HandleCommand(WORD notification) override;
    // The edit box inside a DropDown box; null for a DropDownList.
    HWND EditPart() const { return edit_; }

private:
    ComboStyle style_;
    int dropRows_;
    HWND edit_ = nullptr;
};

}  // namespace ui
