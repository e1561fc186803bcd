// The door's start-up: the DOS check, the command line, the node configuration file and the
// drop file (or the values of a local call), the status line and the caller's port; and the
// ANSI probe the game runs right after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "doorkit/call.h"
#include "platform/machine.h"

namespace doorkit {

// The DOS version: a DOS that reports major version 0 is version 1.
platform::DosVersionInfo DosVersion(const Call& call);

// Starts the call. `commandLine` is the program's arguments as one DOS command line.
void StartDoor(Call& call, std::string_view commandLine);

// Asks the caller's terminal for its cursor position; an answer means it understands ANSI.
// The wait for it is two seconds (as long as Pause(2)), over as soon as a whole report is in.
// With HANGDOOR_CHARSET=auto an ANSI terminal is then asked whether it takes UTF-8: a
// two-byte UTF-8 character, concealed, and a second position request. A UTF-8 terminal moves
// one column for it, a code page 437 (or any 8-bit) terminal two, one glyph a byte. The
// character is blanked out again at once, and the cursor put back where the first answer had
// it. No second answer, or any other move, keeps code page 437.
void DetectAnsi(Call& call);

// A cursor position report, ESC [ row ; column R.
struct CursorReport {
  int row = 0;
  int column = 0;
};
// The first whole report in `bytes`, if there is one.
std::optional<CursorReport> FindCursorReport(std::string_view bytes);
// The character set question: conceal, é in UTF-8 (C3 A9: two glyphs of code page 437, and no
// C1 control byte for a terminal that reads 8-bit controls), the position request.
inline constexpr std::string_view kUtf8Question = "\x1B[8m\xC3\xA9\x1B[6n";
// The question taken off the screen: back to where it was asked, two blanks, back again.
std::string EraseUtf8Question(CursorReport askedAt);
// True when the question moved the cursor by exactly one column on its row.
bool TakesUtf8(CursorReport before, CursorReport after);

}  // namespace doorkit
