#include "testsupport/PlainLzw.h"

#include <algorithm>
#include <map>

namespace gif::plain {

// The codes of a plain greedy LZW coder with a map for its table: a clear code
// first and whenever the next code would be 4095, the end code last.
std::vector<int> PlainLzwCodes(const std::vector<std::uint8_t>& pixels, int bits) {
    const int minimum = std::max(bits, 2), clear = 1 << minimum;
    std::map<std::pair<int, int>, int> strings;
    int next = clear + 2;
    std::vector<int> codes{clear};
    int current = pixels.front();
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const auto found = strings.find({current, pixels[i]});
        if (found != strings.end()) {
            current = found->second;
            continue;
        }
        codes.push_back(current);
        if (next >= 4095) {
            codes.push_back(clear);
            strings.clear();
            next = clear + 2;
        } else {
            strings[{current, pixels[i]}] = next++;
        }
        current = pixels[i];
    }
    codes.push_back(current);
    codes.push_back(clear + 1);
    return codes;
}

long PlainDataCodeCount(const std::vector<std::uint8_t>& pixels, int bits) {
    const int clear = 1 << std::max(bits, 2);
    const auto codes = PlainLzwCodes(pixels, bits);
    return long(std::count_if(codes.begin(), codes.end(), [&](int c) { return c != clear && c != clear + 1; }));
}

}  // namespace gif::plain
