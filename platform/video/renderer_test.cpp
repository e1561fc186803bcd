// The terminal renderer: the CP437 table, SGR colours, and frame differences, checked by
// replaying the output on a small terminal model and comparing with the frame drawn.
#include "platform/video/renderer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

// Each byte goes through Cp437ToUnicode and then AppendUtf8, so a wrong table entry and a wrong
// encoding both show up here as different bytes.
TEST(Cp437, GlyphsComeOutAsTheirUnicodeCharacters) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0xC9, "╔"},      {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"}, {0xC8, "╚"}, {0xBC, "╝"},
      {0xDA, "┌"},      {0xC4, "─"}, {0xBF, "┐"}, {0xB3, "│"}, {0xC0, "└"}, {0xD9, "┘"},
      {0xB4, "┤"},      {0xC3, "├"}, {0xB5, "╡"}, {0xC6, "╞"}, {0xD6, "╓"}, {0xB7, "╖"},
      {0xD3, "╙"},      {0xBD, "╜"}, {0xD5, "╒"}, {0xB8, "╕"}, {0xD4, "╘"}, {0xBE, "╛"},
      {0xDB, "█"},      {0xDC, "▄"}, {0xDF, "▀"}, {0xDD, "▌"}, {0xDE, "▐"}, {0xB0, "░"},
      {0xB1, "▒"},      {0xB2, "▓"}, {0xFE, "■"}, {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"},
      {0x0F, "☼"},      {0x1F, "▼"}, {0x7F, "⌂"}, {0x00, " "}, {'A', "A"},  {'~', "~"},
      {0x80, "Ç"},      {0x82, "é"}, {0x9E, "₧"}, {0xE1, "ß"}, {0xE3, "π"}, {0xFB, "√"},
      {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendUtf8(out, Cp437ToUnicode(c.byte));
    EXPECT_EQ(out, c.utf8) << "byte " << int{c.byte};
  }
}

// Zero is left out because it maps to U+0020, the same character as byte 32. That the other 255
// are distinct is also what lets TerminalModel turn a character back into its byte.
TEST(Cp437, EveryByteButZeroHasItsOwnGlyph) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    EXPECT_TRUE(seen.insert(Cp437ToUnicode(static_cast<unsigned char>(b))).second) << "byte " << b;
  }
}

// The values sit on both sides of each length limit: 0x7F takes one byte and 0x80 two, 0x7FF two
// and 0x800 three, 0xFFFF three and 0x10000 four. A surrogate (0xD800) and a value past 0x10FFFF
// both come out as U+FFFD, which is EF BF BD.
TEST(Utf8, EncodesEachLengthAndReplacesWhatIsNoCharacter) {
  struct Case {
    char32_t ch;
    std::string bytes;
  };
  const Case cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendUtf8(out, c.ch);
    EXPECT_EQ(out, c.bytes) << std::hex << static_cast<unsigned>(c.ch);
  }
}

// A terminal just able to replay the renderer: UTF-8 text, CUP, CUF, SGR, ?25h/l and 2J.
// Writing past column 80 is an error: terminals disagree about wrapping there.
class TerminalModel {
 public:
  // Inverts the code page table so that drawn text can be compared as cells. Byte 0 is skipped
  // because it looks the same as byte 32 on the terminal and could not be told apart from it.
  explicit TerminalModel(const Frame& start) : frame_(start) {
    for (int b = 1; b < 256; ++b) {
      bytes_[Cp437ToUnicode(static_cast<unsigned char>(b))] = static_cast<std::uint8_t>(b);
    }
  }

  void Feed(std::string_view in) {
    std::size_t i = 0;
    while (i < in.size()) {
      if (in[i] == '\x1B') {
        // The parameters the renderer sends are digits, semicolons and a question mark, so the
        // first of these letters ends the sequence. For ESC [5;7H the final is H and the
        // parameters are "5;7".
        std::size_t end = in.find_first_of("HCmhlJ", i);
        if (end == std::string_view::npos || in[i + 1] != '[') return Fail("bad sequence");
        Sequence(in.substr(i + 2, end - i - 2), in[end]);
        i = end + 1;
      } else {
        i = Text(in, i);
      }
    }
  }

