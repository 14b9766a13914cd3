/*
 * Maps the picker's items to pixel rectangles, to rows of a grid and to one reading order.
 * Hit-testing uses the rectangles; of the arrow keys, Left and Right walk the reading order, Up
 * and Down the rows. Open places the focus, MoveFocus moves it from there, and Choose turns an
 * item into a colour or a request for the colour dialog. The custom colours also go to and from
 * comma-separated hex text.
 */
#include "ui/models/ColorPickerModel.h"

#include <cstdio>

namespace ui {

namespace {

// The casts keep the low byte of each shift: 0x993300 gives 0x99, 0x33 and 0x00.
constexpr gfx::Color Hex(unsigned rrggbb) {
    return gfx::MakeColor(std::uint8_t(rrggbb >> 16), std::uint8_t(rrggbb >> 8), std::uint8_t(rrggbb));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Spaces are dropped at the ends only, and exactly six hex digits must remain: " FF6600 " parses,
// "F60" and "#FF6600" do not.
std::optional<gfx::Color> ParseHexColor(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() != 6) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + unsigned(digit);
    }
    return Hex(value);
}

// Rows of the keyboard grid: "Automatic", five standard rows, two custom rows, "Other".
constexpr std::size_t kStandardRows = kStandardColorCount / kGridColumns;
constexpr std::size_t kCustomRows = kCustomColorCount / kGridColumns;
// 1 + 5 + 2 = 8: standard cells fill rows 1 to 5, custom cells rows 6 and 7.
constexpr std::size_t kOtherRow = 1 + kStandardRows + kCustomRows;

std::size_t RowOf(PickerItem item) {
    switch (item.kind) {
        case PickerItem::Kind::Automatic: return 0;
        case PickerItem::Kind::Standard: return 1 + item.index / kGridColumns;
        case PickerItem::Kind::Custom: return 1 + kStandardRows + item.index / kGridColumns;
        // None would land here too; MoveFocus handles it before asking for a row.
        default: return kOtherRow;
    }
}

// Undoes RowOf, with the column added: row 6, column 3 is Custom((6 - 1 - 5) * 8 + 3) = Custom(3).
// The column must be below kGridColumns and is ignored for the two buttons.
PickerItem AtRow(std::size_t row, std::size_t column) {
    if (row == 0) return PickerItem::Automatic();
    if (row <= kStandardRows) return PickerItem::Standard((row - 1) * kGridColumns + column);
    if (row < kOtherRow) return PickerItem::Custom((row - 1 - kStandardRows) * kGridColumns + column);
    return PickerItem::Other();
}

// Position in reading order: "Automatic", the standard cells, the custom cells, "Other".
std::size_t LinearOf(PickerItem item) {
    switch (item.kind) {
        case PickerItem::Kind::Automatic: return 0;
        case PickerItem::Kind::Standard: return 1 + item.index;
        case PickerItem::Kind::Custom: return 1 + kStandardColorCount + item.index;
        default: return 1 + kStandardColorCount + kCustomColorCount;
    }
}

// Undoes LinearOf: 40 is the last standard cell, 41 is Custom(0), and 57 (kLastLinear) is "Other".
PickerItem AtLinear(std::size_t n) {
    if (n == 0) return PickerItem::Automatic();
    if (n <= kStandardColorCount) return PickerItem::Standard(n - 1);
    if (n <= kStandardColorCount + kCustomColorCount) return PickerItem::Custom(n - 1 - kStandardColorCount);
    return PickerItem::Other();
}

constexpr std::size_t kLastLinear = 1 + kStandardColorCount + kCustomColorCount;

}  // namespace

