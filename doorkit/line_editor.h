// The line editor of InputLine as a pure step: the line's state, one key and the output
// position in, the new state and the edits to show out. It knows where the output goes after
// each edit (an echoed character moves one column, to 80 at most; a wrap moves the last word
// to the next row), so the loop around it only waits, reads, checks the time, routes the
// sysop's keys and shows the edits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace doorkit {

// The key one pass of InputLine acts on, from the caller's byte and the sysop's key of that
// pass.
struct PassKey {
  enum Kind { None, Backspace, Enter, Character };
  Kind kind = None;
  char ch = 0;  // for Character
};

// Backspace or ENTER from either side wins; a byte above 127 from either side makes the pass
// ignore both; otherwise the sysop's character is taken before the caller's. Extended keys
// (two bytes) are never characters. remoteByte is 0 when nothing came.
PassKey CombineKeys(int remoteByte, std::string_view localKey);

struct LineState {
  std::string text;                // the row being typed
  std::vector<std::string> parts;  // earlier rows of a line that wrapped, in order
  std::size_t partsLength = 0;     // their characters together
  int startColumn = 1;             // where the line started

  // The whole line: the wrapped parts, then the row being typed.
  std::string Line() const;
};

// An output position. The display owns the real one; the editor is handed it for each key and
// works out from it where its edits go.
struct Position {
  int row = 1;
  int column = 1;
};

struct LineLimits {
  int maxLen = 0;          // most characters, wrapped parts included; 0 = no limit
  bool autoEnter = false;  // the line ends as soon as maxLen characters are there
  bool echo = true;        // typed characters are shown
};

struct Edit {
  enum Kind {
    Bell,    // the line is full: a bell, nothing else
    Echo,    // show `ch` at the output position
    Erase,   // rub out the character before the cursor; the cursor goes to (row, column)
    Unwrap,  // back to the end of the row above, at (row, column); nothing is rubbed out
    Wrap,    // blank `tail` from (row, column), new line, show `tail` on the next row
  };
  Kind kind = Bell;
  char ch = 0;
  int row = 0;
  int column = 0;
  std::string tail;
};

struct EditStep {
  LineState state;
  std::vector<Edit> edits;
  Position at;        // where the output stands once the edits are shown
  bool done = false;  // ENTER, or a full line with autoEnter
};

// A line that would wrap more rows than this stops wrapping; further characters are printed
// at column 80, as in a line without a blank.
inline constexpr std::size_t kMaxWrappedParts = 20;

// `at` is where the output stands before the key.
EditStep EditLine(LineState state, const LineLimits& limits, PassKey key, Position at);

}  // namespace doorkit
