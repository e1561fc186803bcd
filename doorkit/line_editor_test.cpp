// The line editor's step: a table of key cases, each a line state and a key in, the edits and
// the new state out.
#include "doorkit/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doorkit {
namespace {

// Flattens the edits into one string, so a single comparison checks their kinds, order, number and
// the fields each kind uses. No edits gives an empty string.
std::string Describe(const std::vector<Edit>& edits) {
  std::string out;
  for (const Edit& e : edits) {
    switch (e.kind) {
      case Edit::Bell:
        out += "bell;";
        break;
      case Edit::Echo:
        out += std::string("echo ") + e.ch + ";";
        break;
      case Edit::Erase:
        out += "erase to " + std::to_string(e.row) + "," + std::to_string(e.column) + ";";
        break;
      case Edit::Unwrap:
        out += "unwrap to " + std::to_string(e.row) + "," + std::to_string(e.column) + ";";
        break;
      case Edit::Wrap:
        // The quotes make an empty tail or a trailing blank visible in a failure message.
        out += "wrap '" + e.tail + "' from " + std::to_string(e.row) + "," +
               std::to_string(e.column) + ";";
        break;
    }
  }
  return out;
}

// Each row pairs a caller byte with a sysop key. The rows with both sides filled pin down the
// precedence, which depends on the order of the tests inside CombineKeys.
TEST(CombineKeys, WhichKeyAPassActsOn) {
  // The length is given because the first byte is NUL; built from the literal alone, the string
  // would be empty and the case would no longer test a two-byte key.
  const std::string f1("\0;", 2);
  struct Case {
    const char* name;
    int remote;
    std::string local;
    PassKey::Kind kind;
    char ch;
  };
  const Case cases[] = {
      {"nothing", 0, "", PassKey::None, 0},
      {"caller's letter", 'a', "", PassKey::Character, 'a'},
      {"sysop's letter", 0, "b", PassKey::Character, 'b'},
      {"both: the sysop's wins", 'a', "b", PassKey::Character, 'b'},
      {"DEL is a character", 127, "", PassKey::Character, 127},
      {"caller's backspace", 8, "", PassKey::Backspace, 0},
      {"sysop's backspace beats a letter", 'a', "\b", PassKey::Backspace, 0},
      {"caller's ENTER", 13, "", PassKey::Enter, 0},
      {"sysop's ENTER", 'x', "\r", PassKey::Enter, 0},
      {"byte above 127 ignores both", 200, "b", PassKey::None, 0},
      {"sysop's byte above 127 ignores the caller's", 'a', "\xE9", PassKey::None, 0},
      {"ESC is ignored", 27, "", PassKey::None, 0},
      {"an extended key is no character", 'a', f1, PassKey::Character, 'a'},
      {"other controls", 1, "\t", PassKey::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PassKey key = CombineKeys(c.remote, c.local);
    EXPECT_EQ(key.kind, c.kind);
    // The character is compared only for Character; for the other kinds ch carries no meaning.
    if (c.kind == PassKey::Character) {
      EXPECT_EQ(key.ch, c.ch);
    }
  }
}

// Runs one key through EditLine per row and checks the edits, the new state, the position and done
// together, so a step that shows the right thing but stores the wrong one still fails.
TEST(EditLine, KeyCases) {
  // 40 x, a blank and 37 y typed from column 2: the next key reaches column 80.
  const std::string row78 = std::string(40, 'x') + " " + std::string(37, 'y');
  // 38 characters in all. After the echo the column is 80, so the wrap starts at 80 - 38 = 42 and
  // the next row's position is 1 + 38 = 39.
  const std::string tail = std::string(37, 'y') + "z";
  struct Case {
    const char* name;
    // Filled in member order: text, parts, partsLength, startColumn. partsLength is written by
    // hand and must equal the summed sizes of the parts, 7 for "aa " and "bbb ", or the length
    // limit and the unwrap go wrong.
    LineState before;
    Position at;  // the output position before
    // In order: maxLen, autoEnter, echo. A maxLen of 0 lifts the limit, which keeps the erase and
    // wrap rows from touching it.
    LineLimits limits;
    PassKey key;
    std::string edits;
    // Differs from line only while parts remain: after unwrapping to "bbb " the whole line is
    // still "aa bbb ".
    std::string text;  // the row after
    std::string line;  // the whole line after
    int row, column;   // the output position after
    bool done;
  };
  // Some rows sit on a boundary. At the bottom, the echo takes column 79 to 80, "cde" is blanked
  // from 80 - 3 = 77, and the row stays 23 while the column becomes 4. In the last row, 5
  // characters in parts and 2 in text already make 7, so the key only rings the bell.
  const Case cases[] = {
      {"accept",
       {"ab", {}, 0, 5},
       {3, 7},
       {10, false, true},
       {PassKey::Character, 'c'},
       "echo c;",
       "abc",
       "abc",
       3,
       8,
       false},
      {"accept without echo",
       {"ab", {}, 0, 5},
       {3, 7},
       {10, false, false},
       {PassKey::Character, 'c'},
       "",
       "abc",
       "abc",
       3,
       7,
       false},
      {"full line rings the bell",
       {"ab", {}, 0, 5},
       {3, 7},
       {2, false, true},
       {PassKey::Character, 'c'},
       "bell;",
       "ab",
       "ab",
       3,
       7,
       false},
      {"full line with auto-enter ends it",
       {"a", {}, 0, 5},
       {3, 6},
       {2, true, true},
       {PassKey::Character, 'b'},
       "echo b;",
       "ab",
       "ab",
       3,
       7,
       true},
      {"one key with auto-enter",
       {"", {}, 0, 5},
       {3, 5},
       {1, true, false},
       {PassKey::Character, 'q'},
       "",
       "q",
       "q",
       3,
       5,
       true},
      {"enter",
       {"ab", {}, 0, 5},
       {3, 7},
       {10, false, true},
       {PassKey::Enter},
       "",
       "ab",
       "ab",
       3,
       7,
       true},
      {"nothing",
       {"ab", {}, 0, 5},
       {3, 7},
       {10, false, true},
       {PassKey::None},
       "",
       "ab",
       "ab",
       3,
       7,
       false},
      {"erase",
       {"ab", {}, 0, 5},
       {3, 7},
       {10, false, true},
       {PassKey::Backspace},
       "erase to 3,6;",
       "a",
       "a",
       3,
       6,
       false},
      {"erase at column 1 goes to column 80 above",
       {"ab", {}, 0, 79},
       {4, 1},
       {0, false, true},
       {PassKey::Backspace},
       "erase to 3,80;",
       "a",
       "a",
       3,
       80,
       false},
      {"erase on an empty first row does nothing",
       {"", {}, 0, 5},
       {3, 5},
       {0, false, true},
       {PassKey::Backspace},
       "",
       "",
       "",
       3,
       5,
       false},
      {"unwrap to the end of the first part",
       {"", {"hello "}, 6, 10},
       {4, 1},
       {0, false, true},
       {PassKey::Backspace},
       "unwrap to 3,16;",
       "hello ",
       "hello ",
       3,
       16,
       false},
      {"unwrap to the end of a later part",
       {"", {"aa ", "bbb "}, 7, 10},
       {5, 1},
       {0, false, true},
       {PassKey::Backspace},
       "unwrap to 4,5;",
       "bbb ",
       "aa bbb ",
       4,
       5,
       false},
      {"wrap the last word",
       {row78, {}, 0, 2},
       {3, 79},
       {0, false, true},
       {PassKey::Character, 'z'},
       "echo z;wrap '" + tail + "' from 3,42;",
       tail,
       std::string(40, 'x') + " " + tail,
       4,
       39,
       false},
      {"no blank: no wrap, column 80 stays",
       {std::string(79, 'x'), {}, 0, 1},
       {3, 80},
       {0, false, true},
       {PassKey::Character, 'x'},
       "echo x;",
       std::string(80, 'x'),
       std::string(80, 'x'),
       3,
       80,
       false},
      {"wrap at the bottom row stays there",
       {"ab cd", {}, 0, 76},
       {23, 79},
       {0, false, true},
       {PassKey::Character, 'e'},
       "echo e;wrap 'cde' from 23,77;",
       "cde",
       "ab cde",
       23,
       4,
       false},
      {"the wrapped parts count toward the length",
       {"ab", {"0123 "}, 5, 1},
       {4, 3},
       {7, false, true},
       {PassKey::Character, 'c'},
       "bell;",
       "ab",
       "0123 ab",
       4,
       3,
       false},
  };
  for (const Case& c : cases) {
    // Adds the row's name to any failure inside the loop, which would otherwise show only the
    // values.
    SCOPED_TRACE(c.name);
    LineState before = c.before;
    const EditStep step = EditLine(before, c.limits, c.key, c.at);
    EXPECT_EQ(Describe(step.edits), c.edits);
    EXPECT_EQ(step.state.text, c.text);
    // Checked besides text to catch characters lost or doubled when they move between text and
    // parts.
    EXPECT_EQ(step.state.Line(), c.line);
    EXPECT_EQ(step.at.row, c.row);
    EXPECT_EQ(step.at.column, c.column);
    EXPECT_EQ(step.done, c.done);
  }
}

// Starts with the parts already at the limit and a row that would otherwise wrap, so the count
// alone decides the outcome.
TEST(EditLine, StopsWrappingAfterTwentyRows) {
  LineState state;
  for (std::size_t i = 0; i < kMaxWrappedParts; ++i) state.parts.push_back("w ");
  // Each part "w " has two characters, so this keeps partsLength equal to their total.
  state.partsLength = 2 * kMaxWrappedParts;
  // The blank matters: without one WrapStep would return anyway and the test would pass for the
  // wrong reason.
  state.text = std::string(39, 'a') + " " + std::string(38, 'b');
  // Default limits mean no maximum length and echo on, so the key moves the position from 79 to 80
  // and reaches WrapStep.
  const EditStep step = EditLine(state, {}, {PassKey::Character, 'c'}, {3, 79});
  EXPECT_EQ(Describe(step.edits), "echo c;");
  EXPECT_EQ(step.state.parts.size(), kMaxWrappedParts);
  // The position stays at the last column instead of moving to a new row, so the next character is
  // echoed there too.
  EXPECT_EQ(step.at.column, 80);
}

}  // namespace
}  // namespace doorkit