  const Frame& Screen() const { return frame_; }
  const std::string& Error() const { return error_; }
  const std::vector<int>& SgrNumbers() const { return sgr_; }

 private:
  void Fail(const std::string& why) {
    // Keeps the first error, as later ones are often just its consequences.
    if (error_.empty()) error_ = why;
  }

  static std::vector<int> Numbers(std::string_view params) {
    // Starting with one zero makes an empty parameter list read as {0}, and "5;7" becomes {5, 7}.
    // The "?25" sequences must be handled before this, since a question mark is not a digit.
    std::vector<int> n{0};
    for (char ch : params) {
      if (ch == ';') {
        n.push_back(0);
      } else {
        n.back() = n.back() * 10 + (ch - '0');
      }
    }
    return n;
  }

  void Sequence(std::string_view params, char final) {
    // Swaps the red and blue bits. The swap undoes itself, so the numbers are the same as in the
    // renderer's own table: ANSI 3 (yellow) gives PC 6, and 6 gives 3.
    static constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (params == "?25" && (final == 'h' || final == 'l')) {
      frame_.cursorVisible = final == 'h';
      return;
    }
    std::vector<int> n = Numbers(params);
    switch (final) {
      case 'H':
        // A missing or zero position counts as 1, which is why the renderer may leave out a column
        // of 1.
        row_ = std::max(n[0], 1);
        col_ = n.size() > 1 ? std::max(n[1], 1) : 1;
        break;
      case 'C':
        col_ += std::max(n[0], 1);
        break;
      case 'J':
        // Clears with the current pen, so the result is light grey on black only if the renderer
        // resets the pen before it sends 2J. The cursor stays where it was.
        for (Cell& c : frame_.cells) c = Cell{' ', attr_};
        break;
      case 'm':
        // The numbers apply in order, each on top of the last. For 0;93;44 the attribute goes
        // 0x07, 0x0E, 0x1E. Numbers 1 and 7 are recorded but leave attr_ alone, so monochrome
        // output cannot be compared by attribute.
        for (int k : n) {
          sgr_.push_back(k);
          if (k == 0) attr_ = 0x07;
          if (k == 5) attr_ |= 0x80;
          if (k >= 30 && k <= 37) attr_ = (attr_ & 0xF0) | kAnsiToPc[k - 30];
          if (k >= 90 && k <= 97) attr_ = (attr_ & 0xF0) | 0x08 | kAnsiToPc[k - 90];
          if (k >= 40 && k <= 47) {
            // The mask 0x8F keeps blink and the foreground and replaces just the three background
            // bits.
            attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | (kAnsiToPc[k - 40] << 4));
          }
        }
        break;
      default:
        Fail(std::string("unexpected final ") + final);
    }
  }

  std::size_t Text(std::string_view in, std::size_t i) {
    auto lead = static_cast<unsigned char>(in[i]);
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask strips the length marker from the lead byte: 0x1F is left for two bytes, 0x0F for
    // three and 0x07 for four. The input is taken to be well-formed UTF-8.
    char32_t ch = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < in.size(); ++k) {
      ch = (ch << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
    }
    if (row_ < 1 || row_ > 25 || col_ < 1 || col_ > 80) {
      Fail("text written off the 80 x 25 screen");
    } else {
      // A character the table does not know looks up as byte 0, so it fails the later comparison
      // with a frame that has no zero bytes.
      frame_.cells[static_cast<std::size_t>((row_ - 1) * 80 + col_ - 1)] = Cell{bytes_[ch], attr_};
    }
    // The column runs on to 81 instead of wrapping. Text that follows without a new placement then
    // hits the check above and is reported.
    ++col_;
    return i + static_cast<std::size_t>(length);
  }

 public:
  // Copies the tracked position into the frame. Call it after the last Feed; until then the frame
  // still holds the cursor it was constructed with.
  void FinishCursor() {
    frame_.cursorRow = row_;
    frame_.cursorCol = col_;
  }

 private:
  Frame frame_;
  std::map<char32_t, std::uint8_t> bytes_;
  int row_ = 13;  // wherever the terminal's cursor was
  int col_ = 41;
  std::uint8_t attr_ = 0x5A;  // and whatever pen it had
  std::vector<int> sgr_;
  std::string error_;
};

