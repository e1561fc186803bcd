// Boxes, line clearing and the screen save, for the caller and the local console. Boxes are
// built from ShowText calls, so an ANSI caller gets colours and positions and a plain caller
// text; the clearing operations send ANSI sequences of their own to every caller.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/display.h"

namespace screen {

struct Box {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
  int style = 1;  // 1 single, 2 double, 3 double sides, 4 double top and bottom, else blanks
  int frameForeground = 15;
  int frameBackground = 0;
  int fillForeground = 0;  // fill colours both 0: the inside is not touched
  int fillBackground = 0;
  int fillCharacter = ' ';
  bool shadow = false;
  std::string title;  // set into the top edge; empty for none
  int titleForeground = 15;
  int titleBackground = 0;
};

void DrawBox(Display& display, const Box& box);
// Blanks `count` columns from (row, column) in white on `background`.
void ClearSpan(Display& display, int row, int column, int count, int background);
// Clears from (row, column) to the end of the line.
void ClearToEol(Display& display, int row, int column, int background);

// 80 x 25 cells, row by row: character in the low byte, attribute in the high byte.
using ScreenSave = std::array<std::uint16_t, 2000>;
void SaveScreen(Display& display, ScreenSave& save);
// Gives both screens the saved text window (rows 1 to 23) back: a cleared screen, then row by
// row one text for each run of cells that share their colours, every character sent as it
// is (colour codes off).
void RepaintScreen(Display& display, const ScreenSave& save);

}  // namespace screen
