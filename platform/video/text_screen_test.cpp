#include "platform/video/text_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>

namespace platform {
namespace {

// PutRun is Put along the row, one cell at a time, for runs of every length up to past a
// row's width (the wide writes take sixteen and four cells a step, the rest one), from
// columns before the first, inside the row and near its end.
TEST(TextScreen, PutRunIsPutCellByCell) {
  std::string chars;
  for (int i = 0; i < 100; ++i) chars += static_cast<char>(i * 37 + 11);
  for (const int col : {-20, -1, 0, 1, 2, 7, 40, 63, 65, 77, 80, 81}) {
    for (std::size_t length = 0; length <= chars.size(); ++length) {
      SCOPED_TRACE(::testing::Message() << "col " << col << " length " << length);
      const std::string_view run = std::string_view(chars).substr(0, length);
      TextScreen put;
      TextScreen byCell;
      const auto attr = static_cast<std::uint8_t>(0x80 | length);
      put.PutRun(7, col, run, attr);
      for (std::size_t i = 0; i < run.size(); ++i) {
        byCell.Put(7, col + static_cast<int>(i), static_cast<std::uint8_t>(run[i]), attr);
      }
      ASSERT_EQ(put.AllCells(), byCell.AllCells());
    }
  }
}

// PutCells is Put along the row as well, for rows on and off the screen and columns before,
// inside and past the row.
TEST(TextScreen, PutCellsIsPutCellByCell) {
  std::array<Cell, 90> cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = {static_cast<std::uint8_t>(i * 37 + 11), static_cast<std::uint8_t>(i * 5)};
  }
  for (const int row : {0, 1, 25, 26}) {
    for (const int col : {-100, -1, 0, 1, 2, 40, 80, 81}) {
      for (const int length : {0, 1, 79, 80, 90}) {
        SCOPED_TRACE(::testing::Message()
                     << "row " << row << " col " << col << " length " << length);
        const std::span<const Cell> run(cells.data(), static_cast<std::size_t>(length));
        TextScreen put;
        TextScreen byCell;
        put.PutCells(row, col, run);
        for (std::size_t i = 0; i < run.size(); ++i) {
          byCell.Put(row, col + static_cast<int>(i), run[i].ch, run[i].attr);
        }
        ASSERT_EQ(put.AllCells(), byCell.AllCells());
      }
    }
  }
}

// A screen with a different cell everywhere.
TextScreen Patterned() {
  TextScreen screen;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      screen.Put(row, col, static_cast<std::uint8_t>(row * 7 + col),
                 static_cast<std::uint8_t>(col));
    }
  }
  return screen;
}

void ExpectBlank(const TextScreen& screen, int row, int from, int to, std::uint8_t attr) {
  for (int col = from; col <= to; ++col) {
    ASSERT_EQ(screen.At(row, col), (Cell{' ', attr})) << "row " << row << " col " << col;
  }
}

void ExpectAsPatterned(const TextScreen& screen, int row, int from, int to, int patternRow) {
  const TextScreen pattern = Patterned();
  for (int col = from; col <= to; ++col) {
    ASSERT_EQ(screen.At(row, col), pattern.At(patternRow, col)) << "row " << row << " col " << col;
  }
}

// The blanking of rows, of a row's end and of the rows a scroll brings in covers those cells
// exactly, in the attribute given, and leaves the rest.
TEST(TextScreen, BlanksCoverTheirCellsAndNoMore) {
  for (const int col : {1, 2, 8, 9, 33, 73, 79, 80}) {
    TextScreen screen = Patterned();
    screen.ClearToRowEnd(9, col, 0x1E);
    ExpectAsPatterned(screen, 9, 1, col - 1, 9);
    ExpectBlank(screen, 9, col, 80, 0x1E);
    ExpectAsPatterned(screen, 8, 1, 80, 8);
    ExpectAsPatterned(screen, 10, 1, 80, 10);
  }
  for (const auto& [top, bottom] : {std::pair{1, 25}, {1, 23}, {5, 5}, {24, 25}, {0, 30}}) {
    TextScreen screen = Patterned();
    screen.ClearRows(top, bottom, 0x4F);
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      if (row >= top && row <= bottom) {
        ExpectBlank(screen, row, 1, 80, 0x4F);
      } else {
        ExpectAsPatterned(screen, row, 1, 80, row);
      }
    }
  }
  for (const int lines : {1, 2, 5, 23, 40}) {
    TextScreen screen = Patterned();
    screen.SetWindow(2, 24);
    screen.ScrollWindow(lines, 0x2A);
    const int moved = std::min(lines, 23);
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      if (row < 2 || row > 24) {
        ExpectAsPatterned(screen, row, 1, 80, row);
      } else if (row <= 24 - moved) {
        ExpectAsPatterned(screen, row, 1, 80, row + moved);
      } else {
        ExpectBlank(screen, row, 1, 80, 0x2A);
      }
    }
  }
}

}  // namespace
}  // namespace platform