Frame RandomFrame(std::mt19937& random) {
  // Starts at 1 because the terminal model cannot give back byte 0.
  std::uniform_int_distribution<int> ch(1, 255);
  std::uniform_int_distribution<int> attr(0, 255);
  Frame frame;
  for (Cell& c : frame.cells) {
    c = Cell{static_cast<std::uint8_t>(ch(random)), static_cast<std::uint8_t>(attr(random))};
  }
  frame.cursorRow = 7;
  frame.cursorCol = 33;
  return frame;
}

// Checks the renderer's contract: the bytes in `out`, fed to a terminal showing `before`, must
// leave it showing `expected`, cursor included.
void ExpectReplaysTo(const Frame& before, const std::string& out, const Frame& expected) {
  TerminalModel terminal(before);
  terminal.Feed(out);
  terminal.FinishCursor();
  // A failed ASSERT leaves this helper but not the test that called it. The cells are compared
  // through EXPECT_TRUE below, so a mismatch does not print 2000 of them.
  ASSERT_EQ(terminal.Error(), "");
  EXPECT_TRUE(terminal.Screen().cells == expected.cells);
  EXPECT_EQ(terminal.Screen().cursorRow, expected.cursorRow);
  EXPECT_EQ(terminal.Screen().cursorCol, expected.cursorCol);
  EXPECT_EQ(terminal.Screen().cursorVisible, expected.cursorVisible);
}

TEST(RenderFrame, FullRepaintDrawsEveryCell) {
  std::mt19937 random(7);
  Frame now = RandomFrame(random);
  Frame garbage = RandomFrame(random);  // whatever the terminal showed before
  // The cursor starts out hidden while `now` wants it visible, so the repaint has to switch it on
  // again.
  garbage.cursorVisible = false;
  ExpectReplaysTo(garbage, RenderFrame(nullptr, now, {}), now);
}

TEST(RenderFrame, DifferencesReplayToTheNewFrame) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> cell(0, 1999);
  std::uniform_int_distribution<int> byte(1, 255);
  // With 5000 changes over 2000 cells many are hit more than once, which gives long runs, while 1
  // and 2 leave isolated cells.
  for (int changes : {1, 2, 10, 300, 5000}) {
    Frame before = RandomFrame(random);
    Frame now = before;
    for (int k = 0; k < changes; ++k) {
      Cell& c = now.cells[static_cast<std::size_t>(cell(random))];
      // Half the changes touch only the character or only the colour.
      if (k % 3 != 1) c.ch = static_cast<std::uint8_t>(byte(random));
      // Where k % 3 is 0 both parts change, where it is 1 the attribute alone, and where it is 2
      // the character alone.
      if (k % 3 != 2) c.attr = static_cast<std::uint8_t>(byte(random));
    }
    // The last cell of the screen is the hard place for the cursor: once column 80 has been drawn,
    // the writer has to place it absolutely.
    now.cursorRow = 25;
    now.cursorCol = 80;
    SCOPED_TRACE(changes);
    ExpectReplaysTo(before, RenderFrame(&before, now, {}), now);
  }
}

