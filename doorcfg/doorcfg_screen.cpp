// doorcfg's screen: boxes with double-line frames and shadows, the prompts and fields, the
// pop-ups and the areas saved under them.
#include "doorcfg/doorcfg_screen.h"

#include <algorithm>

namespace doorcfg {
namespace {

using platform::TextScreen;
namespace colour = doorcfg_colour;

// Code page 437 double-line frame.
constexpr std::uint8_t kTopLeft = 201, kHorizontal = 205, kTopRight = 187, kVertical = 186,
                       kBottomRight = 188, kBottomLeft = 200;

constexpr std::string_view kTitle = "Noosecraft Configuration Utility";
constexpr std::string_view kSubtitle = "One configuration file for each node of your BBS";
// The frame takes rows 1 to 4 and columns 5 to 74, which leaves rows 2 and 3 for the two title
// lines; row 5 and column 75 are shadow.
constexpr Rect kTitleBox = {1, 5, 5, 75};
constexpr Rect kMainBox = {7, 5, 23, 75};

constexpr std::string_view kNodePrompt = "Which Node are you making this Configuration File for ";
constexpr std::string_view kPathPrompt1 =
    "Complete Name of your Door Information File Including Drive ";
constexpr std::string_view kPathPrompt2 =
    "and Full Path - Example:  C:\\WC30\\WCWORK\\NODE1\\DOOR.SYS ";
constexpr std::string_view kBbsNamePrompt = "Your BBS Name";
constexpr std::string_view kFirstNamePrompt = "First Name ";
constexpr std::string_view kLastNamePrompt = "Last Name ";

// The text screen counts from 1.
void Put(TextScreen& screen, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  screen.Put(row + 1, col + 1, ch, attr);
}
platform::Cell At(const TextScreen& screen, int row, int col) {
  return screen.At(row + 1, col + 1);
}

// A prompt followed by one blank, both in the prompt colour.
void PutPrompt(TextScreen& screen, int row, int col, std::string_view prompt) {
  PutText(screen, row, col, prompt, colour::kPrompt);
  PutText(screen, row, col + static_cast<int>(prompt.size()), " ", colour::kPrompt);
}

// Column 40 is the first of the right half, so an odd-length text has its extra character on the
// right. The title's 32 characters start at column 24, the subtitle's 48 at column 16.
void PutCentred(TextScreen& screen, int row, std::string_view text) {
  PutText(screen, row, 40 - static_cast<int>(text.size()) / 2, text, colour::kPrompt);
}

}  // namespace

// The wider of the two lines sets the width, so neither runs into the frame. The left edge is half
// that width and does not centre the box: longer messages move it to the right. At 49 characters
// the shadow is in column 79, the last on the screen.
MessageLayout PopMessageLayout(std::size_t messageLength) {
  const int width = static_cast<int>(std::max(messageLength, kPressAnyKey.size()));
  const int left = width / 2;
  return {{8, left, 14, left + width + 6}, 10, 11, left + 2};
}

// The 3 added to the length makes room for two blanks and the answer. "Is This Correct?" has 16
// characters: width 19, left 9, question in columns 11 to 26, answer in column 29. The saved area
// starts at row 8, which the box leaves alone.
QuestionLayout AskYesNoLayout(std::size_t questionLength) {
  const int width = static_cast<int>(questionLength) + 3;
  const int left = width / 2;
  const int right = left + width + 6;
  return {{8, left, 14, right}, {9, left, 14, right}, 11, left + 2, left + width + 1};
}

// Starting one cell in from the top and the left offsets the shadow. The second loop stops before
// box.right because the first has already added the corner. Box {8, 12, 14, 43} gives 6 cells down
// and 30 across.
std::vector<std::pair<int, int>> ShadowCells(const Rect& box) {
  std::vector<std::pair<int, int>> cells;
  for (int row = box.top + 1; row <= box.bottom; ++row) cells.emplace_back(row, box.right);
  for (int col = box.left + 1; col < box.right; ++col) cells.emplace_back(box.bottom, col);
  return cells;
}

// Each byte fills one cell as a code page 437 character. There is no wrapping to the next row.
void PutText(TextScreen& screen, int row, int col, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    Put(screen, row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr);
  }
}

void DrawBox(TextScreen& screen, const Rect& box, std::uint8_t colour) {
  // Rect's bottom and right belong to the shadow, so the last frame row and column are one less.
  const int bottom = box.bottom - 1;
  const int right = box.right - 1;
  for (int row = box.top; row <= bottom; ++row) {
    for (int col = box.left; col <= right; ++col) {
      const bool top = row == box.top, low = row == bottom;
      const bool edgeLeft = col == box.left, edgeRight = col == right;
      std::uint8_t ch = ' ';
      // The top and bottom rows are decided before the sides, so that the corners do not become
      // vertical bars.
      if (top)
        ch = edgeLeft ? kTopLeft : edgeRight ? kTopRight : kHorizontal;
      else if (low)
        ch = edgeLeft ? kBottomLeft : edgeRight ? kBottomRight : kHorizontal;
      else if (edgeLeft || edgeRight)
        ch = kVertical;
      // Inside cells are written as blanks too, so text for the box must be put in after this
      // call.
      Put(screen, row, col, ch, colour);
    }
  }
  // The shadow keeps the character; the foreground loses its brightness, the background
  // turns black.
  for (const auto& [row, col] : ShadowCells(box)) {
    // The cell is read back from the screen, so whatever lies beneath must already be drawn.
    // Bright white on red, 0x4F, becomes 0x07; black on grey, 0x70, becomes 0x00 and can no longer
    // be seen.
    const platform::Cell cell = At(screen, row, col);
    Put(screen, row, col, cell.ch, cell.attr & 0x07);
  }
}

