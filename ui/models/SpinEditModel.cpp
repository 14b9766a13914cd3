#include "ui/models/SpinEditModel.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace ui {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Decimal integer with an optional sign and surrounding blanks; values beyond int
// saturate, so a huge number still clamps to the near end of the range.
bool ParseInteger(std::string_view text, int& out) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::int64_t magnitude = 0;
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<int>::max()) + 1;
    for (char c : text) {
        magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), kLimit);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    out = int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
}

}  // namespace

SpinEditModel::SpinEditModel(int minValue, int maxValue, int increment)
    : SpinEditModel(minValue, maxValue, increment, minValue) {}

SpinEditModel::SpinEditModel(int minValue, int maxValue, int increment, int initial)
    : min_(std::min(minValue, maxValue)), max_(std::max(minValue, maxValue)), increment_(increment) {
    SetValue(initial);
}

int SpinEditModel::Clamp(int value) const { return std::clamp(value, min_, max_); }

int SpinEditModel::Value() const {
    int value = 0;
    return ParseInteger(text_, value) ? value : min_;
}

void SpinEditModel::SetValue(int value) { text_ = std::to_string(Clamp(value)); }

// Stepping starts from the clamped value, so a typed value out of range steps from its end.
void SpinEditModel::StepUp() {
    const std::int64_t next = std::int64_t(Clamp(Value())) + increment_;
    SetValue(int(std::min<std::int64_t>(next, max_)));
}

void SpinEditModel::StepDown() {
    const std::int64_t next = std::int64_t(Clamp(Value())) - increment_;
    SetValue(int(std::max<std::int64_t>(next, min_)));
}

bool SpinEditModel::AcceptsTyping(std::string_view text, std::size_t selStart, std::size_t selEnd, char ch) const {
    selEnd = std::min(selEnd, text.size());
    selStart = std::min(selStart, selEnd);
    const std::size_t kept = text.size() - (selEnd - selStart);
    if (kept + 1 > kMaxTypedLength) return false;
    if (ch >= '0' && ch <= '9') {
        // Nothing may go in front of a minus sign that stays.
        return !(selStart == 0 && selEnd == 0 && !text.empty() && text.front() == '-');
    }
    if (ch == '-') {
        // Only in front, and only when the sign already there is being replaced.
        return min_ < 0 && selStart == 0 && !(selEnd < text.size() && text[selEnd] == '-');
    }
    return false;
}

}  // namespace ui