TEST(RenderFrame, OneChangedCellSendsOnlyThatCell) {
  Frame before;
  Frame now = before;
  // Row 10, column 40. The output is ESC[10;40H (8 bytes), ESC[0;93;44m (10), the letter, and
  // ESC[1H (4) to put the cursor back: 23 bytes, within the limit of 30.
  now.cells[9 * 80 + 39] = Cell{'Q', 0x1E};
  std::string out = RenderFrame(&before, now, {});
  EXPECT_NE(out.find('Q'), std::string::npos);
  EXPECT_LE(out.size(), 30u) << out;
  ExpectReplaysTo(before, out, now);
}

TEST(RenderFrame, NeighbouringChangesShareOnePlacement) {
  Frame before;
  Frame run = before;
  for (int col : {10, 11, 12}) run.cells[2 * 80 + col - 1] = Cell{'x', 0x07};
  std::string out = RenderFrame(&before, run, {});
  // One placement and one pen setting serve all three cells, because drawing moves the tracked
  // cursor along and the attribute stays the same.
  EXPECT_NE(out.find("\x1B[3;10H\x1B[0;37;40mxxx"), std::string::npos) << out;

  Frame gap = before;
  gap.cells[2 * 80 + 9] = Cell{'a', 0x07};
  gap.cells[2 * 80 + 19] = Cell{'b', 0x07};
  out = RenderFrame(&before, gap, {});
  // After the "a" in column 10 the cursor is in column 11, so reaching column 20 takes a step of
  // 9. The pen has not changed, so no SGR comes between.
  EXPECT_NE(out.find("a\x1B[9Cb"), std::string::npos) << out;
  ExpectReplaysTo(before, out, gap);
}

TEST(RenderFrame, UnchangedFrameSendsOnlyTheCursor) {
  Frame before;
  before.cursorRow = 3;
  EXPECT_EQ(RenderFrame(&before, before, {}), "");
  Frame moved = before;
  moved.cursorRow = 5;
  moved.cursorCol = 7;
  // The writer begins with an unknown position, so even a cursor move alone is sent as an absolute
  // placement.
  EXPECT_EQ(RenderFrame(&before, moved, {}), "\x1B[5;7H");
  Frame hidden = before;
  hidden.cursorVisible = false;
  EXPECT_EQ(RenderFrame(&before, hidden, {}), "\x1B[?25l");
  EXPECT_EQ(RenderFrame(&hidden, before, {}), "\x1B[?25h");
}

// A frame whose row r is all the letter 'a' + r - 1, so a fitted row tells where it came from.
Frame LetteredFrame(int cursorRow) {
  Frame frame;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      frame.cells[static_cast<std::size_t>((row - 1) * 80 + col - 1)] =
          Cell{static_cast<std::uint8_t>('a' + row - 1), 0x07};
    }
  }
  frame.cursorRow = cursorRow;
  frame.cursorCol = 9;
  return frame;
}

