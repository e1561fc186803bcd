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

// A row's worth of blanks, for the clearing of a span.
constexpr auto kBlankRow = [] {
  std::array<char, platform::TextScreen::kCols> blanks{};
  blanks.fill(' ');
  return blanks;
}();

// Darkens the cells of one shadow piece (row, from..to) by writing their characters back in
// the shadow colour: the last cell's foreground minus 8, dark grey for dark colours.
void ShadowPiece(Display& display, int row, int from, int to) {
  if (row < 1 || row > platform::TextScreen::kRows) return;
  const platform::TextScreen& local = display.Window();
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
  ShowText(display, characters, Text(shadow, 0).At(row, std::max(from, 1)));
}

// The common tail of the two clearing operations: white on `background`, then `after`.
void SendClear(Display& display, int row, int column, int background, std::string_view after) {
  // The console write ends with the cursor placement below rather than a line end, so a
  // clear on row 23 does not scroll the local window away from what the caller sees.
  WriteLocalInColour(display, row, column, kWhite, background, after);
  if (display.Remote()) {
    ShowText(display, "", kPlain.At(row, column));
    // The colour and what follows it, put together on the stack (a span is at most a row).
    const std::string_view colour = AnsiColourBytes(kWhite, background, display.Colour());
    std::array<char, 16 + platform::TextScreen::kCols> sequence;
    if (colour.size() + after.size() <= sequence.size()) {
      char* end = std::copy(colour.begin(), colour.end(), sequence.begin());
      end = std::copy(after.begin(), after.end(), end);
      display.port.SendText(std::string_view(sequence.data(), end));
    } else {
      display.port.SendText(std::string(colour) + std::string(after));
    }
  }
  ShowText(display, "", kPlain.At(display.cursorRow, display.cursorCol));
  display.PlaceCursor(display.cursorRow, display.cursorCol);
}

}  // namespace

void DrawBox(Display& display, const Box& box) {
  const FrameCharacters& frame =
      (box.style >= 1 && box.style <= 4) ? kFrames[box.style] : kFrames[0];
  const int inner = box.right - box.left - 1;
  const bool filled = box.fillForeground != 0 || box.fillBackground != 0;
  const bool withTitle = !box.title.empty() && static_cast<int>(box.title.size()) <= inner - 4;
  const TextStyle frameStyle = Text(box.frameForeground, box.frameBackground);

  // Every edge is put together in the same buffer.
  std::string edge;
  const auto edgeOf = [&edge](char first, char middle, int count, char last) -> std::string_view {
    edge.assign(1, first);
    edge.append(static_cast<std::size_t>(std::max(0, count)), middle);
    edge += last;
    return edge;
  };

  if (!withTitle) {
    ShowText(display, edgeOf(frame.topLeft, frame.horizontal, inner, frame.topRight),
             frameStyle.At(box.top, box.left));
  } else {
    const std::string padded = " " + box.title + " ";
    const int d = inner - static_cast<int>(padded.size());
    const int n = d / 2 - 1;
    ShowText(display, edgeOf(frame.topLeft, frame.horizontal, n, frame.beforeTitle),
             frameStyle.At(box.top, box.left));
    ShowText(display, padded, Text(box.titleForeground, box.titleBackground));
    ShowText(display,
             edgeOf(frame.afterTitle, frame.horizontal, n + (d % 2 != 0 ? 1 : 0), frame.topRight),
             frameStyle);
  }

  const std::string_view side(&frame.vertical, 1);
  const std::string fill = filled ? Repeat(static_cast<char>(box.fillCharacter), inner) : "";
  for (int row = box.top + 1; row <= box.bottom - 1; ++row) {
    ShowText(display, side, frameStyle.At(row, box.left));
    if (filled) ShowText(display, fill, Text(box.fillForeground, box.fillBackground));
    ShowText(display, side, frameStyle.At(row, box.right));
    if (box.shadow) ShadowPiece(display, row, box.right + 1, box.right + 2);
  }

  ShowText(display, edgeOf(frame.bottomLeft, frame.horizontal, inner, frame.bottomRight),
           frameStyle.At(box.bottom, box.left));
  if (box.shadow) {
    ShadowPiece(display, box.bottom, box.right + 1, box.right + 2);
    ShadowPiece(display, box.bottom + 1, box.left + 2, box.right + 2);
  }
  if (filled) {
    display.Local().SetAttribute(PackAttr(box.fillForeground, box.fillBackground));
  }
}

void ClearSpan(Display& display, int row, int column, int count, int background) {
  if (row < 1 || row > 23 || column < 1 || column > 80 || column + count > 80) return;
  SendClear(display, row, column, background,
            std::string_view(kBlankRow.data(), static_cast<std::size_t>(std::max(0, count))));
}

void ClearToEol(Display& display, int row, int column, int background) {
  if (row < 1 || row > 23 || column < 1 || column > 80) return;
  SendClear(display, row, column, background, "\x1B[0K");
}

void SaveScreen(Display& display, ScreenSave& save) {
  CopyScreen(display.Window(), save);
}

void RepaintScreen(Display& display, const ScreenSave& save) {
  constexpr int kWindowRows = 23;
  constexpr int kCols = platform::TextScreen::kCols;
  ClearScreen(display, kBlack);
  for (int row = 1; row <= kWindowRows; ++row) {
    std::string run;
    std::uint8_t runAttr = 0;
    auto flush = [&] {
      if (run.empty()) return;
      int foreground = 0;
      int background = 0;
      UnpackAttr(runAttr, foreground, background);
      TextStyle style = Text(foreground & 15, background);
      if (foreground & kBlinking) style = style.Blinking();
      ShowText(display, run, style);
      run.clear();
    };
    for (int col = 1; col <= kCols; ++col) {
      const std::uint16_t cell = save[static_cast<std::size_t>((row - 1) * kCols + (col - 1))];
      const std::uint8_t attr = static_cast<std::uint8_t>(cell >> 8);
      if (!run.empty() && attr != runAttr) flush();
      if (run.empty()) runAttr = attr;
      run += static_cast<char>(cell & 0xFF);
    }
    flush();
    if (row < kWindowRows) NewLines(display, 1);
  }
  // The local copy has wrapped and scrolled on the full rows (the console wraps as soon as
  // column 80 is written, and the last row is the window's bottom): its cells are put back
  // as they were saved.
  const auto putBack = [&](platform::TextScreen& screen) {
    for (int row = 1; row <= kWindowRows; ++row) {
      for (int col = 1; col <= kCols; ++col) {
        const std::uint16_t cell = save[static_cast<std::size_t>((row - 1) * kCols + (col - 1))];
        screen.Put(row, col, static_cast<std::uint8_t>(cell & 0xFF),
                   static_cast<std::uint8_t>(cell >> 8));
      }
    }
  };
  if (display.LocalShown()) putBack(display.Local());
  if (display.keepingHidden) putBack(display.Hidden());
}

}  // namespace screen
