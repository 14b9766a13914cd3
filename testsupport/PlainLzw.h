#pragma once
// A plain greedy LZW coder with a map for its table, the reference for the fast coders.
#include <cstdint>
#include <vector>

namespace gif::plain {

// The codes written for the pixels: a clear code first and whenever the next code
// would be 4095, the end code last.
std::vector<int> PlainLzwCodes(const std::vector<std::uint8_t>& pixels, int bits);

// The data codes among them (neither clear nor end).
long PlainDataCodeCount(const std::vector<std::uint8_t>& pixels, int bits);

}  // namespace gif::plain
