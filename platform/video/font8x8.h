// The 8 x 8 character font that BigText draws its block letters from, standing in for the
// table of the PC BIOS: 8 bytes a character, top row first, the most significant bit the
// leftmost column. The glyphs were drawn for this program; characters 0-31, 127 and above
// are blank.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

using Glyph8x8 = std::array<std::uint8_t, 8>;

const Glyph8x8& FontGlyph(unsigned char ch);

}  // namespace platform
