// An 80 x 25 text screen drawn as a PNG picture, the way a PC's colour text mode shows it:
// each cell 8 x 8 pixels from the project's own font (box-drawing and block characters of
// code page 437 drawn from their strokes), doubled in both directions, in the 16 colours of
// the PC's palette. Pure: the screen in, the PNG file's bytes out.
#pragma once

#include <string>

#include "platform/video/text_screen.h"

namespace tools {

// The 8 rows of a cell's glyph, top first, the most significant bit leftmost.
std::array<std::uint8_t, 8> CellGlyph(unsigned char ch);

std::string ScreenPng(const platform::TextScreen& screen);

}  // namespace tools
