// Golden screens for tests: a text screen written out as text a reviewer can read and a test
// can compare byte for byte, the screen a caller's terminal shows for the bytes it was sent, and
// the comparison of screens with a golden file kept in the source tree (rewritten instead when
// NOOSE_UPDATE_GOLDEN=1 is set). Never linked into a program.
//
// A golden file starts with a few "#" comment lines, then one block per screen:
//   == name ==                  (e.g. "local" for the sysop's console, "caller" for the caller)
//   text                        25 rows "NN|" + 80 cells + "|": each CP437 byte as UTF-8 through
//                               the renderer's code page table, NUL shown as U+2400
//   foreground                  25 rows "NN|" + 80 hex digits + "|": attribute bits 0-3
//   background                  25 rows "NN|" + 80 hex digits + "|": attribute bits 4-7, the
//                               background 0-7 plus 8 when the cell blinks
//   cursor ROW,COLUMN shown     or "hidden"
// so a cell's attribute byte is its background digit followed by its foreground digit.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/video/ansi_driver.h"
#include "platform/video/text_screen.h"

namespace platform::testing {

// One screen of a golden file and the name its block goes under.
struct NamedScreen {
  std::string_view name;
  const TextScreen& screen;
};

// The text, foreground, background and cursor lines of one screen.
std::string GoldenScreenText(const TextScreen& screen);
// A whole golden file: the comment header and a block per screen, in order.
std::string GoldenFileText(std::span<const NamedScreen> screens);

// A caller's terminal program: a PC screen drawn by the ANSI.SYS-style driver from exactly the
// bytes the caller received. The driver shows a form feed as its CP437 glyph, as ANSI.SYS does;
// terminal programs clear the screen on it (what a plain caller's ClearScreen sends), so this
// terminal turns FF into a clear in the current colour and the cursor home.
class CallerTerminal {
 public:
  CallerTerminal() : driver_(screen_) {}
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  void Feed(std::string_view bytes);
  const TextScreen& Screen() const { return screen_; }

 private:
  TextScreen screen_;
  AnsiDriver driver_;
};

struct GoldenResult {
  bool matched = false;
  std::string report;  // the differing rows, or why the golden file could not be used
};

// Compares `actual` with the golden file. With NOOSE_UPDATE_GOLDEN=1 in the environment the
// file is written (whole, by a rename) instead and the result is a match.
GoldenResult CompareGolden(const std::filesystem::path& file, std::string_view actual);
GoldenResult CompareGoldenScreens(const std::filesystem::path& file,
                                  std::span<const NamedScreen> screens);

}  // namespace platform::testing
