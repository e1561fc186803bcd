// What doorcfg draws on the 80 x 25 text screen: the red background, the title box and the
// main box, the prompts and the grey fields, and the two pop-ups, the message box
// (PopMessage) and the yes-or-no question (AskYesNo). Positions are counted from row 0,
// column 0, as doorcfg counts them; the text screen itself counts from 1. Pure: the
// geometry is computed, and the drawing only writes cells of the screen it is given.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "doorcfg/doorcfg_form.h"
#include "platform/video/text_screen.h"

namespace doorcfg {

// PC attribute bytes: high nibble background, low nibble foreground.
namespace doorcfg_colour {
inline constexpr std::uint8_t kBackground = 0x4F;   // bright white on red
inline constexpr std::uint8_t kPrompt = 0x1F;       // bright white on blue, prompts and boxes
inline constexpr std::uint8_t kField = 0x70;        // black on light grey
inline constexpr std::uint8_t kConfirm = 0x2F;      // bright white on green, "Is This Correct?"
inline constexpr std::uint8_t kAnotherNode = 0x30;  // black on cyan
inline constexpr std::uint8_t kMonochromeBox = 0x70;
inline constexpr std::uint8_t kAnswer = 0x70;
inline constexpr std::uint8_t kMonochromeAnswer = 0x0F;  // bright white on black
}  // namespace doorcfg_colour

inline constexpr std::string_view kPressAnyKey = "Press Any Key To Continue";
inline constexpr std::string_view kPleaseEnterAValue = "Please Enter a Value";
inline constexpr std::string_view kIsThisCorrect = "Is This Correct?";
inline constexpr std::string_view kAnotherNode = "Make a Configuration File for Another Node?";

// A box as drawn: the frame takes rows top to bottom - 1 and columns left to right - 1, and
// the drop shadow the column `right` and the row `bottom`.
struct Rect {
  int top;
  int left;
  int bottom;
  int right;
  bool operator==(const Rect&) const = default;
};

struct MessageLayout {
  Rect box;  // also the area saved under it
  int messageRow;
  int pressRow;
  int textCol;
};

struct QuestionLayout {
  Rect saved;  // one row more than the box
  Rect box;
  int questionRow;
  int questionCol;
  int answerCol;
};

// W is the longer of the message and "Press Any Key To Continue"; the box spans columns
// W / 2 to W / 2 + W + 6 of rows 8 to 14.
MessageLayout PopMessageLayout(std::size_t messageLength);
// W is the question's length + 3; rows 8 to 14 are saved and the box takes rows 9 to 14.
QuestionLayout AskYesNoLayout(std::size_t questionLength);

// The cells of a box's shadow: the column `right` from top + 1 down, then the row `bottom`
// from left + 1 across (their corner cell once).
std::vector<std::pair<int, int>> ShadowCells(const Rect& box);

// Text at a position, in one attribute; cells past the right edge are dropped.
void PutText(platform::TextScreen& screen, int row, int col, std::string_view text,
             std::uint8_t attr);
// Frame, blank inside and shadow, as described at Rect.
void DrawBox(platform::TextScreen& screen, const Rect& box, std::uint8_t colour);

// The screen a run starts with: red background, the title box with its two lines and the
// empty main box; the cursor at the top left.
void DrawStartScreen(platform::TextScreen& screen);
// The node question with its field.
void DrawNodePrompt(platform::TextScreen& screen, std::string_view nodeField);
// The prompts of the four other fields, and the fields.
void DrawMainPrompts(platform::TextScreen& screen, const FieldTexts& texts);
void DrawField(platform::TextScreen& screen, int field, std::string_view text);

// Cells of a rectangle, to put back exactly as they were.
struct SavedArea {
  Rect rect;
  std::vector<platform::Cell> cells;
};
SavedArea SaveArea(const platform::TextScreen& screen, const Rect& rect);
void RestoreArea(platform::TextScreen& screen, const SavedArea& saved);

// The pop-ups as shown while they wait; `monochrome` draws them in the monochrome
// adapter's colours.
void DrawPopMessage(platform::TextScreen& screen, std::string_view message, std::uint8_t colour,
                    bool monochrome);
void DrawAskYesNo(platform::TextScreen& screen, std::string_view question, char answer,
                  std::uint8_t colour, bool monochrome);
// The answer cell of the question box.
void DrawAnswer(platform::TextScreen& screen, std::string_view question, char answer,
                bool monochrome);

}  // namespace doorcfg
