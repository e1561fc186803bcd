// Boxes and line clearing, checked on the local screen and in the caller's bytes.
#include "screen/boxes.h"

#include <gtest/gtest.h>

#include "platform/testing/golden_screen.h"
#include "screen/screen_test_call.h"
#include "screen/show_text.h"

namespace screen {
namespace {

using Boxes = testing::RemoteCall;

Box Frame(int top, int left, int bottom, int right, int style, std::string title = {}) {
  Box box;
  box.top = top;
  box.left = left;
  box.bottom = bottom;
  box.right = right;
  box.style = style;
  box.frameForeground = 15;
  box.frameBackground = 1;
  box.title = std::move(title);
  box.titleForeground = 14;
  box.titleBackground = 1;
  return box;
}

TEST_F(Boxes, TitleSetIntoTheTopEdge) {
  DrawBox(display, Frame(5, 10, 10, 40, 2, "Scores"));
  const std::string top = std::string("\xC9") + std::string(9, '\xCD') + "\xB5 Scores \xC6" +
                          std::string(10, '\xCD') + "\xBB";
  ASSERT_EQ(top.size(), 31u);
  EXPECT_EQ(Row(5, 10, 40), top);
  EXPECT_EQ(local().At(5, 21).attr, 0x1E) << "the title in its own colours";
  EXPECT_EQ(local().At(5, 10).attr, 0x1F);
  EXPECT_EQ(Row(10, 10, 40), std::string("\xC8") + std::string(29, '\xCD') + "\xBC");
  EXPECT_EQ(local().At(7, 10).ch, 0xBA);
  EXPECT_EQ(local().At(7, 40).ch, 0xBA);
}

TEST_F(Boxes, TitleThatJustFitsAndOneThatDoesNot) {
  // Inner width 29: a title of 25 characters fits with no rule either side.
  const std::string fits(25, 'T');
  DrawBox(display, Frame(2, 10, 4, 40, 1, fits));
  EXPECT_EQ(Row(2, 10, 40), "\xDA\xB4 " + fits + " \xC3\xBF");
  DrawBox(display, Frame(6, 10, 8, 40, 1, fits + "T"));
  EXPECT_EQ(Row(6, 10, 40), std::string("\xDA") + std::string(29, '\xC4') + "\xBF");
}

TEST_F(Boxes, AnUnknownStyleDrawsBlanksAndAnUnfilledBoxLeavesTheInside) {
  ShowText(display, "keep", [] {
    TextStyle s;
    s.row = 3;
    s.column = 12;
    return s;
  }());
  DrawBox(display, Frame(2, 10, 5, 20, 7));
  EXPECT_EQ(Row(2, 10, 20), std::string(11, ' '));
  EXPECT_EQ(local().At(2, 10).attr, 0x1F);
  EXPECT_EQ(Row(3, 12, 15), "keep");
}

TEST_F(Boxes, FilledBoxLeavesTheFillColour) {
  Box box = Frame(2, 2, 22, 53, 1);
  box.fillForeground = 15;
  box.fillBackground = 4;
  DrawBox(display, box);
  EXPECT_EQ(local().At(10, 20).attr, 0x4F);
  EXPECT_EQ(local().Attribute(), 0x4F);
}

TEST_F(Boxes, ShadowDarkensWhatIsUnderItAndStopsAtColumn80) {
  // Light cyan on blue becomes cyan on black; light grey becomes dark grey.
  for (int row = 1; row <= 12; ++row) {
    for (int col = 1; col <= 80; ++col) local().Put(row, col, 'x', col >= 60 ? 0x1B : 0x07);
  }
  Box box = Frame(3, 40, 8, 79, 1);
  box.shadow = true;
  DrawBox(display, box);
  EXPECT_EQ(local().At(4, 80).ch, 'x');
  EXPECT_EQ(local().At(4, 80).attr, 0x03);
  // One piece a row, all in the colour taken from its last cell (light cyan here).
  EXPECT_EQ(local().At(9, 42).attr, 0x03);
  EXPECT_EQ(local().At(9, 70).attr, 0x03);
  EXPECT_EQ(local().At(4, 80).attr, 0x03);
  EXPECT_EQ(local().At(9, 42).ch, 'x');
  EXPECT_EQ(local().At(3, 80).attr, 0x1B) << "the row of the top edge casts no shadow";
  EXPECT_EQ(local().At(9, 41).attr, 0x07) << "the bottom shadow starts two columns in";
}

TEST_F(Boxes, ShadowOfGreyIsDarkGrey) {
  for (int row = 1; row <= 12; ++row) {
    for (int col = 1; col <= 80; ++col) local().Put(row, col, 'x', 0x07);
  }
  Box box = Frame(3, 10, 8, 30, 1);
  box.shadow = true;
  DrawBox(display, box);
  EXPECT_EQ(local().At(5, 31).attr, 0x08);
  EXPECT_EQ(local().At(9, 12).attr, 0x08);
  EXPECT_EQ(local().At(9, 32).attr, 0x08);
  EXPECT_EQ(local().At(9, 33).attr, 0x07);
}

TEST_F(Boxes, ClearSpanRules) {
  line.Received();
  ClearSpan(display, 5, 70, 11, 4);
  EXPECT_EQ(line.Received(), "") << "70 + 11 passes column 80";
  local().Put(5, 79, 'z', 0x07);
  local().Put(5, 80, 'z', 0x07);
  ClearSpan(display, 5, 70, 10, 4);
  // An empty ShowText moves the caller's cursor: position, colour, reset.
  const std::string moveThere = "\x1B[5;70f\x1B[1;37;40m\x1B[0m";
  EXPECT_EQ(line.Received(), moveThere + "\x1B[1;37;41m" + std::string(10, ' ') + moveThere);
  EXPECT_EQ(local().At(5, 79).ch, ' ');
  EXPECT_EQ(local().At(5, 79).attr, 0x4F);
  EXPECT_EQ(local().At(5, 80).ch, 'z');
  ClearToEol(display, 24, 1, 0);
  ClearToEol(display, 5, 0, 0);
  ClearSpan(display, 0, 1, 5, 0);
  EXPECT_EQ(line.Received(), "");
}

TEST_F(Boxes, ClearOnTheLastRowDoesNotScrollTheLocalWindow) {
  ShowText(display, "top line", [] {
    TextStyle s;
    s.row = 1;
    s.column = 1;
    return s;
  }());
  ClearToEol(display, 23, 1, 0);
  ClearSpan(display, 23, 1, 40, 0);
  EXPECT_EQ(Row(1, 1, 8), "top line");
}

TEST_F(Boxes, ClearToEolSendsTheSequenceEvenWithoutAnsi) {
  ansiFlag = 0;
  ClearToEol(display, 7, 3, 1);
  EXPECT_EQ(line.Received(), "\x1B[1;37;44m\x1B[0K");
}

// A saved screen of coloured runs, a blinking cell, characters that are colour codes
// elsewhere, and full rows down to the window's last cell.
ScreenSave PaintedSave() {
  ScreenSave save;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      std::uint8_t ch = static_cast<std::uint8_t>('A' + (row + col) % 26);
      std::uint8_t attr = 0x07;
      if (col >= 10 && col < 30) attr = 0x1E;  // yellow on blue
      if (col >= 30 && col < 32) attr = 0x4F;  // white on red
      if (row == 5 && col == 40) attr = 0x8C;  // blinking light red
      if (row == 7 && col < 8) ch = static_cast<std::uint8_t>("@^|{}~`"[col - 1]);
      if (row == 9) ch = ' ';
      save[static_cast<std::size_t>((row - 1) * 80 + (col - 1))] =
          static_cast<std::uint16_t>(ch | attr << 8);
    }
  }
  return save;
}

