// The sysop's status rows.
#include "screen/status_rows.h"

#include <span>
#include <string_view>

namespace screen {

namespace {

constexpr int kCols = platform::TextScreen::kCols;
// The first column of the minutes fields on both rows when they have four digits.
constexpr int kMinutesOnFirst = 70;

// Writes into the two rows as PRINT does after LOCATE and COLOR, except that text reaching past
// column 80 is cut off instead of wrapping into the next row (or scrolling the whole screen
// from row 25).
class RowWriter {
 public:
  explicit RowWriter(StatusRows& rows) : rows_(rows) {}

  RowWriter& At(int row, int col) {
    row_ = row;
    col_ = col;
    return *this;
  }
  RowWriter& Colour(std::uint8_t attr) {
    attr_ = attr;
    return *this;
  }
  // Text past `lastColumn` is cut off, and the position stops just after it.
  RowWriter& Put(std::string_view text, int lastColumn = kCols) {
    for (char ch : text) {
      if (col_ > lastColumn) break;
      if (col_ >= 1) rows_.At(row_, col_) = {static_cast<std::uint8_t>(ch), attr_};
      ++col_;
    }
    return *this;
  }
  int Column() const { return col_; }

 private:
  StatusRows& rows_;
  int row_ = StatusRows::kFirstRow;
  int col_ = 1;
  std::uint8_t attr_ = kStatusBar;
};

StatusRows BlankBars() {
  StatusRows rows;
  rows.cells.fill({' ', kStatusBar});
  return rows;
}

// The node number, two columns wide at least, yellow on red at row 24, column 1.
void PutNode(RowWriter& out, int node) {
  std::string text = std::to_string(node);
  if (node < 10) text += ' ';
  out.At(24, 1).Colour(kStatusNode).Put(text).Colour(kStatusBar);
}

// A number right-aligned so that its last digit is in column 73: a field of four from column
// 70 above 999, else of three from column 71; a wider number starts further left.
void PutEndingIn73(RowWriter& out, int row, int value) {
  std::string text = std::to_string(value);
  const std::size_t field = value > 999 ? 4 : 3;
  if (text.size() < field) text.insert(0, field - text.size(), ' ');
  out.At(row, 74 - static_cast<int>(text.size())).Put(text);
}

// Times on by size: with a thousands comma above 999, plain above 9, and a one-digit number
// with a blank before and after it (as PRINT shows a number).
std::string TimesOnText(int timesOn) {
  std::string digits = std::to_string(timesOn);
  if (timesOn > 999) {
    digits.insert(digits.size() - 3, 1, ',');
    return digits;
  }
  if (timesOn > 9) return digits;
  return " " + digits + " ";
}

std::string YesNo(bool on) {
  return on ? "Y" : "N";
}

}  // namespace

StatusRows StatusLineRows(const StatusLineValues& v) {
  StatusRows rows = BlankBars();
  RowWriter out(rows);
  PutNode(out, v.nodeNumber);
  // Speed, name and title end before the widest minutes-on field: a long name (or speed) is
  // cut where the title, two columns after it, still fits.
  const int titleLast = kMinutesOnFirst - 1;
  const int nameLast = titleLast - static_cast<int>(v.title.size()) - 2;
  out.Put("(" + v.baudRate, nameLast);
  if (v.errorCorrected) out.Put("E", nameLast);
  out.Put(") " + v.userName, nameLast);

  int titleColumn = (79 - static_cast<int>(v.title.size())) / 2;
  if (out.Column() > titleColumn) titleColumn = out.Column() + 2;
  out.At(24, titleColumn).Put(v.title, titleLast);

  PutEndingIn73(out, 24, v.minutesOn);
  if (v.showSysopFlag) {
    out.At(24, 74).Colour(kStatusFlag).Put(v.sysopFlag.empty() ? " " : v.sysopFlag.substr(0, 1));
    out.Colour(kStatusBar);
  }
  out.At(24, 75).Put(v.logonTime.substr(0, 5));  // hh:mm, without the seconds some BBSes add

  out.At(25, 1).Put(v.ansi ? "G" : "A");
  out.At(25, 3).Put("(" + v.lastCallDate + ")  ");
  out.At(25, 15).Put("Sec(" + std::to_string(v.dropFileType) +
                     ")=" + std::to_string(v.securityLevel));
  out.At(25, 27).Put("Times On=" + TimesOnText(v.timesOn));
  out.Put("  Up:Dn=" + std::to_string(v.uploads) + ":" + std::to_string(v.downloads));
  out.At(25, 60).Put("HOME=Help");
  PutEndingIn73(out, 25, v.minutesLeft);
  out.At(25, 75).Put(v.clock.substr(0, 5));
  return rows;
}

StatusRows HelpLineRows(const HelpLineValues& v) {
  StatusRows rows = BlankBars();
  RowWriter out(rows);
  PutNode(out, v.nodeNumber);
  // Characters 24 to 26 are the arrows up, down and right of code page 437; ESC (27) shows as
  // the arrow left.
  if (v.pcboard) {
    out.Put(
        "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1A = Level+   \x1B"
        " = Level-");
  } else {
    out.Put(
        " \x18 = Add Time     \x19 = Subtract Time     \x1A = Add Level     \x1B"
        " = Subtract Level ");
  }
  out.At(25, 1).Put(
      "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat");
  out.At(25, 12).Put(YesNo(v.printerOn));
  out.At(25, 24).Put(YesNo(v.pageBell));
  out.At(25, 47).Put(YesNo(v.callerAlarm));
  return rows;
}

const StatusRows& KeptStatusRows::RowsOf(const StatusLineValues& values) {
  if (!built_ || values != values_) {
    rows_ = StatusLineRows(values);
    values_ = values;
    built_ = true;
  }
  return rows_;
}

void DrawStatusRows(Display& display, const StatusRows& rows) {
  platform::TextScreen& local = display.Local();
  local.SetWindow(1, platform::TextScreen::kRows);
  local.ShowCursor(false);
  for (int row = StatusRows::kFirstRow; row <= platform::TextScreen::kRows; ++row) {
    local.PutCells(row, 1, std::span<const platform::Cell, kCols>(&rows.At(row, 1), kCols));
  }
  local.SetWindow(1, 23);
  local.SetAttribute(0x0F);
  display.PlaceCursor(display.cursorRow, display.cursorCol);
  local.ShowCursor(true);
}

}  // namespace screen