// The background comes first because the shadows are made from it, and the title lines follow
// their box because DrawBox blanks the inside. ClearRows and SetCursor count from 1, unlike the
// helpers here.
void DrawStartScreen(TextScreen& screen) {
  screen.ClearRows(1, TextScreen::kRows, colour::kBackground);
  screen.SetCursor(1, 1);
  DrawBox(screen, kTitleBox, colour::kPrompt);
  PutCentred(screen, 2, kTitle);
  PutCentred(screen, 3, kSubtitle);
  DrawBox(screen, kMainBox, colour::kPrompt);
}

// The field number indexes kFields unchecked. Padding to the field's width lets a shorter text
// wipe out the rest of a longer one.
void DrawField(TextScreen& screen, int field, std::string_view text) {
  const FieldLayout& layout = kFields[static_cast<std::size_t>(field)];
  PutText(screen, layout.row, layout.col, PadField(text, layout.width), colour::kField);
}

// The prompt's 54 characters and its blank fill columns 8 to 62, so the field has to start at
// column 63.
void DrawNodePrompt(TextScreen& screen, std::string_view nodeField) {
  PutPrompt(screen, 8, 8, kNodePrompt);
  DrawField(screen, kNodeField, nodeField);
}

void DrawMainPrompts(TextScreen& screen, const FieldTexts& texts) {
  PutText(screen, 10, 8, kPathPrompt1, colour::kPrompt);
  PutText(screen, 11, 8, kPathPrompt2, colour::kPrompt);
  PutText(screen, 14, 8, kBbsNamePrompt, colour::kPrompt);
  PutPrompt(screen, 17, 8, kFirstNamePrompt);
  PutPrompt(screen, 17, 42, kLastNamePrompt);
  // This needs the field numbers to be consecutive and to match the order of texts. The node field
  // is left to DrawNodePrompt.
  for (int field = kPathField; field <= kLastNameField; ++field) {
    DrawField(screen, field, texts[static_cast<std::size_t>(field)]);
  }
}

// Both ends are included here, unlike the frame in DrawBox, so a box's Rect also covers its
// shadow. Call it before drawing the pop-up. Cells are stored row by row: {8, 12, 14, 43} gives 7
// times 32, or 224.
SavedArea SaveArea(const TextScreen& screen, const Rect& rect) {
  SavedArea saved{rect, {}};
  for (int row = rect.top; row <= rect.bottom; ++row) {
    for (int col = rect.left; col <= rect.right; ++col) saved.cells.push_back(At(screen, row, col));
  }
  return saved;
}

void RestoreArea(TextScreen& screen, const SavedArea& saved) {
  std::size_t i = 0;
  for (int row = saved.rect.top; row <= saved.rect.bottom; ++row) {
    // The index runs on across rows and must follow the same order as SaveArea. The cells have to
    // match the rectangle in number, as nothing checks it.
    for (int col = saved.rect.left; col <= saved.rect.right; ++col, ++i) {
      Put(screen, row, col, saved.cells[i].ch, saved.cells[i].attr);
    }
  }
}

// Nothing is saved here: the caller first saves the box that PopMessageLayout gives for the same
// message length.
void DrawPopMessage(TextScreen& screen, std::string_view message, std::uint8_t boxColour,
                    bool monochrome) {
  const MessageLayout layout = PopMessageLayout(message.size());
  const std::uint8_t attr = monochrome ? colour::kMonochromeBox : boxColour;
  DrawBox(screen, layout.box, attr);
  PutText(screen, layout.messageRow, layout.textCol, message, attr);
  PutText(screen, layout.pressRow, layout.textCol, kPressAnyKey, attr);
}

// The caller first saves the layout's saved area, if the screen is to be put back.
void DrawAskYesNo(TextScreen& screen, std::string_view question, char answer,
                  std::uint8_t boxColour, bool monochrome) {
  const QuestionLayout layout = AskYesNoLayout(question.size());
  const std::uint8_t attr = monochrome ? colour::kMonochromeBox : boxColour;
  DrawBox(screen, layout.box, attr);
  PutText(screen, layout.questionRow, layout.questionCol, question, attr);
  // The answer goes in last, since DrawBox would blank it, and it has its own attribute.
  DrawAnswer(screen, question, answer, monochrome);
}

// Only one cell changes, so a new answer needs no redrawing of the box. The position is worked out
// from the question's length, so pass the same question as to DrawAskYesNo.
void DrawAnswer(TextScreen& screen, std::string_view question, char answer, bool monochrome) {
  const QuestionLayout layout = AskYesNoLayout(question.size());
  Put(screen, layout.questionRow, layout.answerCol, static_cast<std::uint8_t>(answer),
      monochrome ? colour::kMonochromeAnswer : colour::kAnswer);
}

}  // namespace doorcfg
