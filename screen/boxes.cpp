// Boxes, line clearing and the screen save.
#include "screen/boxes.h"

#include <algorithm>
#include <array>
#include <string>

#include "screen/local_screen.h"
#include "screen/show_text.h"

namespace screen {

namespace {

struct FrameCharacters {
  char topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal, beforeTitle, afterTitle;
};

// Code page 437 box-drawing characters of the four frame styles.
constexpr std::array<FrameCharacters, 5> kFrames = {{
    {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4', '\xB4', '\xC3'},  // single
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD', '\xB5', '\xC6'},  // double
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xBA', '\xC4', '\xB4', '\xC3'},  // double sides
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xB3', '\xCD', '\xB5', '\xC6'},  // double top, bottom
}};

std::string Repeat(char ch, int count) {
  return std::string(static_cast<std::size_t>(std::max(0, count)), ch);
}

TextStyle At(int foreground, int background, int row = 0, int column = 0) {
  TextStyle style;
  style.foreground = foreground;
  style.background = background;
  style.row = row;
  style.column = column;
  return style;
}

// Darkens the cells of one shadow piece (row, from..to) by writing their characters back in
// the shadow colour: the last cell's foreground minus 8, dark grey for dark colours.
void ShadowPiece(Call& call, int row, int from, int to) {
  if (row < 1 || row > platform::TextScreen::kRows) return;
  const platform::TextScreen& local = call.machine.console.Screen();
  std::string characters;
  int lastForeground = 0;
  for (int col = std::max(from, 1); col <= std::min(to, platform::TextScreen::kCols); ++col) {
    const platform::Cell cell = local.At(row, col);
    characters += static_cast<char>(cell.ch);
    int background = 0;
    UnpackAttr(cell.attr, lastForeground, background);
  }
  if (characters.empty()) return;
  int shadow = lastForeground - 8;
  if (lastForeground < 9) shadow = 8;
  ShowText(call, characters, At(shadow, 0, row, std::max(from, 1)));
}

// The common tail of the two clearing operations.
void SendClear(Call& call, int row, int column, const std::string& sequence) {
  // The console write ends with the cursor placement below rather than a line end, so a
  // clear on row 23 does not scroll the local window away from what the caller sees.
  WriteLocal(call, row, column, sequence);
  if (call.door.localMode == 0) {
    ShowText(call, "", At(15, 0, row, column));
    call.machine.port.SendText(sequence);
  }
  ShowText(call, "", At(15, 0, call.door.cursorRow, call.door.cursorCol));
  call.machine.console.Screen().SetCursor(call.door.cursorRow, call.door.cursorCol);
}

}  // namespace

void DrawBox(Call& call, const Box& box) {
  const FrameCharacters& frame =
      (box.style >= 1 && box.style <= 4) ? kFrames[box.style] : kFrames[0];
  const int inner = box.right - box.left - 1;
  const bool filled = box.fillForeground != 0 || box.fillBackground != 0;
  const bool withTitle = !box.title.empty() && static_cast<int>(box.title.size()) <= inner - 4;

  if (!withTitle) {
    ShowText(call, std::string(1, frame.topLeft) + Repeat(frame.horizontal, inner) + frame.topRight,
             At(box.frameForeground, box.frameBackground, box.top, box.left));
  } else {
    const std::string padded = " " + box.title + " ";
    const int d = inner - static_cast<int>(padded.size());
    const int n = d / 2 - 1;
    ShowText(call, std::string(1, frame.topLeft) + Repeat(frame.horizontal, n) + frame.beforeTitle,
             At(box.frameForeground, box.frameBackground, box.top, box.left));
    ShowText(call, padded, At(box.titleForeground, box.titleBackground));
    ShowText(call,
             std::string(1, frame.afterTitle) + Repeat(frame.horizontal, n + (d % 2 != 0 ? 1 : 0)) +
                 frame.topRight,
             At(box.frameForeground, box.frameBackground));
  }

  for (int row = box.top + 1; row <= box.bottom - 1; ++row) {
    ShowText(call, std::string(1, frame.vertical),
             At(box.frameForeground, box.frameBackground, row, box.left));
    if (filled) {
      ShowText(call, Repeat(static_cast<char>(box.fillCharacter), inner),
               At(box.fillForeground, box.fillBackground));
    }
    ShowText(call, std::string(1, frame.vertical),
             At(box.frameForeground, box.frameBackground, row, box.right));
    if (box.shadow) ShadowPiece(call, row, box.right + 1, box.right + 2);
  }

  ShowText(call,
           std::string(1, frame.bottomLeft) + Repeat(frame.horizontal, inner) + frame.bottomRight,
           At(box.frameForeground, box.frameBackground, box.bottom, box.left));
  if (box.shadow) {
    ShadowPiece(call, box.bottom, box.right + 1, box.right + 2);
    ShadowPiece(call, box.bottom + 1, box.left + 2, box.right + 2);
  }
  if (filled) {
    call.machine.console.Screen().SetAttribute(PackAttr(box.fillForeground, box.fillBackground));
  }
}

void ClearSpan(Call& call, int row, int column, int count, int background) {
  if (row < 1 || row > 23 || column < 1 || column > 80 || column + count > 80) return;
  SendClear(call, row, column,
            AnsiColour(15, background, call.caller.colourFlag == -1) + Repeat(' ', count));
}

void ClearToEol(Call& call, int row, int column, int background) {
  if (row < 1 || row > 23 || column < 1 || column > 80) return;
  SendClear(call, row, column,
            AnsiColour(15, background, call.caller.colourFlag == -1) + "\x1B[0K");
}

void SaveScreen(Call& call, ScreenSave& save) {
  CopyScreen(call.machine.console.Screen(), save);
}

}  // namespace screen
