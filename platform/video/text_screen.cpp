// The text video memory: cell access, the cursor, the text window and BIOS-style teletype
// output. Teletype wraps after column 80 and scrolls only the rows of the window, so the
// status rows below a 1-23 window keep what the BIOS routines wrote there.
#include "platform/video/text_screen.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {
// Turns 1-based positions into an index: (1, 1) is 0 and (25, 80) is 1999. Nothing is checked
// here, so callers must limit row and column first.
constexpr int Index(int row, int col) {
  return (row - 1) * TextScreen::kCols + (col - 1);
}
constexpr bool OnScreen(int row, int col) {
  return row >= 1 && row <= TextScreen::kRows && col >= 1 && col <= TextScreen::kCols;
}
// Blanks `count` cells from `cell` on in `attr`, eight at a time where SSE2 is there.
void FillBlank(Cell* cell, std::size_t count, std::uint8_t attr) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // The vector stores write raw bytes, which is right only if a cell is exactly its character and
  // its attribute without padding.
  if constexpr (sizeof(Cell) == 2) {
    const __m128i blanks =
        _mm_unpacklo_epi8(_mm_set1_epi8(' '), _mm_set1_epi8(static_cast<char>(attr)));
    for (; i + 8 <= count; i += 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + i), blanks);
    }
  }
#endif
  // Blanks what the blocks of eight left over, or the entire run without SSE2. Eleven cells are
  // one block and three single ones.
  for (; i < count; ++i) cell[i] = Cell{' ', attr};
}
}  // namespace

TextScreen::TextScreen() {
  cells_.fill(Cell{});
}

void TextScreen::Put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (OnScreen(row, col)) cells_[Index(row, col)] = Cell{ch, attr};
}

void TextScreen::PutRun(int row, int col, std::string_view chars, std::uint8_t attr) {
  // A column below 1 is not refused here, because the run may still reach into the screen.
  if (row < 1 || row > kRows || col > kCols || chars.empty()) return;
  if (col < 1) {
    // Drops the characters left of column 1. "hello" at column -2 loses three, and "lo" is drawn
    // from column 1.
    const auto skip = static_cast<std::size_t>(1 - col);
    if (skip >= chars.size()) return;
    chars.remove_prefix(skip);
    col = 1;
  }
  // Cuts the run at column 80 rather than wrapping it: from column 78 at most three cells are
  // written.
  const std::size_t count = std::min(chars.size(), static_cast<std::size_t>(kCols - col + 1));
  Cell* cell = cells_.data() + Index(row, col);
  std::size_t i = 0;
#if defined(__SSE2__)
  if constexpr (sizeof(Cell) == 2) {
    // Sixteen cells at a time: the characters interleaved with the attribute.
    const __m128i attributes = _mm_set1_epi8(static_cast<char>(attr));
    // The index carries on through all three loops, so 23 characters go as 16, then 4, then 3. The
    // bound also keeps the load from reading past the end of the text.
    for (; i + 16 <= count; i += 16) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars.data() + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + i),
                       _mm_unpacklo_epi8(sixteen, attributes));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + i + 8),
                       _mm_unpackhi_epi8(sixteen, attributes));
    }
  }
#endif
  if constexpr (std::endian::native == std::endian::little && sizeof(Cell) == 2) {
    // Four cells at a time: four characters spread to the low bytes of four 16-bit cells,
    // the attribute in every high byte.
    const std::uint64_t attributes = 0x0100010001000100 * std::uint64_t{attr};
    for (; i + 4 <= count; i += 4) {
      std::uint32_t four = 0;
      std::memcpy(&four, chars.data() + i, sizeof four);
      std::uint64_t spread = four;
      // "abcd" is loaded as 0x64636261. This step makes it 0x0000646300006261 and the next
      // 0x0064006300620061. With the attribute added, little-endian memory then holds character,
      // attribute, character, attribute, which is why the block depends on byte order.
      spread = (spread | spread << 16) & 0x0000FFFF0000FFFF;
      spread = (spread | spread << 8) & 0x00FF00FF00FF00FF;
      spread |= attributes;
      std::memcpy(static_cast<void*>(cell + i), &spread, sizeof spread);
    }
  }
  for (; i < count; ++i) {
    cell[i] = Cell{static_cast<std::uint8_t>(chars[i]), attr};
  }
}

