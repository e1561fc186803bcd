// The console ANSI driver: sequences drawn into the text screen, wrapping and scrolling
// inside the text window, sequences split across writes, and hostile input.
#include "platform/video/ansi_driver.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

// Feeds byte strings to an AnsiDriver and checks the TextScreen it draws on: cells, colours and
// cursor. A table drives single sequences on a new screen; the tests after it set a scroll window,
// cut input into pieces and send malformed streams. The shortcuts SelectGraphics and NewLine are
// held to the bytes they stand for by running two drivers side by side, one fed the sequence and
// one called directly, and comparing both. Rows and columns count from 1, and an attribute byte
// holds blink in 0x80, the background in 0x70, bold in 0x08 and the foreground in 0x07.
struct CellCheck {
  int row;
  int col;
  char ch;
  std::uint8_t attr;
};

// The listed cells are the only ones compared, so a case with none checks just the cursor left
// after the whole input. The name also becomes the gtest name, so two names must still differ once
// their punctuation is turned into underscores.
struct DriverCase {
  const char* name;
  std::string input;
  std::vector<CellCheck> cells;
  int cursorRow;
  int cursorCol;
};

// Expected attributes follow the PC colour order, not the ANSI one: 33 is PC colour 6 and 44 is PC
// colour 1, so 1;33;44 gives 0x10 + 0x08 + 0x06 = 0x1E. Reverse swaps the two colours but leaves
// the bold bit in place, hence 0x78 for 1;7. Concealed copies the background into the foreground
// and loses the bold, hence 0x11. A literal is split after \x1B where a letter A-F follows,
// because the hex escape would otherwise take in that letter too.
const DriverCase kCases[] = {
    {"plain text at the cursor", "Hi", {{1, 1, 'H', 0x07}, {1, 2, 'i', 0x07}}, 1, 3},
    {"position with f", "\x1B[5;10fX", {{5, 10, 'X', 0x07}}, 5, 11},
    {"position with H", "\x1B[7;2HX", {{7, 2, 'X', 0x07}}, 7, 3},
    {"position defaults to 1;1", "\x1B[9;9H\x1B[HX", {{1, 1, 'X', 0x07}}, 1, 2},
    {"missing row defaults to 1", "\x1B[;7HX", {{1, 7, 'X', 0x07}}, 1, 8},
    {"missing column defaults to 1", "\x1B[3HX", {{3, 1, 'X', 0x07}}, 3, 2},
    {"zero reads as 1", "\x1B[4;4H\x1B[0;0HX", {{1, 1, 'X', 0x07}}, 1, 2},
    {"position clamped to the screen", "\x1B[99;200H", {}, 25, 80},
    {"up", "\x1B[10;10H\x1B[2AX", {{8, 10, 'X', 0x07}}, 8, 11},
    {"down defaults to 1", "\x1B[10;10H\x1B[BX", {{11, 10, 'X', 0x07}}, 11, 11},
    {"forward", "\x1B[10;10H\x1B[5CX", {{10, 15, 'X', 0x07}}, 10, 16},
    {"back", "\x1B[10;10H\x1B[3DX", {{10, 7, 'X', 0x07}}, 10, 8},
    {"up stops at row 1", "\x1B[2;2H\x1B[9A", {}, 1, 2},
    {"down stops at row 25", "\x1B[20;2H\x1B[9B", {}, 25, 2},
    {"forward stops at column 80", "\x1B[1;75H\x1B[20C", {}, 1, 80},
    {"back stops at column 1", "\x1B[1;5H\x1B[20D", {}, 1, 1},
    {"save and restore", "\x1B[4;4H\x1B[s\x1B[20;20H\x1B[uX", {{4, 4, 'X', 0x07}}, 4, 5},
    {"yellow on blue", "\x1B[1;33;44mY", {{1, 1, 'Y', 0x1E}}, 1, 2},
    {"red", "\x1B[0;31;40mR", {{1, 1, 'R', 0x04}}, 1, 2},
    {"blink replaces the reset", "\x1B[5;34;40mB", {{1, 1, 'B', 0x81}}, 1, 2},
    {"bold kept under blink", "\x1B[1;34;40m\x1B[5;34;40mB", {{1, 1, 'B', 0x89}}, 1, 2},
    {"every colour in PC order",
     "\x1B[31;42mA\x1B[32;46mB\x1B[35;43mC\x1B[36;47mD",
     {{1, 1, 'A', 0x24}, {1, 2, 'B', 0x32}, {1, 3, 'C', 0x65}, {1, 4, 'D', 0x73}},
     1,
     5},
    {"reverse", "\x1B[7mR", {{1, 1, 'R', 0x70}}, 1, 2},
    {"reverse keeps bold on the foreground", "\x1B[1;7mR", {{1, 1, 'R', 0x78}}, 1, 2},
    {"concealed takes the background", "\x1B[1;33;44;8mC", {{1, 1, 'C', 0x11}}, 1, 2},
    {"empty SGR resets", "\x1B[1;31m\x1B[mX", {{1, 1, 'X', 0x07}}, 1, 2},
    {"unknown SGR numbers ignored", "\x1B[1;33;4;22;99mX", {{1, 1, 'X', 0x0E}}, 1, 2},
    {"colour kept across text", "\x1B[32mAB\r\nC", {{1, 2, 'B', 0x02}, {2, 1, 'C', 0x02}}, 2, 2},
    {"erase to end of line in the current colour",
     "ABCDEF\x1B[1;3H\x1B[44m\x1B[K",
     {{1, 2, 'B', 0x07}, {1, 3, ' ', 0x17}, {1, 6, ' ', 0x17}, {1, 80, ' ', 0x17}},
     1,
     3},
    {"CR", "ABC\rX", {{1, 1, 'X', 0x07}, {1, 2, 'B', 0x07}}, 1, 2},
    {"LF keeps the column", "A\nB", {{2, 2, 'B', 0x07}}, 2, 3},
    {"BS moves without erasing", "AB\b", {{1, 2, 'B', 0x07}}, 1, 2},
    {"BS stops at column 1", "\bX", {{1, 1, 'X', 0x07}}, 1, 2},
    {"TAB to the next stop of 8", "A\tX", {{1, 9, 'X', 0x07}}, 1, 10},
    {"TAB stops at column 80", "\x1B[1;78H\t", {}, 1, 80},
    {"other controls are glyphs",
     "\x01\x0C\x7F",
     {{1, 1, 1, 0x07}, {1, 2, 12, 0x07}, {1, 3, 127, 0x07}},
     1,
     4},
    {"CP437 bytes drawn as they are",
     "\xC9\xCD\xBB",
     {{1, 1, '\xC9', 0x07}, {1, 3, '\xBB', 0x07}},
     1,
     4},
    {"writing column 80 wraps at once",
     "\x1B[3;79HABC",
     {{3, 79, 'A', 0x07}, {3, 80, 'B', 0x07}, {4, 1, 'C', 0x07}},
     4,
     2},
    {"a full line leaves the cursor on the next", std::string(80, '='), {{1, 80, '=', 0x07}}, 2, 1},
    {"ESC without [ is dropped",
     "\x1B"
     "AB",
     {{1, 1, 'A', 0x07}, {1, 2, 'B', 0x07}},
     1,
     3},
    {"private sequences ignored", "\x1B[?25l\x1B[=7hX", {{1, 1, 'X', 0x07}}, 1, 2},
    {"unknown final byte ignored", "\x1B[5z\x1B[2;3rX", {{1, 1, 'X', 0x07}}, 1, 2},
    {"only 2J clears", "AB\x1B[J\x1B[1J", {{1, 1, 'A', 0x07}, {1, 2, 'B', 0x07}}, 1, 3},
    {"controls act inside a sequence", "AB\x1B[\r2CX", {{1, 3, 'X', 0x07}}, 1, 4},
    {"a high byte abandons a sequence and shows", "\x1B[3\xB0", {{1, 1, '\xB0', 0x07}}, 1, 2},
};

