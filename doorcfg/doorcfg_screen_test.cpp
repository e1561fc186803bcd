// The geometry of doorcfg's two pop-ups, their boxes and shadows drawn over a screen full of
// different cells, and that screen given back exactly once a pop-up closes.
#include "doorcfg/doorcfg_screen.h"

#include <gtest/gtest.h>

#include <set>

namespace doorcfg {
namespace {

// The expected numbers are worked out by hand, so a changed formula shows up here even if the
// drawing still agrees with it.
TEST(PopUpLayout, MessageAndQuestionBoxes) {
  const MessageLayout message = PopMessageLayout(kPleaseEnterAValue.size());
  EXPECT_EQ(message.box, (Rect{8, 12, 14, 43})) << "W = 25, L = 12";
  EXPECT_EQ(message.messageRow, 10);
  EXPECT_EQ(message.pressRow, 11);
  EXPECT_EQ(message.textCol, 14);
  // Here the message sets the width: 40 / 2 is 20, and 20 + 40 + 6 is 66.
  EXPECT_EQ(PopMessageLayout(40).box, (Rect{8, 20, 14, 66})) << "a message longer than 25";

  const QuestionLayout question = AskYesNoLayout(kIsThisCorrect.size());
  EXPECT_EQ(question.saved, (Rect{8, 9, 14, 34})) << "W = 19, L = 9";
  EXPECT_EQ(question.box, (Rect{9, 9, 14, 34}));
  EXPECT_EQ(question.questionRow, 11);
  EXPECT_EQ(question.questionCol, 11);
  EXPECT_EQ(question.answerCol, 29);
  // The 43 characters give width 46 and left 23, so the answer is at 23 + 46 + 1 = 70.
  const QuestionLayout another = AskYesNoLayout(kAnotherNode.size());
  EXPECT_EQ(another.box, (Rect{9, 23, 14, 75}));
  EXPECT_EQ(another.answerCol, 70);
}

// Every cell different: characters and attributes vary with the position.
platform::TextScreen Patterned() {
  platform::TextScreen screen;
  for (int row = 1; row <= 25; ++row) {
    // Characters stay within 33 to 126, so a blank can only come from the drawing. Attributes wrap
    // at 256 and bring in bright and background bits for the shadow to remove: row 1, column 1
    // holds 0x9B, which must become 0x03.
    for (int col = 1; col <= 80; ++col) {
      screen.Put(row, col, static_cast<std::uint8_t>(33 + (row * 80 + col) % 94),
                 static_cast<std::uint8_t>(row * 16 + col * 3 + 0x88));
    }
  }
  return screen;
}

// Each case saves the area, draws the pop-up, checks all 2000 cells against the untouched copy,
// then restores and compares the whole screen.
TEST(PopUpDrawing, FrameShadowAndTheScreenGivenBack) {
  const struct {
    const char* name;
    bool question;
    bool monochrome;
    std::uint8_t colour;
  } kCases[] = {
      {"message", false, false, 0x4F},
      {"message, monochrome", false, true, 0x4F},
      {"question", true, false, 0x2F},
      {"question, monochrome", true, true, 0x30},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const platform::TextScreen before = Patterned();
    platform::TextScreen screen = before;
    Rect box{}, saved{};
    if (c.question) {
      box = AskYesNoLayout(kIsThisCorrect.size()).box;
      saved = AskYesNoLayout(kIsThisCorrect.size()).saved;
    } else {
      // A message saves exactly its box, while a question saves one more row above it.
      box = saved = PopMessageLayout(kPleaseEnterAValue.size()).box;
    }
    const SavedArea area = SaveArea(screen, saved);
    if (c.question) {
      DrawAskYesNo(screen, kIsThisCorrect, 'Y', c.colour, c.monochrome);
    } else {
      DrawPopMessage(screen, kPleaseEnterAValue, c.colour, c.monochrome);
    }
    const std::uint8_t attr = c.monochrome ? 0x70 : c.colour;
    // The set allows a lookup by position in the cell loop. For the message box the count is 6 +
    // 31 - 1 = 36.
    std::set<std::pair<int, int>> shadow;
    for (const auto& cell : ShadowCells(box)) shadow.insert(cell);
    EXPECT_EQ(shadow.size(),
              static_cast<std::size_t>((box.bottom - box.top) + (box.right - box.left) - 1))
        << "the corner cell once";
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        const platform::Cell was = before.At(row + 1, col + 1);
        const platform::Cell now = screen.At(row + 1, col + 1);
        const bool frame = row >= box.top && row < box.bottom && col >= box.left && col < box.right;
        if (shadow.count({row, col})) {
          EXPECT_EQ(now.ch, was.ch) << row << "," << col;
          EXPECT_EQ(now.attr, was.attr & 0x07) << row << "," << col;
        } else if (frame) {
          // The answer cell has its own attribute, so it is left out here and checked after the
          // loop.
          const bool answer = c.question && row == 11 && col == 29;
          if (!answer) {
            EXPECT_EQ(now.attr, attr) << row << "," << col;
          }
        } else {
          // For a question this includes row 8, which is saved but must not be drawn on.
          EXPECT_EQ(now, was) << "outside the box " << row << "," << col;
        }
      }
    }
    // At counts from 1, so the first row and column need + 1, while box.bottom and box.right
    // already name the last frame row and column.
    EXPECT_EQ(screen.At(box.top + 1, box.left + 1).ch, 201);
    EXPECT_EQ(screen.At(box.top + 1, box.right).ch, 187);
    EXPECT_EQ(screen.At(box.bottom, box.left + 1).ch, 200);
    EXPECT_EQ(screen.At(box.bottom, box.right).ch, 188);
    EXPECT_EQ(screen.At(box.top + 2, box.left + 1).ch, 186);
    EXPECT_EQ(screen.At(box.top + 1, box.left + 2).ch, 205);
    if (c.question) {
      EXPECT_EQ(screen.At(12, 30).ch, 'Y');
      EXPECT_EQ(screen.At(12, 30).attr, c.monochrome ? 0x0F : 0x70);
    }

    RestoreArea(screen, area);
    // Comparing the whole screen also catches a cell changed outside the saved area, which
    // RestoreArea could not put back.
    EXPECT_EQ(screen.AllCells(), before.AllCells());
  }
}

}  // namespace
}  // namespace doorcfg
