// The local-screen routines: attribute packing, the local backspace, block letters and the
// screen copy.
#include "screen/local_screen.h"

#include <gtest/gtest.h>

#include "platform/video/font8x8.h"

namespace screen {
namespace {

using platform::TextScreen;

TEST(PackAttr, PacksDoorColoursIntoTheAttributeByte) {
  struct Case {
    int fg, bg;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {20, 1, 0x94},  // blinking red on blue
      {7, 0, 0x07},
      {15, 0, 0x0F},
      {14, 1, 0x1E},
      {31, 7, 0xFF},
      {0, 9, 0x90},   // background AND 15: a background of 8 or more reaches the
                      // blink bit
      {32, 0, 0x00},  // bits above 16 of the foreground fall away
  };
  for (const Case& c : cases) EXPECT_EQ(PackAttr(c.fg, c.bg), c.attr) << c.fg << "," << c.bg;
}

TEST(UnpackAttr, UndoesPackAttrForEveryDoorColour) {
  int fg = -1, bg = -1;
  UnpackAttr(0x94, fg, bg);
  EXPECT_EQ(fg, 20);
  EXPECT_EQ(bg, 1);
  for (int f = 0; f < 32; ++f) {
    for (int b = 0; b < 8; ++b) {
      UnpackAttr(PackAttr(f, b), fg, bg);
      EXPECT_EQ(fg, f);
      EXPECT_EQ(bg, b);
    }
  }
}

TEST(LocalBackspace, StepsBackAndBlanksTheCell) {
  struct Case {
    int row, col, wantRow, wantCol;
  };
  const Case cases[] = {{5, 1, 4, 80}, {1, 1, 1, 1}, {3, 10, 3, 9}, {25, 80, 25, 79}};
  for (const Case& c : cases) {
    TextScreen screen;
    screen.Put(c.wantRow, c.wantCol, 'x', 0x1E);
    screen.SetCursor(c.row, c.col);
    int row = 0, col = 0;
    LocalBackspace(screen, row, col);
    EXPECT_EQ(row, c.wantRow);
    EXPECT_EQ(col, c.wantCol);
    EXPECT_EQ(screen.CursorRow(), c.wantRow);
    EXPECT_EQ(screen.CursorCol(), c.wantCol);
    EXPECT_EQ(screen.At(c.wantRow, c.wantCol), (platform::Cell{' ', 0x1E}));
  }
}

// A screen of dots, so that any cell BigText touches shows.
TextScreen Dotted() {
  TextScreen screen;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) screen.Put(row, col, '.', 0x07);
  }
  return screen;
}

bool Lit(char ch, int y, int x) {
  return platform::FontGlyph(static_cast<unsigned char>(ch))[y] & (0x80 >> x);
}

TEST(BigText, FillsExactlyTheLitPixels) {
  TextScreen screen = Dotted();
  BigText(screen, "ERROR!", {.fill = "#", .row = 8, .col = 20, .attr = 0xCF});
  int drawn = 0;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      int y = row - 8;
      int x = col - 20;
      bool lit = y >= 0 && y < 8 && x >= 0 && x < 48 && Lit("ERROR!"[x / 8], y, x % 8);
      platform::Cell want = lit ? platform::Cell{'#', 0xCF} : platform::Cell{'.', 0x07};
      ASSERT_EQ(screen.At(row, col), want) << row << "," << col;
      drawn += lit;
    }
  }
  EXPECT_GT(drawn, 6 * 10);
  // The letters read as they should: the top bar of the E and the foot of the !.
  EXPECT_EQ(screen.RowText(8).substr(19, 8), "######..");
  EXPECT_EQ(screen.RowText(14).substr(19 + 40, 8), "..##....");
}

TEST(BigText, EmptyFillDrawsFullBlocksAndEmptyTextNothing) {
  TextScreen screen = Dotted();
  BigText(screen, "I", {.fill = "", .row = 1, .col = 1, .attr = 0x0E});
  EXPECT_EQ(screen.At(1, 2), (platform::Cell{219, 0x0E}));
  TextScreen untouched = Dotted();
  TextScreen blank = Dotted();
  BigText(blank, "", {.fill = "#", .row = 1, .col = 1, .attr = 0x0E});
  EXPECT_TRUE(blank.AllCells() == untouched.AllCells());
}

TEST(BigText, LettersPastTheEdgeAreClippedNotWrapped) {
  TextScreen screen = Dotted();
  BigText(screen, "HH", {.fill = "#", .row = 20, .col = 75, .attr = 0x0F});
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(screen.RowText(row).substr(0, 70), std::string(70, '.')) << row;
  }
  EXPECT_EQ(screen.At(20, 75).ch, '#');  // the left stroke of the first H
}

TEST(CopyScreen, OneWordACellCharacterLowAttributeHigh) {
  TextScreen screen;
  screen.Put(1, 1, 'A', 0x1E);
  screen.Put(1, 2, 'b', 0x07);
  screen.Put(2, 1, 'B', 0x70);
  screen.Put(25, 80, 'Z', 0x8F);
  ScreenImage image{};
  CopyScreen(screen, image);
  EXPECT_EQ(image[0], 0x1E41);
  EXPECT_EQ(image[1], 0x0762);
  EXPECT_EQ(image[80], 0x7042);
  EXPECT_EQ(image[1999], 0x8F5A);
  EXPECT_EQ(image[500], 0x0720);  // a blank cell
  ScreenImage saved{};
  SaveScreen(screen, saved);
  EXPECT_EQ(saved, image);
}

}  // namespace
}  // namespace screen