// The order is the layout: each eight entries form one grid row, so moving an entry moves its
// cell.
const std::array<StandardColor, kStandardColorCount> kStandardColors = {{
    {"Black", Hex(0x000000)},        {"Brown", Hex(0x993300)},       {"Olive Green", Hex(0x333300)},
    {"Dark Green", Hex(0x003300)},   {"Dark Teal", Hex(0x003366)},   {"Dark Blue", Hex(0x000080)},
    {"Indigo", Hex(0x333399)},       {"Gray-80%", Hex(0x333333)},

    {"Dark Red", Hex(0x800000)},     {"Orange", Hex(0xFF6600)},      {"Dark Yellow", Hex(0x808000)},
    {"Green", Hex(0x008000)},        {"Teal", Hex(0x008080)},        {"Blue", Hex(0x0000FF)},
    {"Blue-Gray", Hex(0x666699)},    {"Gray-50%", Hex(0x808080)},

    {"Red", Hex(0xFF0000)},          {"Light Orange", Hex(0xFF9900)}, {"Lime", Hex(0x99CC00)},
    {"Sea Green", Hex(0x339966)},    {"Aqua", Hex(0x33CCCC)},        {"Light Blue", Hex(0x3366FF)},
    {"Violet", Hex(0x800080)},       {"Gray-40%", Hex(0x969696)},

    {"Pink", Hex(0xFF00FF)},         {"Gold", Hex(0xFFCC00)},        {"Yellow", Hex(0xFFFF00)},
    {"Bright Green", Hex(0x00FF00)}, {"Turquoise", Hex(0x00FFFF)},   {"Sky Blue", Hex(0x00CCFF)},
    {"Plum", Hex(0x993366)},         {"Gray-25%", Hex(0xC0C0C0)},

    {"Rose", Hex(0xFF99CC)},         {"Tan", Hex(0xFFCC99)},         {"Light Yellow", Hex(0xFFFF99)},
    {"Light Green", Hex(0xCCFFCC)},  {"Light Turquoise", Hex(0xCCFFFF)}, {"Pale Blue", Hex(0x99CCFF)},
    {"Lavender", Hex(0xCC99FF)},     {"White", Hex(0xFFFFFF)},
}};

std::string SerializeCustomColors(const CustomColors& colors) {
    std::string text;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Two digits per channel and the terminator take seven bytes.
        char entry[8];
        std::snprintf(entry, sizeof entry, "%02X%02X%02X", gfx::RedOf(colors[i]), gfx::GreenOf(colors[i]),
                      gfx::BlueOf(colors[i]));
        if (i > 0) text += ',';
        text += entry;
    }
    return text;
}

