// The application icon, painted from the game's own block designs and sky so
// that it matches what the player sees in a round.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// `size` by `size` pixels, 8-bit RGBA with straight alpha, top row first.
// Sizes below 1 count as 1.
std::vector<std::uint8_t> DrawIcon(int size);

}  // namespace tools
