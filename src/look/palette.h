#pragma once
// The colours the windows and their artwork share, 0xBBGGRR. Plain values
// without Qt, so that the artwork generator draws from the same table.

#include <cstdint>

namespace qnd {

// A colour as 0xBBGGRR: blue in the high byte.
using Color = std::uint32_t;

} // namespace qnd

namespace qnd::palette {

inline constexpr Color kBody = 0xD4E2E5;  // every window's body; the unlit lamps
inline constexpr Color kPanel = 0xC4D4D6; // keyword box, result grid, card panel
// Button faces are drawn on this colour where the window shows through.
inline constexpr Color kTransparentKey = 0xFF00FF;

} // namespace qnd::palette
