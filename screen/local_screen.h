// The machine-level routines that work on the sysop's local screen only and never reach the
// caller: block letters from the 8 x 8 font, the local backspace, packing colour numbers into
// a PC attribute byte and back, and the copy of the 80 x 25 cells used by the screen save.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/video/text_screen.h"

namespace screen {

// One word a cell, row by row: the character in the low byte, its attribute in the high byte.
using ScreenImage =
    std::array<std::uint16_t, platform::TextScreen::kRows * platform::TextScreen::kCols>;

// Where and how BigText draws.
struct BigTextOptions {
  std::string_view fill;  // its first character is each lit pixel; empty: 219, a full block
  int row = 1;            // the top left of the first letter
  int col = 1;
  std::uint8_t attr = 0x07;
};

// Draws text in 8 x 8 block letters, top left at (row, col): each lit font pixel becomes the
// fill character in `attr`. Character k takes columns col + 8k to col + 8k + 7. Cells off the
// screen are skipped; the cursor is left on the last cell drawn, as the BIOS writes leave it.
void BigText(platform::TextScreen& screen, std::string_view text, const BigTextOptions& options);

// Steps the cursor back one cell (to column 80 of the row above from column 1; not at all
// at the top left), blanks that cell keeping its colour, and returns its position.
void LocalBackspace(platform::TextScreen& screen, int& rowOut, int& colOut);

// Door colour numbers to a PC attribute: a foreground of 16 or more blinks.
std::uint8_t PackAttr(int foreground, int background);
void UnpackAttr(std::uint8_t attr, int& foreground, int& background);

// Copies the 2000 cells of the text screen into the image.
void CopyScreen(const platform::TextScreen& screen, ScreenImage& target);
// The door kit's screen save before chat and the shell.
void SaveScreen(const platform::TextScreen& screen, ScreenImage& target);

}  // namespace screen