// Found by gtest through argument-dependent lookup, so it must stay in the namespace of
// DriverCase; without it a failure would print the struct as raw bytes.
void PrintTo(const DriverCase& c, std::ostream* os) {
  *os << c.name;
}

class AnsiDriverCases : public ::testing::TestWithParam<DriverCase> {};

// Every case starts from a new screen and driver, cursor at 1;1 and pen 0x07, so the cases can be
// reordered or run alone.
TEST_P(AnsiDriverCases, DrawsCellsAndMovesCursor) {
  const DriverCase& c = GetParam();
  TextScreen screen;
  AnsiDriver driver(screen);
  driver.Write(c.input);
  for (const CellCheck& cell : c.cells) {
    // The cast matters for bytes above 127: where char is signed, '\xC9' is -55 and would not
    // equal the 201 read from the screen.
    EXPECT_EQ(screen.At(cell.row, cell.col).ch, static_cast<std::uint8_t>(cell.ch))
        << "cell " << cell.row << "," << cell.col;
    EXPECT_EQ(screen.At(cell.row, cell.col).attr, cell.attr)
        << "cell " << cell.row << "," << cell.col;
  }
  EXPECT_EQ(screen.CursorRow(), c.cursorRow);
  EXPECT_EQ(screen.CursorCol(), c.cursorCol);
}

