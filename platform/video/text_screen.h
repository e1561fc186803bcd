// The PC's colour text video memory: 80 x 25 cells of a CP437 character and an attribute
// byte (bits 0-3 foreground, 4-6 background, 7 blink), a cursor and a text window inside
// which teletype output scrolls. Rows and columns are 1-based, as on the door's screen.
// No I/O: the console renders this memory, the ANSI driver and the BIOS routines write it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  using Cells = std::array<Cell, kRows * kCols>;

  TextScreen();

  // BIOS write character and attribute / read character and attribute. Out-of-range cells
  // are ignored on write and read back as a blank.
  void Put(int row, int col, std::uint8_t ch, std::uint8_t attr);
  Cell At(int row, int col) const;
  // Writes `chars` along one row from (row, col) in `attr`, as Put does one cell at a time;
  // what would fall past column 80 is dropped.
  void PutRun(int row, int col, std::string_view chars, std::uint8_t attr);
  // PutRun of a run that is on the screen and ends on its row, as the cursor's run of a driver
  // is: a few cells are put there in line.
  void PutRunOnRow(int row, int col, std::string_view chars, std::uint8_t attr) {
    if (chars.size() > 8) {
      PutRun(row, col, chars, attr);
      return;
    }
    Cell* cell = cells_.data() + (row - 1) * kCols + (col - 1);
    for (const char ch : chars) *cell++ = Cell{static_cast<std::uint8_t>(ch), attr};
  }
  // Writes `cells` along one row from (row, col), as Put does one at a time; what would fall
  // past column 80 is dropped.
  void PutCells(int row, int col, std::span<const Cell> cells);
  // Blanks one row from `col` to column 80 in `attr`.
  void ClearToRowEnd(int row, int col, std::uint8_t attr);

  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }
  void SetCursor(int row, int col) {  // clamped to the screen
    cursorRow_ = row < 1 ? 1 : (row > kRows ? kRows : row);
    cursorCol_ = col < 1 ? 1 : (col > kCols ? kCols : col);
  }
  bool CursorVisible() const { return cursorVisible_; }
  void ShowCursor(bool visible) { cursorVisible_ = visible; }

  // The text window: rows top..bottom scroll; rows outside it are never touched by
  // teletype output or clearing of the window. Clamped to the screen; top > bottom is ignored.
  void SetWindow(int top, int bottom);
  int WindowTop() const { return windowTop_; }
  int WindowBottom() const { return windowBottom_; }

  // Colour used by teletype output.
  std::uint8_t Attribute() const { return attribute_; }
  void SetAttribute(std::uint8_t attr) { attribute_ = attr; }

  // BIOS teletype: CR, LF, BS and BEL act, every other byte is drawn at the cursor in the
  // current attribute; the cursor wraps at column 80 and the window scrolls at its bottom.
  void Teletype(std::uint8_t ch);
  // Moves the cursor down one row; on the window's bottom row the window scrolls instead,
  // the new row blank in `attr`. Below the window the cursor stops at row 25.
  void LineFeed(std::uint8_t attr);
  // Scrolls the window up by `lines`, filling new rows with blanks in `attr`.
  void ScrollWindow(int lines, std::uint8_t attr);
  // Blanks rows top..bottom (clamped to the screen) in `attr`.
  void ClearRows(int top, int bottom, std::uint8_t attr);
  void ClearWindow(std::uint8_t attr) { ClearRows(windowTop_, windowBottom_, attr); }

  const Cells& AllCells() const { return cells_; }
  // The characters of one row, 80 bytes, for tests and screen comparisons.
  std::string RowText(int row) const;

  // Bells rung since the last call (the console turns them into a terminal bell).
  int TakeBells();

 private:
  Cells cells_;
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  bool cursorVisible_ = true;
  int windowTop_ = 1;
  int windowBottom_ = kRows;
  std::uint8_t attribute_ = 0x07;
  int bells_ = 0;
};

}  // namespace platform
