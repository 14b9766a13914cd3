#include "effects/Random.h"

namespace effects {

std::uint32_t RandomState = 0;

}  // namespace effects