INSTANTIATE_TEST_SUITE_P(Sequences, AnsiDriverCases, ::testing::ValuesIn(kCases),
                         [](const auto& test) {
                           // gtest accepts only letters, digits and underscores here, so "position
                           // defaults to 1;1" becomes position_defaults_to_1_1. The cast to
                           // unsigned char is needed because isalnum is undefined for negative
                           // values.
                           std::string name;
                           for (char ch : std::string(test.param.name)) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

// A screen as the door has it during a call: window 1-23, the status line on rows 24-25.
struct CallScreen {
  TextScreen screen;
  // Must stay declared after the screen: members are initialised in declaration order, and the
  // driver is built on that object.
  AnsiDriver driver{screen};
  CallScreen() {
    // The status rows are written with Put, which takes its own attribute, so the driver's pen is
    // still the default when a test begins.
    screen.SetWindow(1, 23);
    for (int col = 1; col <= 80; ++col) {
      screen.Put(24, col, 'S', 0x70);
      screen.Put(25, col, 'T', 0x1F);
    }
  }
  // Compares the full text of both rows, so a scroll or clear that strays below row 23 shows in
  // any column; the colours are sampled at one cell in each row, at opposite ends.
  void ExpectStatusIntact() const {
    EXPECT_EQ(screen.RowText(24), std::string(80, 'S'));
    EXPECT_EQ(screen.RowText(25), std::string(80, 'T'));
    EXPECT_EQ(screen.At(24, 1).attr, 0x70);
    EXPECT_EQ(screen.At(25, 80).attr, 0x1F);
  }
};

TEST(AnsiDriverWindow, LineFeedOnTheLastRowScrollsOnlyTheWindow) {
  CallScreen s;
  // The line feed on row 23 moves every window row up by one: TOP is lost, SECOND goes from row 2
  // to 1 and LAST from 23 to 22. The background turns blue only after LAST is written, so 0x17 at
  // column 80 can come only from the blanking of the new row.
  s.driver.Write("\x1B[1;1HTOP\x1B[2;1HSECOND\x1B[23;1HLAST\x1B[44m\r\nNEW");
  EXPECT_EQ(s.screen.RowText(1).substr(0, 6), "SECOND");
  EXPECT_EQ(s.screen.RowText(22).substr(0, 4), "LAST");
  EXPECT_EQ(s.screen.RowText(23).substr(0, 4), "NEW ");
  EXPECT_EQ(s.screen.At(23, 80).attr, 0x17) << "the new row is blanked in the current colour";
  EXPECT_EQ(s.screen.CursorRow(), 23);
  s.ExpectStatusIntact();
}

TEST(AnsiDriverWindow, WrapAtTheWindowBottomScrolls) {
  CallScreen s;
  // X fills column 80 of the last window row, and the wrap follows at once, not with the next
  // character. The scroll has therefore carried X to row 22 before Y is drawn at 23;1.
  s.driver.Write("\x1B[23;80HXY");
  EXPECT_EQ(s.screen.At(22, 80).ch, 'X');
  EXPECT_EQ(s.screen.At(23, 1).ch, 'Y');
  s.ExpectStatusIntact();
}

TEST(AnsiDriverWindow, LineFeedBelowTheWindowDoesNotScroll) {
  CallScreen s;
  // Row 25 lies outside the window, so both line feeds leave the cursor where it is and Z lands on
  // 25;1. TOP still on row 1 shows that the window did not scroll either.
  s.driver.Write("\x1B[1;1HTOP\x1B[25;1H\n\nZ");
  EXPECT_EQ(s.screen.At(25, 1).ch, 'Z');
  EXPECT_EQ(s.screen.RowText(1).substr(0, 3), "TOP");
}

TEST(AnsiDriverWindow, ClearScreenBlanksTheWindowInTheCurrentColourAndHomes) {
  struct Case {
    int top, bottom;
  };
  // The second window leaves rows 1-4 and 21-23 outside, where the star must survive with its old
  // attribute. It also tells homing to the window's top row (5) from homing to row 1, which the
  // first window cannot.
  for (Case w : {Case{1, 23}, Case{5, 20}}) {
    CallScreen s;
    s.screen.SetWindow(w.top, w.bottom);
    for (int row = 1; row <= 23; ++row) s.screen.Put(row, 40, '*', 0x07);
    // The cursor is first moved to 10;10 so that homing is visible, and the pen is set before the
    // clear because the blanks take it: 1;37;44 gives 0x1F.
    s.driver.Write("\x1B[10;10H\x1B[1;37;44m\x1B[2J");
    for (int row = 1; row <= 23; ++row) {
      bool inside = row >= w.top && row <= w.bottom;
      EXPECT_EQ(s.screen.At(row, 40).ch, inside ? ' ' : '*') << "row " << row;
      EXPECT_EQ(s.screen.At(row, 40).attr, inside ? 0x1F : 0x07) << "row " << row;
    }
    EXPECT_EQ(s.screen.CursorRow(), w.top);
    EXPECT_EQ(s.screen.CursorCol(), 1);
    s.ExpectStatusIntact();
  }
}

TEST(AnsiDriver, BellRingsWithoutMovingTheCursor) {
  TextScreen screen;
  AnsiDriver driver(screen);
  driver.Write("A\a\a");
  EXPECT_EQ(screen.TakeBells(), 2);
  EXPECT_EQ(screen.CursorCol(), 2);
}

TEST(AnsiDriver, AttributeSurvivesBetweenWrites) {
  TextScreen screen;
  AnsiDriver driver(screen);
  // Bold cyan on red is 0x40 + 0x08 + 0x03 = 0x4B. The pen belongs to the driver and the cursor to
  // the screen, so moving the cursor from outside must not disturb the colour.
  driver.Write("\x1B[1;36;41m");
  screen.SetCursor(12, 30);  // the door places the cursor through the BIOS, then writes text
  driver.Write("ok");
  EXPECT_EQ(screen.At(12, 30).ch, 'o');
  EXPECT_EQ(screen.At(12, 31).attr, 0x4B);
  EXPECT_EQ(driver.Attribute(), 0x4B);
}

// Compares the cells through EXPECT_TRUE, so a mismatch reports the label in `what` rather than
// printing two whole screens.
void ExpectSameScreen(const TextScreen& a, const TextScreen& b, const std::string& what) {
  EXPECT_TRUE(a.AllCells() == b.AllCells()) << what;
  EXPECT_EQ(a.CursorRow(), b.CursorRow()) << what;
  EXPECT_EQ(a.CursorCol(), b.CursorCol()) << what;
}

TEST(AnsiDriver, SequencesSplitAcrossWritesDrawTheSame) {
  const std::string input =
      "\x1B[12;34H\x1B[1;33;44mHello\x1B[0m\x1B[s\x1B[5C\x1B[uX\x1B[K\x1B[2;70H\x1B[5;31m"
      "wrapping text\r\n\x1B[2J\x1B[7;7f\x1B[7mend";
  TextScreen whole;
  AnsiDriver(whole).Write(input);
  // Runs up to and including the input's size, so the first and last cuts also pass an empty
  // write, which must change nothing.
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    TextScreen split;
    AnsiDriver driver(split);
    driver.Write(std::string_view(input).substr(0, cut));
    driver.Write(std::string_view(input).substr(cut));
    ExpectSameScreen(whole, split, "cut at " + std::to_string(cut));
  }
  TextScreen bytewise;
  AnsiDriver driver(bytewise);
  // The view covers only the loop variable, which is overwritten on the next turn; whatever the
  // driver needs from an unfinished sequence it must hold itself.
  for (char ch : input) driver.Write(std::string_view(&ch, 1));
  ExpectSameScreen(whole, bytewise, "one byte a write");
}

// Text is drawn a run at a time and sequences a byte at a time; the same bytes in one write,
// a byte a write and in random pieces must leave the same screen, colour and saved cursor.
TEST(AnsiDriver, RunsOfTextDrawTheSameWholeAndByteByByte) {
  struct Feed {
    const char* name;
    std::string input;
  };
  std::string random;
  // The fixed seed makes a failure repeatable with the same standard library. The generator is
  // also used further down for the piece lengths, so changing how many numbers are drawn here
  // changes the pieces too.
  std::mt19937 generator(19891021);
  std::uniform_int_distribution<int> anyByte(0, 255);
  const std::string alphabet = "\x1B[;0123456789mHKsu\r\n\b\t AB\xB0\x01";
  std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
  for (int i = 0; i < 6000; ++i) {
    // One byte in three may have any value; the others come from the alphabet, so that sequences
    // are often begun and just as often broken by an unexpected byte.
    random += i % 3 == 0 ? static_cast<char>(anyByte(generator)) : alphabet[pick(generator)];
    // Happens twelve times in the 6000 turns. 170 letters are two full rows and ten more, so a run
    // has to wrap more than once wherever it starts.
    if (i % 500 == 0) random += std::string(170, static_cast<char>('a' + i % 26));
  }
  // In the first feed, 6 of the 90 letters fill columns 75-80 of row 23 and force a scroll, 80
  // fill the next row and force a second, and the last 4 stand before "tail". The second feed
  // starts below the window, where the same wrapping must not scroll.
  const Feed feeds[] = {
      {"a run across column 80 on the window's last row",
       "\x1B[23;75H\x1B[1;33;44m" + std::string(90, 'x') + "tail"},
      {"a run below the window stops at row 25", "\x1B[25;70H" + std::string(200, 'y') + "\x1B[s"},
      {"runs that end exactly at column 80", "\x1B[5;71H0123456789\x1B[5;71H\x1B[K9\x1B[u"},
      {"runs between colours and controls", "AB\x1B[31mCD\tEF\bG\x07H\x1B[7m\xC9\xCD\xBB\r\nI"},
      {"random bytes with long runs", random},
  };
  for (const Feed& feed : feeds) {
    TextScreen whole;
    whole.SetWindow(1, 23);
    AnsiDriver wholeDriver(whole);
    wholeDriver.Write(feed.input);
    wholeDriver.Write("\x1B[uZ");  // the saved cursor, drawn in the colour reached

    TextScreen bytewise;
    bytewise.SetWindow(1, 23);
    AnsiDriver byteDriver(bytewise);
    for (char ch : feed.input) byteDriver.Write(std::string_view(&ch, 1));
    byteDriver.Write("\x1B[uZ");
    ExpectSameScreen(whole, bytewise, std::string(feed.name) + ", a byte a write");
    EXPECT_EQ(wholeDriver.Attribute(), byteDriver.Attribute()) << feed.name;

    TextScreen pieces;
    pieces.SetWindow(1, 23);
    AnsiDriver pieceDriver(pieces);
    // Lengths up to 97 let a piece be longer than a row of 80, while short ones cut sequences in
    // the middle.
    std::uniform_int_distribution<std::size_t> length(1, 97);
    for (std::size_t at = 0; at < feed.input.size();) {
      const std::size_t n = length(generator);
      // substr shortens the last piece to what is left. It would throw if `at` were beyond the
      // end, but the loop condition is checked first.
      pieceDriver.Write(std::string_view(feed.input).substr(at, n));
      at += n;
    }
    pieceDriver.Write("\x1B[uZ");
    ExpectSameScreen(whole, pieces, std::string(feed.name) + ", random pieces");
  }
}

// A writer that knows its text holds only glyphs hands them over without the bytes being
// looked at again: ESC and the five controls are all that is not a glyph, wherever in the
// text they stand.
// CopyGlyphs copies a text whole and says what AllGlyphs says of it.
bool AllGlyphsAndCopy(std::string_view text) {
  const bool all = AnsiDriver::AllGlyphs(text);
  // One spare '#' stands on each side of the copy, so writing a byte before or past the text shows
  // up: a text of 19 bytes goes to positions 1-19 of 21. The copy must be complete even when the
  // answer is false, and an empty text must leave "##".
  std::string copy(text.size() + 2, '#');
  EXPECT_EQ(AnsiDriver::CopyGlyphs(text, copy.data() + 1), all) << text.size() << " bytes";
  EXPECT_EQ(copy, "#" + std::string(text) + "#");
  return all;
}

TEST(AnsiDriver, AllGlyphsFindsEveryByteThatIsNot) {
  EXPECT_TRUE(AllGlyphsAndCopy(""));
  EXPECT_TRUE(AllGlyphsAndCopy("plain text of more than eight bytes"));
  std::string everyGlyph;
  for (int b = 0; b < 256; ++b) {
    // Leaves out the six bytes the driver acts on, so the string holds the other 250, NUL among
    // them.
    if (b != 0x1B && b != '\r' && b != '\n' && b != '\b' && b != '\a' && b != '\t') {
      everyGlyph += static_cast<char>(b);
    }
  }
  EXPECT_TRUE(AllGlyphsAndCopy(everyGlyph)) << "bytes below 32 and above 127 are glyphs";
  for (const char other : {'\x1B', '\r', '\n', '\b', '\a', '\t'}) {
    // 19 bytes are two groups of eight and three over, so the odd byte is tried at every place in
    // a group and in the remainder, should the text be examined several bytes at a time.
    for (std::size_t at = 0; at < 19; ++at) {
      // The filler 0x01 is smaller than each of the six bytes sought and the 'g' used below is
      // larger than each, so a comparison that neighbouring bytes could upset is tried from both
      // sides.
      std::string text(19, '\x01');
      text[at] = other;
      EXPECT_FALSE(AllGlyphsAndCopy(text)) << "byte " << static_cast<int>(other) << " at " << at;
      // Cutting the text right after the odd byte makes it the last one, at every length from 1 to
      // 19; a scan that stops one byte early would miss it.
      EXPECT_FALSE(AllGlyphsAndCopy(std::string_view(text).substr(0, at + 1)))
          << "byte " << static_cast<int>(other) << " last of " << at + 1;
      std::string glyphsAround(19, 'g');
      glyphsAround[at] = other;
      EXPECT_FALSE(AllGlyphsAndCopy(glyphsAround))
          << "byte " << static_cast<int>(other) << " at " << at << " among letters";
    }
  }
}

// SelectGraphics is ESC[...m without the bytes: the same parameters, read as Write reads
// them, give the same pen.
TEST(AnsiDriver, SelectGraphicsDoesWhatTheSequenceDoes) {
  struct Case {
    std::string sequence;
    std::vector<int> params;
  };
  std::string seventeen = "\x1B[";
  std::vector<int> seventeenParams;
  // Sixteen parameters are kept. With the seventeenth dropped the default pen ends as 0x0F; had
  // the 31 been applied it would be 0x0C.
  for (int i = 0; i < 16; ++i) {
    seventeen += "1;";
    seventeenParams.push_back(1);
  }
  seventeen += "31m";  // the seventeenth is dropped
  seventeenParams.push_back(31);
  // The order of parameters counts: in 44;0;35 the zero wipes out the blue background set before
  // it, leaving 0x05. An empty list stands for a bare ESC[m, which resets.
  const Case cases[] = {
      {"\x1B[0;37;46m", {0, 37, 46}}, {"\x1B[1;33;44m", {1, 33, 44}},
      {"\x1B[5;31;40m", {5, 31, 40}}, {"\x1B[m", {}},
      {"\x1B[7;8m", {7, 8}},          {"\x1B[32;99999;1m", {32, 99999, 1}},
      {"\x1B[44;0;35m", {44, 0, 35}}, {seventeen, seventeenParams},
  };
  // The second pen already has bold, blink, reverse and two colours set, so a parameter that
  // should clear something and does not is noticed; the default pen would hide it.
  for (const std::string_view before : {"", "\x1B[1;5;7;33;42m"}) {
    for (const Case& c : cases) {
      TextScreen parsedScreen;
      AnsiDriver parsed(parsedScreen);
      parsed.Write(before);
      parsed.Write(c.sequence);
      TextScreen givenScreen;
      AnsiDriver given(givenScreen);
      given.Write(before);
      // SelectGraphics stands for a complete sequence, so the comparison makes sense only when no
      // earlier sequence is half read.
      ASSERT_TRUE(given.Idle());
      given.SelectGraphics(c.params);
      // substr(1) leaves the ESC out of the failure message, so a terminal showing the log does
      // not act on it.
      EXPECT_EQ(given.Attribute(), parsed.Attribute()) << c.sequence.substr(1);
      // The same parameters as an array of three (a colour sequence's).
      TextScreen arrayScreen;
      AnsiDriver givenArray(arrayScreen);
      givenArray.Write(before);
      if (c.params.size() == 3) {
        givenArray.SelectGraphics(std::array<int, 3>{c.params[0], c.params[1], c.params[2]});
        EXPECT_EQ(givenArray.Attribute(), parsed.Attribute()) << c.sequence.substr(1);
      }
      given.Write("\x1B[8mx");  // concealed shows what reverse did
      parsed.Write("\x1B[8mx");
      EXPECT_EQ(given.Attribute(), parsed.Attribute()) << c.sequence.substr(1);
      if (c.params.size() == 3) {
        givenArray.Write("\x1B[8mx");
        EXPECT_EQ(givenArray.Attribute(), parsed.Attribute()) << c.sequence.substr(1);
      }
    }
  }
}

// A colour of three parameters is taken the short way when it is what the door sends (0, 1 or
// 5, a foreground, a background): every such colour, and every near miss of one, from pens
// with and without bold, blink, reverse and concealed, does what its sequence does.
TEST(AnsiDriver, EveryColourOfThreeDoesWhatTheSequenceDoes) {
  const std::string_view befores[] = {"", "\x1B[1;5;7;33;42m", "\x1B[8;34m"};
  // 0, 1 and 5 are the values the short way takes; the rest must give the same result by the
  // general rules. The two lists below likewise mix values inside 30-37 and 40-47 with their
  // neighbours 29, 38, 39 and 48, and with each other's range. A zero in a later place still
  // resets: 1;0;42 loses the bold and gives 0x27.
  const int firsts[] = {0, 1, 5, 7, 8, 2, 22, -1};
  const int foregrounds[] = {30, 31, 34, 37, 29, 38, 40, 0, -1};
  const int backgrounds[] = {40, 42, 47, 39, 48, 37, 0, -1};
  for (const std::string_view before : befores) {
    for (const int first : firsts) {
      for (const int foreground : foregrounds) {
        for (const int background : backgrounds) {
          // A sequence has no way to write a minus sign, so -1 is spelled as 0 and a negative
          // parameter is required to act as a zero: {-1, 31, 40} must match ESC[0;31;40m.
          const std::string sequence = "\x1B[" + std::to_string(std::max(first, 0)) + ";" +
                                       std::to_string(std::max(foreground, 0)) + ";" +
                                       std::to_string(std::max(background, 0)) + "m";
          // The empty prefix is tested for because substr(1) on an empty view throws.
          SCOPED_TRACE(::testing::Message() << "before " << (before.empty() ? "" : before.substr(1))
                                            << " then " << sequence.substr(1));
          TextScreen parsedScreen;
          AnsiDriver parsed(parsedScreen);
          parsed.Write(before);
          parsed.Write(sequence);
          TextScreen givenScreen;
          AnsiDriver given(givenScreen);
          given.Write(before);
          given.SelectGraphics(std::array<int, 3>{first, foreground, background});
          ASSERT_EQ(given.Attribute(), parsed.Attribute());
          // Both are applied in turn to the same pair of drivers. Equal attributes do not prove
          // equal pens, since reverse and concealed also depend on state the attribute may not
          // show, so a difference hidden so far can surface here.
          for (const std::string_view after : {"\x1B[7m", "\x1B[8m"}) {  // reverse, concealed
            parsed.Write(after);
            given.Write(after);
            ASSERT_EQ(given.Attribute(), parsed.Attribute()) << "then " << after.substr(1);
          }
        }
      }
    }
  }
}

// NewLine is "\r\n" without the bytes: wherever the cursor is, in the window or below it, on
// its last row or at column 80, in whatever colour, the screen, the cursor and the pen end as
// Write leaves them.
TEST(AnsiDriver, NewLineDoesWhatCrLfDoes) {
  const std::string_view befores[] = {
      "",
      "\x1B[5;10fabc",
      "\x1B[1;5;33;44m\x1B[12;80f",
      "\x1B[7;42m\x1B[20;1fxyz",             // the window's last row: scrolls
      "\x1B[0;36;41m\x1B[20;71f0123456789",  // column 80 written: wrapped to column 1
      "\x1B[8;45m\x1B[24;30f",               // below the window: no scroll
      "\x1B[25;80f\x1B[1;37;40m",            // the screen's last cell
      "\x1B[3;3f\x1B[su\x1B[1;31m",          // a saved cursor
  };
  for (const std::string_view before : befores) {
    // Three in a row go on from wherever the first one ended, so a start on row 20 scrolls three
    // times and one just above it reaches the last row first.
    for (const int lines : {1, 3}) {
      SCOPED_TRACE(::testing::Message()
                   << "after \"" << before.substr(before.empty() ? 0 : 1) << "\" x" << lines);
      TextScreen parsedScreen;
      TextScreen givenScreen;
      for (TextScreen* screen : {&parsedScreen, &givenScreen}) {
        // Rows 1 and 21-25 are outside this window, so a scroll that takes in too much is caught
        // above as well as below.
        screen->SetWindow(2, 20);
        for (int row = 1; row <= TextScreen::kRows; ++row) {
          // Every row holds the same text, so the attribute is what tells the rows apart after a
          // scroll. Row times 9 differs on each row and still fits a byte: 25 * 9 = 225.
          screen->PutRun(row, 1, "what was there", static_cast<std::uint8_t>(row * 9));
        }
      }
      AnsiDriver parsed(parsedScreen);
      AnsiDriver given(givenScreen);
      parsed.Write(before);
      given.Write(before);
      ASSERT_TRUE(given.Idle());
      for (int i = 0; i < lines; ++i) {
        parsed.Write("\r\n");
        given.NewLine();
      }
      EXPECT_EQ(givenScreen.AllCells(), parsedScreen.AllCells());
      EXPECT_EQ(givenScreen.CursorRow(), parsedScreen.CursorRow());
      EXPECT_EQ(givenScreen.CursorCol(), parsedScreen.CursorCol());
      EXPECT_EQ(given.Attribute(), parsed.Attribute());
      // And both go on alike (the saved cursor, the pen).
      given.Write("\x1B[uQ\x1B[2mR");
      parsed.Write("\x1B[uQ\x1B[2mR");
      EXPECT_EQ(givenScreen.AllCells(), parsedScreen.AllCells());
    }
  }
}

TEST(AnsiDriverHostile, ParametersBeyondTheCapAreDropped) {
  TextScreen screen;
  AnsiDriver driver(screen);
  std::string many = "\x1B[";
  for (int i = 0; i < 1000; ++i) many += "1;";
  driver.Write(many + "31mX");  // the 31 is parameter 1001: dropped, the bold kept
  EXPECT_EQ(screen.At(1, 1).ch, 'X');
  EXPECT_EQ(screen.At(1, 1).attr, 0x0F);
  // The driver must take ordinary sequences again after the overlong one. The blanks around OK
  // show that no leftover parameter or digit was drawn.
  driver.Write("\x1B[0m\x1B[2;2HOK");
  EXPECT_EQ(screen.RowText(2).substr(0, 4), " OK ");
}

TEST(AnsiDriverHostile, HugeNumbersSaturate) {
  TextScreen screen;
  AnsiDriver driver(screen);
  // The count must stop at some large value while it is read; if it overflowed, the cursor could
  // move the wrong way or not at all.
  driver.Write("\x1B[" + std::string(10000, '9') + "B");
  EXPECT_EQ(screen.CursorRow(), 25);
  // A 1 followed by many zeros catches a number that wraps instead of saturating: a power of ten
  // this large is a multiple of 2^32, so a 32-bit count would end at 0, which reads as row 1 and
  // not 25.
  driver.Write("\x1B[1" + std::string(10000, '0') + ";5H");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorCol(), 5);
  driver.Write("\x1B[" + std::string(10000, '7') + "mZ");  // no such rendition: ignored
  EXPECT_EQ(screen.At(25, 5).attr, 0x07);
}

