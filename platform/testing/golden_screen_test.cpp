// The golden screen text cell by cell, the caller's terminal and its form feed, and the golden
// file comparison: a missing file, the rewrite, and the report of a changed cell.
#include "platform/testing/golden_screen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/scratch_directory.h"

namespace platform::testing {
namespace {

// Checks the golden format against screens built cell by cell with Put or drawn by feeding bytes
// to a CallerTerminal. GoldenScreenText's result is cut into lines and set against rows that Row
// spells out. The file comparison runs in a fixture that first unsets NOOSE_UPDATE_GOLDEN, because
// with it set a comparison would rewrite the file and match. That test's steps must keep their
// order, as the later ones read the file the rewrite left.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Pads by bytes, not by cells, so it suits only rows of one-byte characters: Row(2, "", ' ') is
// "02|", 80 blanks and "|".
std::string Row(int row, std::string cells, char fill) {
  if (cells.size() < 80) cells.resize(80, fill);
  return (row < 10 ? "0" : "") + std::to_string(row) + "|" + cells + "|";
}

TEST(GoldenScreen, TextColoursAndCursorOfEveryCell) {
  TextScreen screen;
  screen.Put(1, 1, 0xC9, 0x1E);   // double frame corner, yellow on blue
  screen.Put(1, 2, 0x00, 0xCF);   // NUL, white on red blinking
  screen.Put(1, 3, 0x0C, 0x07);   // form feed's glyph
  screen.Put(1, 4, 0xFF, 0x70);   // CP437's non-breaking blank
  screen.Put(25, 80, 'x', 0x0A);  // the last cell
  screen.SetCursor(3, 4);
  screen.ShowCursor(false);

  const std::vector<std::string> lines = Lines(GoldenScreenText(screen));
  // 79 lines: screen row r stands at index r in the text, 26 + r in the foreground and 52 + r in
  // the background, with the cursor line at 78.
  ASSERT_EQ(lines.size(), 1u + 25 + 1 + 25 + 1 + 25 + 1);
  EXPECT_EQ(lines[0], "text");
  // ╔, ␀, ♀ and U+00A0 are 3, 3, 3 and 2 bytes of UTF-8 for one cell each.
  EXPECT_EQ(lines[1], "01|\u2554\u2400\u2640\u00A0" + std::string(76, ' ') + "|");
  EXPECT_EQ(lines[2], Row(2, "", ' '));
  EXPECT_EQ(lines[25], Row(25, std::string(79, ' ') + "x", ' '));
  EXPECT_EQ(lines[26], "foreground");
  // The low digits of 0x1E, 0xCF, 0x07 and 0x70; their high digits make the "1C07" below, where C
  // is red 4 plus 8 for blink.
  EXPECT_EQ(lines[27], Row(1, "EF70", '7'));
  EXPECT_EQ(lines[51], Row(25, std::string(79, '7') + "A", '7'));
  EXPECT_EQ(lines[52], "background");
  EXPECT_EQ(lines[53], Row(1, "1C07", '0'));
  EXPECT_EQ(lines[78], "cursor 3,4 hidden");

  // NamedScreen holds a reference, and brace initialization keeps the temporary caller screen
  // alive as long as the array.
  const NamedScreen screens[] = {{"local", screen}, {"caller", TextScreen{}}};
  const std::string file = GoldenFileText(screens);
  EXPECT_NE(file.find("== local ==\ntext\n01|\u2554"), std::string::npos);
  EXPECT_NE(file.find("== caller ==\ntext\n01|" + std::string(80, ' ')), std::string::npos);
  EXPECT_TRUE(file.ends_with("\ncursor 1,1 shown\n"));
}

TEST(GoldenScreen, CallerTerminalClearsOnFormFeedInTheCurrentColour) {
  // Bold and 31 give foreground 4 + 8 = C, and 44 gives PC blue 1, hence 0x1C; the reset before E
  // brings back 0x07.
  const std::string bytes = "AB\x1B[1;31;44mC\fD\r\n\x1B[0mE";
  CallerTerminal whole;
  whole.Feed(bytes);
  const TextScreen& screen = whole.Screen();
  EXPECT_EQ(screen.At(1, 1), (Cell{'D', 0x1C}));
  EXPECT_EQ(screen.At(1, 2), (Cell{' ', 0x1C})) << "cleared in bright red on blue";
  EXPECT_EQ(screen.At(25, 80), (Cell{' ', 0x1C}));
  EXPECT_EQ(screen.At(2, 1), (Cell{'E', 0x07}));
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorCol(), 2);

  CallerTerminal byByte;
  for (char b : bytes) byByte.Feed(std::string(1, b));
  EXPECT_EQ(byByte.Screen().AllCells(), screen.AllCells()) << "sequences cut between feeds";
}

class GoldenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied before the unset, which may invalidate the pointer getenv returned.
    if (const char* value = ::getenv("NOOSE_UPDATE_GOLDEN")) saved_ = value;
    ::unsetenv("NOOSE_UPDATE_GOLDEN");
  }
  void TearDown() override {
    if (saved_) ::setenv("NOOSE_UPDATE_GOLDEN", saved_->c_str(), 1);
  }
  ScratchDirectory dir;

 private:
  // Empty when the variable was not set, so that TearDown does not create it.
  std::optional<std::string> saved_;
};

TEST_F(GoldenFileTest, MissingRewrittenMatchedAndChanged) {
  // Nothing has made the "golden" directory yet, so the rewrite has to create it too.
  const std::filesystem::path file = dir.Path() / "golden" / "screen.txt";
  TextScreen screen;
  screen.Put(5, 3, 'A', 0x4F);
  // Refers to `screen` rather than copying it, so the later Put shows in the next comparison.
  const NamedScreen screens[] = {{"local", screen}};

  GoldenResult missing = CompareGoldenScreens(file, screens);
  EXPECT_FALSE(missing.matched);
  EXPECT_NE(missing.report.find("NOOSE_UPDATE_GOLDEN=1"), std::string::npos) << missing.report;

  ::setenv("NOOSE_UPDATE_GOLDEN", "1", 1);
  EXPECT_TRUE(CompareGoldenScreens(file, screens).matched);
  ::unsetenv("NOOSE_UPDATE_GOLDEN");
  std::ifstream written(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << written.rdbuf();
  EXPECT_EQ(bytes.str(), GoldenFileText(screens));
  EXPECT_TRUE(CompareGoldenScreens(file, screens).matched);

  // 0x4F to 0x4E changes only the foreground digit, F to E; the background stays 4, so its row
  // must not be reported.
  screen.Put(5, 3, 0xCD, 0x4E);  // ═ in yellow instead of a white A
  const GoldenResult changed = CompareGoldenScreens(file, screens);
  EXPECT_FALSE(changed.matched);
  const std::string& report = changed.report;
  EXPECT_NE(report.find("== local == text row 05"), std::string::npos) << report;
  EXPECT_NE(report.find("== local == foreground row 05"), std::string::npos) << report;
  EXPECT_EQ(report.find("background"), std::string::npos) << "unchanged rows stay out: " << report;
  // The marker stands under the changed cell: the row's prefix "05|" and two cells before it.
  EXPECT_NE(report.find("\n          " + std::string(5, ' ') + "^" + std::string(78, ' ') + "\n"),
            std::string::npos)
      << report;
}

}  // namespace
}  // namespace platform::testing