// Position decides the cell, so a bad entry doesn't shift the later ones: "FF0000,,0000FF" sets
// cells 0 and 2 and leaves cell 1 white. Entries after the sixteenth are ignored.
CustomColors ParseCustomColors(std::string_view text) {
    CustomColors colors = DefaultCustomColors();
    for (std::size_t i = 0; i < colors.size() && !text.empty(); ++i) {
        const std::size_t comma = text.find(',');
        if (auto color = ParseHexColor(text.substr(0, comma))) colors[i] = *color;
        // Without the npos test, comma + 1 would wrap to 0 and the last entry would be read again
        // for every remaining cell.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return colors;
}

PickerRect PickerLayout::ItemRect(PickerItem item) {
    const int right = Width() - kMargin;
    switch (item.kind) {
        case PickerItem::Kind::Automatic: return {kMargin, kMargin, right, kMargin + kButtonHeight};
        case PickerItem::Kind::Other: return {kMargin, OtherTop(), right, OtherTop() + kButtonHeight};
        case PickerItem::Kind::Standard:
        case PickerItem::Kind::Custom: {
            const int top0 = item.kind == PickerItem::Kind::Standard ? StandardTop() : CustomTop();
            // Custom(10) is column 2, row 1: left 4 + 2 * 18 = 40, top 128 + 18 = 146.
            const int left = kMargin + int(item.index % kGridColumns) * kCell;
            const int top = top0 + int(item.index / kGridColumns) * kCell;
            return {left, top, left + kCell, top + kCell};
        }
        default: return {};
    }
}

PickerItem PickerLayout::HitTest(int x, int y) {
    if (ItemRect(PickerItem::Automatic()).Contains(x, y)) return PickerItem::Automatic();
    if (ItemRect(PickerItem::Other()).Contains(x, y)) return PickerItem::Other();
    // Must come before the division. At x = 0, (0 - 4) / 18 truncates to column 0, and at x = 148
    // the column would be 8, which is the first cell of the next row.
    if (x < kMargin || x >= Width() - kMargin) return {};
    const auto column = std::size_t((x - kMargin) / kCell);
    if (y >= StandardTop() && y < StandardTop() + int(kStandardRows) * kCell)
        return PickerItem::Standard(std::size_t((y - StandardTop()) / kCell) * kGridColumns + column);
    if (y >= CustomTop() && y < CustomTop() + int(kCustomRows) * kCell)
        return PickerItem::Custom(std::size_t((y - CustomTop()) / kCell) * kGridColumns + column);
    return {};
}

// "Automatic" yields no colour here although the model knows one; Choose supplies it. An index
// outside its grid also yields none.
std::optional<gfx::Color> ColorPickerModel::ColorOf(PickerItem item) const {
    switch (item.kind) {
        case PickerItem::Kind::Standard:
            if (item.index < kStandardColorCount) return kStandardColors[item.index].color;
            break;
        case PickerItem::Kind::Custom:
            if (item.index < kCustomColorCount) return custom_[item.index];
            break;
        default: break;
    }
    return std::nullopt;
}

// The two buttons leave column_ alone, so Down from Custom(13) to "Other" and then Up comes back
// to column 5, which is Custom(13) again.
void ColorPickerModel::SetFocused(PickerItem item) {
    focused_ = item;
    if (item.kind == PickerItem::Kind::Standard || item.kind == PickerItem::Kind::Custom)
        column_ = item.index % kGridColumns;
}

void ColorPickerModel::Open(gfx::Color current) {
    for (std::size_t i = 0; i < kStandardColorCount; ++i) {
        if (kStandardColors[i].color == current) return SetFocused(PickerItem::Standard(i));
    }
    for (std::size_t i = 0; i < kCustomColorCount; ++i) {
        if (custom_[i] == current) return SetFocused(PickerItem::Custom(i));
    }
    // A colour found nowhere leaves nothing focused; the first arrow key, whichever it is, then
    // goes to the first standard cell.
    SetFocused(current == automatic_ ? PickerItem::Automatic() : PickerItem{});
}

void ColorPickerModel::MoveFocus(Move move) {
    if (!focused_) return SetFocused(PickerItem::Standard(0));
    const std::size_t linear = LinearOf(focused_);
    const std::size_t row = RowOf(focused_);
    // Left and Right run on across row ends, from Standard(7) to Standard(8) and from Standard(39)
    // to Custom(0). All four moves stop at the first and last item instead of wrapping.
    switch (move) {
        case Move::Left:
            if (linear > 0) SetFocused(AtLinear(linear - 1));
            break;
        case Move::Right:
            if (linear < kLastLinear) SetFocused(AtLinear(linear + 1));
            break;
        case Move::Up:
            if (row > 0) SetFocused(AtRow(row - 1, column_));
            break;
        case Move::Down:
            if (row < kOtherRow) SetFocused(AtRow(row + 1, column_));
            break;
    }
}

std::optional<PickerChoice> ColorPickerModel::Choose(PickerItem item) const {
    switch (item.kind) {
        case PickerItem::Kind::Automatic: return PickerChoice{PickerChoice::Kind::Color, automatic_};
        case PickerItem::Kind::Other: return PickerChoice{PickerChoice::Kind::OpenColorDialog, gfx::kBlack};
        case PickerItem::Kind::Standard:
        case PickerItem::Kind::Custom:
            if (auto color = ColorOf(item)) return PickerChoice{PickerChoice::Kind::Color, *color};
            return std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace ui