TEST(AnsiDriverHostile, UnterminatedSequenceGivesWayToTheNext) {
  TextScreen screen;
  AnsiDriver driver(screen);
  // The new ESC discards the row already read; if the 12 were kept, the next numbers would be
  // taken as later parameters and OK would land elsewhere.
  driver.Write("\x1B[12;");
  driver.Write("\x1B[3;3HOK");
  EXPECT_EQ(screen.RowText(3).substr(0, 5), "  OK ");
  // Here the ESC stands alone at the end of a write, and the ESC that follows must begin a
  // sequence of its own rather than cancel it.
  driver.Write("\x1B");
  driver.Write("\x1B[4;4HNEXT");
  EXPECT_EQ(screen.RowText(4).substr(3, 4), "NEXT");
}

TEST(AnsiDriverHostile, RandomBytesKeepTheStateInBoundsAndRecover) {
  TextScreen screen;
  screen.SetWindow(1, 23);
  AnsiDriver driver(screen);
  std::mt19937 random(20240611);
  // Mostly bytes that matter to the parser, so sequences of every kind get started.
  const std::string alphabet = "\x1B[;0123456789?HfABCDJKmsu\r\n\b\a\t Ax\xB0\x7F\x01";
  std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::uniform_int_distribution<int> length(1, 64);
  for (int write = 0; write < 5000; ++write) {
    std::string chunk;
    for (int i = length(random); i > 0; --i) {
      // Odd writes draw from the alphabet and even ones from all 256 values. The parser is never
      // reset between them, so a sequence opened in one chunk may be finished by the next.
      chunk += write % 2 ? alphabet[pick(random)] : static_cast<char>(anyByte(random));
    }
    driver.Write(chunk);
    // Checked after each write, not just at the end, since a later move or clear could bring a
    // stray cursor back into range.
    ASSERT_GE(screen.CursorRow(), 1);
    ASSERT_LE(screen.CursorRow(), 25);
    ASSERT_GE(screen.CursorCol(), 1);
    ASSERT_LE(screen.CursorCol(), 80);
  }
  // The window was set through the screen, and nothing in the stream may alter it.
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowBottom(), 23);
  // The random stream may stop inside a sequence, which the first ESC breaks off. The reset comes
  // before the clear so that the blanks take 0x07, and the blank at 10;9 shows that the clear
  // really ran.
  driver.Write("\x1B[0m\x1B[2J\x1B[10;10HNORMAL");
  EXPECT_EQ(screen.RowText(10).substr(9, 6), "NORMAL");
  EXPECT_EQ(screen.At(10, 9).ch, ' ');
  EXPECT_EQ(screen.At(10, 10).attr, 0x07);
}

}  // namespace
}  // namespace platform