// With 10 rows from window row 5, two rows go to the status and eight are left: rows 5 to 12 (e to
// l), then x and y. A cursor on row 7 lands on 7 - 5 + 1 = 3. With a single row, row 25 is the one
// kept.
TEST(FitFrame, StatusRowsOnTheLastTwoRowsAndTheWindowAboveThem) {
  struct Case {
    int terminalRows, firstWindowRow, cursorRow;
    std::string rowsShown;  // the letter of each terminal row
    int cursorShownAt;      // 0: hidden
  };
  const Case cases[] = {
      {24, 1, 18, "abcdefghijklmnopqrstuvxy", 18},
      {24, 2, 23, "bcdefghijklmnopqrstuvwxy", 22},
      {24, 1, 23, "abcdefghijklmnopqrstuvxy", 0},
      {24, 1, 25, "abcdefghijklmnopqrstuvxy", 24},
      {10, 5, 7, "efghijklxy", 3},
      {2, 1, 1, "xy", 0},
      {1, 1, 25, "y", 1},
      {25, 1, 23, "abcdefghijklmnopqrstuvwxy", 23},
      {40, 1, 23, "abcdefghijklmnopqrstuvwxy", 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.terminalRows << " rows from " << c.firstWindowRow);
    const Frame fitted = FitFrame(LetteredFrame(c.cursorRow), c.terminalRows, c.firstWindowRow);
    ASSERT_EQ(fitted.rows, static_cast<int>(c.rowsShown.size()));
    std::string shown;
    for (int row = 1; row <= fitted.rows; ++row) {
      const Cell first = fitted.cells[static_cast<std::size_t>((row - 1) * 80)];
      const Cell last = fitted.cells[static_cast<std::size_t>((row - 1) * 80 + 79)];
      // Both ends of the row must match, which catches a copy that starts or stops at the wrong
      // column.
      EXPECT_EQ(first, last) << "row " << row << " whole";
      shown += static_cast<char>(first.ch);
    }
    EXPECT_EQ(shown, c.rowsShown);
    EXPECT_EQ(fitted.cursorVisible, c.cursorShownAt != 0);
    if (c.cursorShownAt != 0) {
      EXPECT_EQ(fitted.cursorRow, c.cursorShownAt);
      EXPECT_EQ(fitted.cursorCol, 9);
    }
  }
}

// Ten rows show eight of the window, so a cursor on row 23 needs 23 - 8 + 1 = 16 as the first. A
// cursor in the status rows scrolls nothing. From 23 on 24 rows, cursor row 4 gives 4, which is
// then limited to 2, the last start that still fills 22 rows.
TEST(FitFrame, TheWindowFollowsTheCursorAndOtherwiseStays) {
  struct Case {
    int firstShown, terminalRows, cursorRow, first;
  };
  const Case cases[] = {
      {1, 24, 18, 1},  {1, 24, 22, 1}, {1, 24, 23, 2}, {2, 24, 5, 2},  {2, 24, 1, 1},
      {1, 10, 23, 16}, {16, 10, 3, 3}, {9, 10, 12, 9}, {2, 24, 25, 2}, {1, 25, 23, 1},
      {5, 30, 1, 1},   {1, 2, 10, 1},  {1, 3, 23, 23}, {23, 24, 4, 2}, {1, 0, 23, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FollowCursor(c.firstShown, c.terminalRows, c.cursorRow), c.first)
        << c.firstShown << " " << c.terminalRows << " " << c.cursorRow;
  }
}

TEST(FitFrame, AnotherNumberOfRowsIsDrawnWhole) {
  std::mt19937 random(5);
  const Frame before = RandomFrame(random);
  const Frame now = FitFrame(LetteredFrame(3), 24, 1);
  const std::string out = RenderFrame(&before, now, {});
  // The pen reset is 4 bytes long, so the clear must follow it directly. If neither string were
  // found, npos + 4 would wrap to 3 and the comparison would still fail.
  EXPECT_EQ(out.find("\x1B[2J"), out.find("\x1B[0m\x1B[2J") + 4) << "cleared first";
  Frame expected = now;
  // Row 25 is cleared but not drawn, as `now` has 24 rows. What the clear leaves there must equal
  // a default Cell.
  for (int col = 0; col < 80; ++col) expected.cells[static_cast<std::size_t>(24 * 80 + col)] = {};
  ExpectReplaysTo(before, out, expected);
}

TEST(NarrowConsoleLine, SaysSoOnOneLineThatFits) {
  // The whole message is 59 characters, so it just fits 60 columns. At 20 it is cut right after
  // the space.
  EXPECT_EQ(NarrowConsoleLine(60), "Console too narrow: 60 columns, the door's screen needs 80.");
  EXPECT_EQ(NarrowConsoleLine(20), "Console too narrow: ");
}

