// The local-screen routines of the screen layer. On the PC these went through the BIOS video
// services and straight to video memory (finding the adapter from the BIOS data area and
// waiting for horizontal retrace to avoid snow); here the text screen is that memory, so the
// screen copy is a plain copy and pages and retrace do not arise.
#include "screen/local_screen.h"

#include "platform/video/font8x8.h"

namespace screen {

using platform::TextScreen;

void BigText(TextScreen& screen, std::string_view text, const BigTextOptions& options) {
  constexpr std::uint8_t kFullBlock = 219;
  const std::string_view fill = options.fill;
  std::uint8_t fillCh = fill.empty() ? kFullBlock : static_cast<std::uint8_t>(fill.front());
  bool drew = false;
  int lastRow = 0;
  int lastCol = 0;
  for (int y = 0; y < 8; ++y) {
    for (std::size_t k = 0; k < text.size(); ++k) {
      std::uint8_t bits = platform::FontGlyph(static_cast<unsigned char>(text[k]))[y];
      for (int x = 0; x < 8; ++x) {
        if (!(bits & (0x80 >> x))) continue;
        int r = options.row + y;
        int c = options.col + static_cast<int>(k) * 8 + x;
        if (r < 1 || r > TextScreen::kRows || c < 1 || c > TextScreen::kCols) continue;
        screen.Put(r, c, fillCh, options.attr);
        drew = true;
        lastRow = r;
        lastCol = c;
      }
    }
  }
  if (drew) screen.SetCursor(lastRow, lastCol);
}

void LocalBackspace(TextScreen& screen, int& rowOut, int& colOut) {
  int row = screen.CursorRow();
  int col = screen.CursorCol();
  if (col > 1) {
    --col;
  } else if (row > 1) {
    --row;
    col = TextScreen::kCols;
  }
  screen.SetCursor(row, col);
  screen.Put(row, col, ' ', screen.At(row, col).attr);  // the BIOS teletype keeps the colour
  rowOut = row;
  colOut = col;
}

std::uint8_t PackAttr(int foreground, int background) {
  return static_cast<std::uint8_t>(((foreground & 16) * 8) | ((background & 15) * 16) |
                                   (foreground & 15));
}

void UnpackAttr(std::uint8_t attr, int& foreground, int& background) {
  foreground = (attr & 15) + ((attr & 0x80) ? 16 : 0);
  background = (attr / 16) & 7;
}

void CopyScreen(const TextScreen& screen, ScreenImage& target) {
  const TextScreen::Cells& cells = screen.AllCells();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    target[i] = static_cast<std::uint16_t>(cells[i].ch | (cells[i].attr << 8));
  }
}

void SaveScreen(const TextScreen& screen, ScreenImage& target) {
  CopyScreen(screen, target);
}

}  // namespace screen
