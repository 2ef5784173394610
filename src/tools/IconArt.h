// The application icon, painted from the game's own block designs and sky so
// that it matches what the player sees in a round.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// A rounded tile with clear corners, as desktop icon themes show it, or the
// whole square filled, for launchers that cut the icon to a shape of their own.
enum class IconFrame { RoundedTile, FullSquare };

// `size` by `size` pixels, 8-bit RGBA with straight alpha, top row first.
// Sizes below 1 count as 1.
std::vector<std::uint8_t> DrawIcon(int size, IconFrame frame = IconFrame::RoundedTile);

}  // namespace tools
