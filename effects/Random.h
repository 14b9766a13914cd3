#pragma once
#include <cstdint>

namespace effects {

// State of the program-wide generator. It starts at 0 and is never seeded, so the
// numbers drawn depend only on how many were drawn since start-up.
extern std::uint32_t RandomState;

// Steps the generator and scales the new state to 0..n-1.
inline std::uint32_t RandomBelow(std::uint32_t n) {
    RandomState = RandomState * 134775813u + 1u;
    return std::uint32_t((std::uint64_t(RandomState) * n) >> 32);
}

}  // namespace effects