TEST_F(Boxes, RepaintGivesBothScreensTheSavedWindowBack) {
  int drawn = 0;
  display.drawStatusLine = [&] { ++drawn; };
  const ScreenSave save = PaintedSave();
  RepaintScreen(display, save);
  EXPECT_EQ(drawn, 1) << "cleared like every screen";

  platform::testing::CallerTerminal caller;
  const std::string sent = line.Received();
  caller.Feed(sent);
  const platform::TextScreen* screens[] = {&caller.Screen(), &local()};
  for (const platform::TextScreen* screen : screens) {
    for (int row = 1; row <= 23; ++row) {
      for (int col = 1; col <= 80; ++col) {
        SCOPED_TRACE(::testing::Message() << "row " << row << " column " << col);
        const std::uint16_t cell = save[static_cast<std::size_t>((row - 1) * 80 + (col - 1))];
        ASSERT_EQ(screen->At(row, col).ch, cell & 0xFF);
        ASSERT_EQ(screen->At(row, col).attr, cell >> 8);
      }
    }
  }
  // One text a run of equal colours: five runs on each row, and two more around the blinking
  // cell of row 5; rows 24 and 25 are not part of the window.
  std::size_t positions = 0;
  for (std::size_t at = sent.find('f'); at != std::string::npos; at = sent.find('f', at + 1)) {
    if (at > 0 && sent[at - 1] >= '0' && sent[at - 1] <= '9') ++positions;
  }
  EXPECT_EQ(positions, 23u * 4 + 2);
  EXPECT_EQ(local().AllCells()[24 * 80].ch, ' ') << "row 25 untouched";
}

TEST_F(Boxes, RepaintForAPlainCallerSendsTheCharactersWithoutSequences) {
  ansiFlag = 0;
  colourFlag = 0;
  RepaintScreen(display, PaintedSave());
  const std::string sent = line.Received();
  EXPECT_EQ(sent.find('\x1B'), std::string::npos);
  EXPECT_EQ(sent.substr(0, 1), "\f");
  // The caller's bytes: a form feed, then each row's 80 characters and a line end.
  EXPECT_EQ(sent.size(), 1 + 23 * 80 + 22 * 2u);
}

}  // namespace
}  // namespace screen
