// The sysop's two status rows, 24 and 25 of the local screen: the status line with the
// caller's vital data and the help line with the sysop's keys. What the rows show comes in as
// plain values gathered by the door kit; building the rows is pure (values in, 160 cells
// out); drawing them writes the local screen only, never the caller, never rows 1 to 23.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/video/text_screen.h"
#include "screen/display.h"

namespace screen {

struct StatusLineValues {
  int nodeNumber = 0;
  std::string baudRate;         // the connect speed as text, "LOCAL" in a local call
  bool errorCorrected = false;  // a remote error-correcting connection: "E" after the speed
  std::string userName;
  std::string title;  // product name and version, "Noosecraft v1.2"
  int minutesOn = 0;  // minutes since the caller's logon
  // PCBOARD.SYS and USERS.SYS calls: the sysop flag (" ", "N" or "X") blinks in column 74.
  bool showSysopFlag = false;
  std::string sysopFlag;
  std::string logonTime;  // hh:mm
  bool ansi = false;      // "G" (graphics) in column 1 of row 25, else "A"
  std::string lastCallDate;
  // Inside "Sec(...)": the number of the drop-file format read (0 in a local call, 1
  // PCBOARD.SYS, 3 DOOR.SYS, ...), short enough to leave the level its room before column 27.
  std::int16_t dropFileType = 0;
  std::int32_t securityLevel = 0;
  int timesOn = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  int minutesLeft = 0;
  std::string clock;  // hh:mm now

  bool operator==(const StatusLineValues&) const = default;
};

struct HelpLineValues {
  int nodeNumber = 0;
  bool pcboard = false;  // PCBOARD.SYS or USERS.SYS: the ALT-N and ALT-X keys are listed
  bool printerOn = false;
  bool pageBell = false;
  bool callerAlarm = false;
};

// Rows 24 and 25, 80 cells each.
struct StatusRows {
  static constexpr int kFirstRow = 24;
  std::array<platform::Cell, 2 * platform::TextScreen::kCols> cells{};

  platform::Cell& At(int row, int col) {
    return cells[static_cast<std::size_t>((row - kFirstRow) * platform::TextScreen::kCols +
                                          (col - 1))];
  }
  const platform::Cell& At(int row, int col) const {
    return cells[static_cast<std::size_t>((row - kFirstRow) * platform::TextScreen::kCols +
                                          (col - 1))];
  }
};

// The bars are black on light grey, the node number yellow on red, the sysop flag blinks
// black on light grey.
inline constexpr std::uint8_t kStatusBar = 0x70;
inline constexpr std::uint8_t kStatusNode = 0x4E;
inline constexpr std::uint8_t kStatusFlag = 0xF0;

StatusRows StatusLineRows(const StatusLineValues& values);
StatusRows HelpLineRows(const HelpLineValues& values);

// The status rows a call built last and the values they were built from. A refresh every half
// minute and every clear of the screen draws the status line, whose values change once a
// minute at most: the same values draw the rows already built.
class KeptStatusRows {
 public:
  // StatusLineRows(values), built again only when the values are not the last ones.
  const StatusRows& RowsOf(const StatusLineValues& values);

 private:
  bool built_ = false;
  StatusLineValues values_;
  StatusRows rows_;
};

// Puts the rows on the local screen, then gives the text window back to rows 1 to 23, white
// on black, with the cursor shown at the output position.
void DrawStatusRows(Display& display, const StatusRows& rows);

}  // namespace screen
