// The status line and help line as cells: every column, colour and number picture.
#include "screen/status_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/screen_test_call.h"

namespace screen {
namespace {

// Joins the 80 cells of a row into one string, so column c stands at index c - 1 and blanks at the
// end are kept. An expected literal must therefore spell out the whole row, 80 characters.
std::string Text(const StatusRows& rows, int row) {
  std::string text;
  for (int col = 1; col <= 80; ++col) text += static_cast<char>(rows.At(row, col).ch);
  return text;
}

// One character a cell: '.' the bar, 'n' the node number, 'b' the blinking flag.
std::string Colours(const StatusRows& rows, int row) {
  // The mask has one character for each column, so it can be laid under the string from Text. An
  // attribute other than the three bar colours becomes '?', which the masks expected below never
  // contain, so a stray colour fails the comparison at its own column.
  std::string mask;
  for (int col = 1; col <= 80; ++col) {
    switch (rows.At(row, col).attr) {
      case kStatusBar:
        mask += '.';
        break;
      case kStatusNode:
        mask += 'n';
        break;
      case kStatusFlag:
        mask += 'b';
        break;
      default:
        mask += '?';
    }
  }
  return mask;
}

// Both ends are 1-based and included: columns 71 to 73 become substr(70, 3).
std::string Columns(const std::string& row, int from, int to) {
  return row.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

// The values the tests start from. The name is short enough to leave the title centred: node,
// speed and name fill columns 1 to 21, and the 15-character title starts at (79 - 15) / 2 = 32.
StatusLineValues Sample() {
  StatusLineValues v;
  v.nodeNumber = 3;
  v.baudRate = "14400";
  v.errorCorrected = true;
  v.userName = "Mary Jones";
  v.title = "Noosecraft v1.2";
  v.minutesOn = 42;
  v.showSysopFlag = true;
  v.sysopFlag = "N";
  v.logonTime = "13:23";
  v.ansi = true;
  v.lastCallDate = "11-30-93";
  v.dropFileType = 1;
  v.securityLevel = 100;
  v.timesOn = 77;
  v.uploads = 3;
  v.downloads = 41;
  v.minutesLeft = 18;
  v.clock = "14:05";
  return v;
}

TEST(StatusLineRows, EveryColumnAndColourOfAPcboardCall) {
  const StatusRows rows = StatusLineRows(Sample());
  // Minutes on 42 is padded to three characters, so it fills columns 71 to 73 and touches the flag
  // in 74, which touches the time in 75 to 79. Column 80 stays a blank of the bar.
  EXPECT_EQ(Text(rows, 24),
            "3 (14400E) Mary Jones          Noosecraft v1.2                         42N13:23 ");
  EXPECT_EQ(Colours(rows, 24),
            "nn.......................................................................b......");
  EXPECT_EQ(Text(rows, 25),
            "G (11-30-93)  Sec(1)=100  Times On=77  Up:Dn=3:41          HOME=Help   18 14:05 ");
  EXPECT_EQ(Colours(rows, 25), std::string(80, '.'));
}

TEST(StatusLineRows, EdgeCases) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything; each one sets
    // its values itself.
    void (*change)(StatusLineValues&);
    // The columns compared, both included. The expected text must be exactly to - from + 1
    // characters long, or the case fails whatever the row shows.
    int row, from, to;
    std::string shown;
  };
  // With the sample's 15-character title, speed and name may reach column 69 - 15 - 2 = 52. The
  // name starts in column 12, so 41 characters end exactly there, the position is then 53, and the
  // title goes to 55 and ends in 69. Longer names give the same columns. The title leaves its
  // centred place only when the position is past 32: 20 characters leave it at 32 with no gap, 21
  // leave it at 33 and the title moves to 35.
  const Case cases[] = {
      {"node 7 is followed by a blank", [](StatusLineValues& v) { v.nodeNumber = 7; }, 24, 1, 3,
       "7 ("},
      {"node 12 takes both columns", [](StatusLineValues& v) { v.nodeNumber = 12; }, 24, 1, 3,
       "12("},
      {"a long name pushes the title two columns past the cursor",
       [](StatusLineValues& v) { v.userName = "Bartholomew Q. Longname-Jones"; }, 24, 38, 58,
       "nes  Noosecraft v1.2 "},
      {"a name ending in column 31 leaves the title at column 32",
       [](StatusLineValues& v) { v.userName = std::string(20, 'x'); }, 24, 29, 47,
       "xxxNoosecraft v1.2 "},
      {"a name ending in column 32 moves the title to column 35",
       [](StatusLineValues& v) { v.userName = std::string(21, 'x'); }, 24, 30, 50,
       "xxx  Noosecraft v1.2 "},
      {"a local call shows no E",
       [](StatusLineValues& v) {
         // Both values have to change: the E is drawn whenever errorCorrected is set, whatever the
         // speed text says.
         v.baudRate = "LOCAL";
         v.errorCorrected = false;
       },
       24, 1, 10, "3 (LOCAL) "},
      {"minutes on 5 in columns 71 to 73", [](StatusLineValues& v) { v.minutesOn = 5; }, 24, 69, 73,
       "    5"},
      {"minutes on 1234 in columns 70 to 73", [](StatusLineValues& v) { v.minutesOn = 1234; }, 24,
       69, 73, " 1234"},
      {"minutes left 5", [](StatusLineValues& v) { v.minutesLeft = 5; }, 25, 69, 74, "    5 "},
      {"minutes left 1234", [](StatusLineValues& v) { v.minutesLeft = 1234; }, 25, 69, 74,
       " 1234 "},
      {"minutes left 32767 still end in column 73",
       [](StatusLineValues& v) { v.minutesLeft = 32767; }, 25, 68, 74, "p32767 "},
      {"times on 7 with a blank before and after", [](StatusLineValues& v) { v.timesOn = 7; }, 25,
       27, 47, "Times On= 7   Up:Dn=3"},
      {"times on 1234 with a comma", [](StatusLineValues& v) { v.timesOn = 1234; }, 25, 27, 46,
       "Times On=1,234  Up:D"},
      {"five-digit times on with a comma and no blank",
       [](StatusLineValues& v) { v.timesOn = 12345; }, 25, 27, 46, "Times On=12,345  Up:"},
      {"times on 10", [](StatusLineValues& v) { v.timesOn = 10; }, 25, 27, 40, "Times On=10  U"},
      {"a plain caller is A", [](StatusLineValues& v) { v.ansi = false; }, 25, 1, 3, "A ("},
      {"the flag is left out of other calls", [](StatusLineValues& v) { v.showSysopFlag = false; },
       24, 72, 80, "42 13:23 "},
      {"a name of 41 characters still fits before the title",
       [](StatusLineValues& v) { v.userName = std::string(41, 'y'); }, 24, 50, 80,
       "yyy  Noosecraft v1.2  42N13:23 "},
      {"a longer name is cut where the title still fits",
       [](StatusLineValues& v) { v.userName = std::string(42, 'y'); }, 24, 50, 80,
       "yyy  Noosecraft v1.2  42N13:23 "},
      {"a very long name leaves the flag and the logon time alone",
       [](StatusLineValues& v) { v.userName = std::string(60, 'z'); }, 24, 50, 80,
       "zzz  Noosecraft v1.2  42N13:23 "},
      {"a very long name in a call without the flag",
       [](StatusLineValues& v) {
         v.userName = std::string(60, 'z');
         // The cut of the name doesn't depend on the flag. Only column 74 differs from the case
         // above, keeping the blank the bar was filled with.
         v.showSysopFlag = false;
       },
       24, 50, 80, "zzz  Noosecraft v1.2  42 13:23 "},
      {"a very long speed is cut as well",
       [](StatusLineValues& v) { v.baudRate = std::string(80, '9'); }, 24, 50, 80,
       "999  Noosecraft v1.2  42N13:23 "},
      {"a long name is cut at column 80, never wrapped",
       [](StatusLineValues& v) { v.userName = std::string(90, 'z'); }, 25, 1, 3, "G ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh sample for each case, so that one case's change doesn't carry over into the next.
    StatusLineValues v = Sample();
    c.change(v);
    EXPECT_EQ(Columns(Text(StatusLineRows(v), c.row), c.from, c.to), c.shown);
  }
}

TEST(StatusLineRows, TheSysopFlagBlinks) {
  StatusLineValues v = Sample();
  v.sysopFlag = "X";
  const StatusRows rows = StatusLineRows(v);
  // The inner parentheses keep the comma between the braces from splitting the macro's arguments.
  EXPECT_EQ(rows.At(24, 74), (platform::Cell{'X', kStatusFlag}));
  v.showSysopFlag = false;
  // sysopFlag is still "X" here: showSysopFlag alone decides whether column 74 is drawn.
  EXPECT_EQ(StatusLineRows(v).At(24, 74), (platform::Cell{' ', kStatusBar}));
}

TEST(HelpLineRows, BothVariantsAndTheThreeSwitches) {
  HelpLineValues v;
  v.nodeNumber = 7;
  v.pcboard = false;
  v.printerOn = true;
  v.pageBell = false;
  v.callerAlarm = true;
  StatusRows rows = HelpLineRows(v);
  EXPECT_EQ(Text(rows, 24),
            "7  \x18 = Add Time     \x19 = Subtract Time     \x1A = Add Level     \x1B = Subtract "
            "Level  ");
  // The blank that pads a one-digit node is written in the node's colour, so both columns are
  // marked even for node 7.
  EXPECT_EQ(Colours(rows, 24), "nn" + std::string(78, '.'));
  EXPECT_EQ(Text(rows, 25),
            "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  F10=Chat ");
  EXPECT_EQ(Colours(rows, 25), std::string(80, '.'));

  // Each switch is now the opposite of the first half, so each letter is seen as both Y and N. The
  // two-digit node takes the padding blank's place, and the key list still starts in column 3.
  v.nodeNumber = 12;
  v.pcboard = true;
  v.printerOn = false;
  v.pageBell = true;
  v.callerAlarm = false;
  rows = HelpLineRows(v);
  EXPECT_EQ(Text(rows, 24),
            "12ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1A = Level+   \x1B = "
            "Level- ");
  // Each slice takes the brackets along with the letter, which shows that columns 12, 24 and 47
  // fall inside them.
  EXPECT_EQ(Columns(Text(rows, 25), 11, 13) + Columns(Text(rows, 25), 23, 25) +
                Columns(Text(rows, 25), 46, 48),
            "[N][Y][N]");
}

// The kept rows are the rows of the values asked for: built again when any one value differs
// from the last, the ones built before when the values come back.
TEST(KeptStatusRows, BuiltAgainWhenAValueChanges) {
  struct Change {
    const char* name;
    void (*apply)(StatusLineValues&);
  };
  // Each entry changes a single member, so a rebuild can only come from that member's part in the
  // comparison. The defaulted operator== takes in each member of StatusLineValues, also one added
  // later.
  const Change changes[] = {
      {"the clock", [](StatusLineValues& v) { v.clock = "14:06"; }},
      {"minutes left", [](StatusLineValues& v) { v.minutesLeft = 17; }},
      {"minutes on", [](StatusLineValues& v) { v.minutesOn = 43; }},
      {"the name", [](StatusLineValues& v) { v.userName = "Mary Jonas"; }},
      {"the speed", [](StatusLineValues& v) { v.baudRate = "LOCAL"; }},
      {"error correction", [](StatusLineValues& v) { v.errorCorrected = false; }},
      {"the sysop flag", [](StatusLineValues& v) { v.sysopFlag = "X"; }},
      {"the flag's showing", [](StatusLineValues& v) { v.showSysopFlag = false; }},
      {"graphics", [](StatusLineValues& v) { v.ansi = false; }},
      {"the node", [](StatusLineValues& v) { v.nodeNumber = 4; }},
      {"the level", [](StatusLineValues& v) { v.securityLevel = 101; }},
      {"downloads", [](StatusLineValues& v) { v.downloads = 42; }},
  };
  // One object serves the whole loop. RowsOf returns a reference to the rows it holds, which the
  // next rebuild overwrites, so each result is compared at once instead of being held.
  KeptStatusRows kept;
  const StatusLineValues sample = Sample();
  const StatusRows sampleRows = StatusLineRows(sample);
  EXPECT_EQ(kept.RowsOf(sample).cells, sampleRows.cells);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    StatusLineValues changed = sample;
    change.apply(changed);
    const StatusRows changedRows = StatusLineRows(changed);
    // If the change didn't alter the rows, stale rows would pass the checks below, so the test
    // stops here.
    ASSERT_NE(changedRows.cells, sampleRows.cells) << "a change the rows show";
    EXPECT_EQ(kept.RowsOf(changed).cells, changedRows.cells);
    EXPECT_EQ(kept.RowsOf(changed).cells, changedRows.cells) << "asked again";
    // Only the last values are kept, so going back builds the sample's rows again. It also leaves
    // the sample as the kept values for the next change.
    EXPECT_EQ(kept.RowsOf(sample).cells, sampleRows.cells) << "back to the sample";
  }
}

using DrawStatusRowsTest = testing::RemoteCall;

TEST_F(DrawStatusRowsTest, WritesRows24And25OfTheLocalScreenOnly) {
  for (int row = 1; row <= 23; ++row) {
    // Rows 1 to 23 get the letters b to x, a different one each, so a scroll or a write to the
    // wrong row would show in the comparison.
    const auto letter = static_cast<std::uint8_t>('a' + row % 26);
    for (int col = 1; col <= 80; ++col) local().Put(row, col, letter, 0x1E);
  }
  // A copy, taken before drawing; a reference could show the screen as it is afterwards.
  const platform::TextScreen::Cells before = local().AllCells();
  display.cursorRow = 9;
  display.cursorCol = 17;
  // Hidden beforehand, so the visible cursor checked at the end must come from DrawStatusRows.
  local().ShowCursor(false);
  DrawStatusRows(display, StatusLineRows(Sample()));

  const platform::TextScreen::Cells& after = local().AllCells();
  // The first 23 * 80 = 1840 cells are rows 1 to 23; the cells from there on are rows 24 and 25.
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 23 * 80, after.begin()));
  EXPECT_TRUE(
      std::equal(after.begin() + 23 * 80, after.end(), StatusLineRows(Sample()).cells.begin()))
      << "rows 24 and 25 are the rows' cells, every one";
  EXPECT_EQ(Row(25, 60, 68), "HOME=Help");
  EXPECT_EQ(local().WindowTop(), 1);
  EXPECT_EQ(local().WindowBottom(), 23);
  // The cursor ends at the output position set in display above, not where the status rows were
  // written.
  EXPECT_EQ(local().CursorRow(), 9);
  EXPECT_EQ(local().CursorCol(), 17);
  EXPECT_TRUE(local().CursorVisible());
  EXPECT_EQ(local().Attribute(), 0x0F);
  EXPECT_EQ(line.Received(), "") << "nothing for the caller";
}

}  // namespace
}  // namespace screen