// Take 0xF9: bright blue is 94, light grey background 47, blink 5; in monochrome that is bold,
// reverse and blink. In 0x63 the background is not 7 and no intensity or blink bit is set, so
// monochrome leaves a bare reset.
TEST(RenderFrame, AttributesBecomeSgr) {
  struct Case {
    std::uint8_t attr;
    const char* colour;
    const char* mono;
  };
  const Case cases[] = {
      {0x07, "\x1B[0;37;40m", "\x1B[0m"},     {0x1E, "\x1B[0;93;44m", "\x1B[0;1m"},
      {0x94, "\x1B[0;31;44;5m", "\x1B[0;5m"}, {0x08, "\x1B[0;90;40m", "\x1B[0;1m"},
      {0x70, "\x1B[0;30;47m", "\x1B[0;7m"},   {0xF9, "\x1B[0;94;47;5m", "\x1B[0;1;7;5m"},
      {0x2C, "\x1B[0;91;42m", "\x1B[0;1m"},   {0x63, "\x1B[0;36;43m", "\x1B[0m"},
  };
  for (const Case& c : cases) {
    Frame before;
    Frame now = before;
    now.cells[0] = Cell{'#', c.attr};
    EXPECT_NE(RenderFrame(&before, now, {}).find(std::string(c.colour) + "#"), std::string::npos)
        << int{c.attr};
    EXPECT_NE(RenderFrame(&before, now, {.colour = false}).find(std::string(c.mono) + "#"),
              std::string::npos)
        << int{c.attr};
  }
}

TEST(RenderFrame, MonochromeSendsNoColours) {
  std::mt19937 random(3);
  Frame now = RandomFrame(random);
  Frame before = RandomFrame(random);
  const Frame* previousFrames[] = {nullptr, &before};
  for (const Frame* previous : previousFrames) {
    TerminalModel terminal(before);
    terminal.Feed(RenderFrame(previous, now, {.colour = false}));
    ASSERT_EQ(terminal.Error(), "");
    // Without this the loop below would pass on output that has no SGR at all.
    ASSERT_FALSE(terminal.SgrNumbers().empty());
    for (int n : terminal.SgrNumbers()) {
      EXPECT_TRUE(n == 0 || n == 1 || n == 5 || n == 7) << n;
    }
    for (std::size_t i = 0; i < now.cells.size(); ++i) {
      // Characters alone are compared, since monochrome output does not carry the colours of the
      // frame.
      ASSERT_EQ(terminal.Screen().cells[i].ch, now.cells[i].ch) << i;
    }
  }
}

TEST(CaptureFrame, TakesCellsAndCursor) {
  TextScreen screen;
  screen.Put(2, 3, 'k', 0x4E);
  screen.SetCursor(9, 8);
  screen.ShowCursor(false);
  Frame frame = CaptureFrame(screen);
  // Row 2, column 3 is index (2 - 1) * 80 + (3 - 1) = 82.
  EXPECT_EQ(frame.cells[82], (Cell{'k', 0x4E}));
  EXPECT_EQ(frame.cursorRow, 9);
  EXPECT_EQ(frame.cursorCol, 8);
  EXPECT_FALSE(frame.cursorVisible);
}

TEST(PlainScreenText, TheRowsAsUtf8LinesWithoutTrailingBlanksOrEmptyRowsAtTheEnd) {
  TextScreen screen;
  screen.Put(2, 3, 'H', 0x1E);
  screen.Put(2, 4, 'i', 0x07);
  screen.Put(4, 1, 0xC9, 0x0E);  // a box corner
  screen.Put(4, 2, 0xCD, 0x0E);
  screen.Put(9, 1, 'x', 0x07);  // outside the rows asked for
  // Row 1 and row 3 stay as empty lines because text follows them. Rows 5 to 8 are held back as
  // pending newlines and dropped, as no text comes after them within the range.
  EXPECT_EQ(PlainScreenText(screen, 1, 8), "\n  Hi\n\n\u2554\u2550\n");
  EXPECT_EQ(PlainScreenText(TextScreen{}, 1, 23), "");
}

}  // namespace
}  // namespace platform
