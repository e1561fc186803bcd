// Draws the text screen on a terminal as UTF-8 with SGR colours: every CP437 byte through the
// full code page table (the glyphs of 0-31 and 127 included), 16 foregrounds, 8 backgrounds
// and blink, sending only the cells that differ from the previous frame. Pure: frames in,
// bytes out.
#pragma once

#include <string>

#include "platform/video/text_screen.h"

namespace platform {

struct Frame {
  TextScreen::Cells cells{};
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = true;
  int rows = TextScreen::kRows;  // rows of the terminal it is drawn on: the first `rows` here
};

Frame CaptureFrame(const TextScreen& screen);

// A terminal with fewer than 25 rows: rows 24 and 25 (the sysop's status rows) on its last
// two, and above them as many rows of the text window (rows 1 to 23) as fit, from
// `firstWindowRow` on. The cursor is hidden when its row is not shown. A terminal of 25 rows
// or more gets the frame as it is.
Frame FitFrame(const Frame& frame, int terminalRows, int firstWindowRow);
// The first window row to show on `terminalRows` rows: `firstShown` as before, moved as little
// as it takes to bring the cursor's row into view (the window scrolls as the cursor leaves it).
int FollowCursor(int firstShown, int terminalRows, int cursorRow);

// The one line a console narrower than 80 columns shows instead of the screen, cut to fit.
std::string NarrowConsoleLine(int columns);

struct RenderOptions {
  bool colour = true;  // false: NO_COLOR or a monochrome terminal, no SGR colours at all
};

// The bytes that turn a terminal showing `previous` into `now`; with no previous frame, or one
// of another number of rows, the whole screen is drawn (after a clear).
std::string RenderFrame(const Frame* previous, const Frame& now, const RenderOptions& options);

// Rows `fromRow` to `toRow` of the screen as plain UTF-8 text for a terminal's main screen,
// one line each with its trailing blanks removed, the empty rows at the end left out; for
// leaving the last screen of a local game readable after the door ends.
std::string PlainScreenText(const TextScreen& screen, int fromRow, int toRow);

// The Unicode character of a CP437 byte, as the PC's character generator draws it.
char32_t Cp437ToUnicode(unsigned char byte);
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace platform
