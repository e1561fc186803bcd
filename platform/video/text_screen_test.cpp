#include "platform/video/text_screen.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace platform
