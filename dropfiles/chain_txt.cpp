// CHAIN.TXT, the 29-line drop file of WWIV. The door reads a few lines and never writes it
// back. Its time line is in seconds, its speed line says KB for a local logon, and it gives no
// logon time that the door takes: the minutes on count from the moment the file is read.
#include <algorithm>
#include <array>
#include <cstdint>

#include "dropfiles/line_rules.h"
#include "dropfiles/text_drop_files.h"
#include "platform/system/text_number.h"

namespace dropfiles {
namespace {

enum Special : int {
  kColour = 1,  // a 1 anywhere switches colour on; otherwise colour stays as it was
  kSecondsLeft,
  kSpeed,  // "KB" marks a local logon
};

using R = CallerRecord;
constexpr std::array<LineRule, kChainTxtLines> kLines = {{
    UnusedLine(),                  // 1  user number
    UnusedLine(),                  // 2  alias
    TextLine(&R::userName),        // 3
    UnusedLine(),                  // 4
    UnusedLine(),                  // 5
    UnusedLine(),                  // 6
    UnusedLine(),                  // 7
    TextLine(&R::lastCallDate),    // 8
    UnusedLine(),                  // 9
    UnusedLine(),                  // 10
    Int32Line(&R::securityLevel),  // 11
    UnusedLine(),                  // 12
    UnusedLine(),                  // 13
    SpecialLine(kColour),          // 14 ANSI
    UnusedLine(),                  // 15
    SpecialLine(kSecondsLeft),     // 16
    UnusedLine(),                  // 17
    UnusedLine(),                  // 18
    UnusedLine(),                  // 19
    SpecialLine(kSpeed),           // 20
    Int16Line(&R::comPort),        // 21
    UnusedLine(),                  // 22
    UnusedLine(),                  // 23
    UnusedLine(),                  // 24 logon time, seconds since midnight
    UnusedLine(),                  // 25
    UnusedLine(),                  // 26
    Int32Line(&R::uploads),        // 27
    UnusedLine(),                  // 28
    Int32Line(&R::downloads),      // 29
}};

void ReadSpecial(int special, const std::string& line, CallerRecord& record) {
  switch (special) {
    case kColour:
      if (line.find('1') != std::string::npos) record.colourFlag = -1;
      break;
    case kSecondsLeft:
      record.minutesAllowed = static_cast<std::int16_t>(
          std::clamp<std::int32_t>(platform::ToInt32(line) / 60, INT16_MIN, INT16_MAX));
      break;
    case kSpeed:
      record.baudText = line;
      record.baudRate = line.find("KB") != std::string::npos ? std::string("LOCAL") : line;
      break;
  }
}

}  // namespace

void ReadChainTxt(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                  CallerRecord& record, ReadNotes* notes) {
  record.dropFileType = DropFileType::ChainTxt;
  NoteMissingLines(fileLines.size(), kChainTxtLines, notes);
  ReadLines(kLines, DropLines(fileLines, kChainTxtLines, /*trim=*/true), ReadSpecial, record,
            notes);
  record.localDisplay = -1;
  record.nodeNumber = 1;
  TakeLogonTimeFromClock(now, record);
}

}  // namespace dropfiles