void TextScreen::PutCells(int row, int col, std::span<const Cell> cells) {
  if (row < 1 || row > kRows || col > kCols || cells.empty()) return;
  if (col < 1) {
    const auto skip = static_cast<std::size_t>(1 - col);
    if (skip >= cells.size()) return;
    cells = cells.subspan(skip);
    col = 1;
  }
  const std::size_t count = std::min(cells.size(), static_cast<std::size_t>(kCols - col + 1));
  // Unlike PutRun, each cell brings its own attribute along.
  std::copy_n(cells.begin(), count, cells_.begin() + Index(row, col));
}

void TextScreen::ClearToRowEnd(int row, int col, std::uint8_t attr) {
  if (row < 1 || row > kRows || col > kCols) return;
  // A start left of the screen clears the whole row, whereas one past column 80 does nothing.
  col = std::max(col, 1);
  FillBlank(cells_.data() + Index(row, col), static_cast<std::size_t>(kCols - col + 1), attr);
}

Cell TextScreen::At(int row, int col) const {
  return OnScreen(row, col) ? cells_[Index(row, col)] : Cell{};
}

void TextScreen::SetWindow(int top, int bottom) {
  // Both ends are limited before they are compared, so 0 to 30 becomes 1 to 25. The cursor is not
  // moved into the new window.
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, 1, kRows);
  if (top > bottom) return;  // an empty window is refused, the old one stays
  windowTop_ = top;
  windowBottom_ = bottom;
}

void TextScreen::Teletype(std::uint8_t ch) {
  switch (ch) {
    case '\r':
      cursorCol_ = 1;
      return;
    case '\n':
      // Moves down and keeps the column; going back to column 1 takes a separate '\r'.
      LineFeed(attribute_);
      return;
    case '\b':
      // Steps back without erasing, and stops at column 1 instead of going up a row.
      if (cursorCol_ > 1) --cursorCol_;
      return;
    case '\a':
      ++bells_;
      return;
    default:
      Put(cursorRow_, cursorCol_, ch, attribute_);
      if (cursorCol_ < kCols) {
        ++cursorCol_;
      } else {
        // The wrap happens at once, not with the next character. A character in column 80 of the
        // window's bottom row therefore scrolls the window right away.
        cursorCol_ = 1;
        LineFeed(attribute_);
      }
  }
}

void TextScreen::LineFeed(std::uint8_t attr) {
  // Scrolling needs the cursor exactly on the bottom row of the window. Below it the cursor just
  // moves down, and on row 25 it stays put.
  if (cursorRow_ == windowBottom_) {
    ScrollWindow(1, attr);
  } else if (cursorRow_ < kRows) {
    ++cursorRow_;
  }
}

void TextScreen::ScrollWindow(int lines, std::uint8_t attr) {
  if (lines <= 0) return;
  int height = windowBottom_ - windowTop_ + 1;
  // Scrolling by the full height or more moves nothing and blanks the whole window; without the
  // limit the source range would start past its end.
  lines = std::min(lines, height);
  auto first = cells_.begin() + Index(windowTop_, 1);
  auto last = cells_.begin() + Index(windowBottom_, 1) + kCols;
  // The target lies before the source, so a forward move is correct although they overlap. For a
  // window of 1 to 23 and one line, rows 2 to 23 move up and row 23 is blanked.
  std::move(first + lines * kCols, last, first);
  FillBlank(cells_.data() + Index(windowBottom_ + 1 - lines, 1),
            static_cast<std::size_t>(lines * kCols), attr);
}

void TextScreen::ClearRows(int top, int bottom, std::uint8_t attr) {
  top = std::max(top, 1);
  bottom = std::min(bottom, kRows);
  if (top > bottom) return;
  FillBlank(cells_.data() + Index(top, 1), static_cast<std::size_t>((bottom - top + 1) * kCols),
            attr);
}

std::string TextScreen::RowText(int row) const {
  // The result is 80 raw CP437 bytes for any row, blanks if the row is off the screen.
  std::string text(kCols, ' ');
  if (row < 1 || row > kRows) return text;
  const Cell* cell = cells_.data() + Index(row, 1);
  for (int col = 0; col < kCols; ++col)
    text[static_cast<std::size_t>(col)] = static_cast<char>(cell[col].ch);
  return text;
}

int TextScreen::TakeBells() {
  // Reads and resets the count in one go, so each bell is reported once.
  return std::exchange(bells_, 0);
}

}  // namespace platform
