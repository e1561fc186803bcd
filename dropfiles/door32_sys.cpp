// DOOR32.SYS, the 11-line drop file of the BBS packages that run doors on a telnet socket:
// comm type, comm or socket handle, speed, the BBS package, the caller's record number, real
// name and alias, security level, minutes left, emulation and node. The BBS keeps its own
// user record and never reads the file back, so it is not written back.
#include <array>

#include "dropfiles/line_rules.h"
#include "dropfiles/text_drop_files.h"
#include "platform/system/text_number.h"

namespace dropfiles {
namespace {

enum Special : int {
  kCommType = 1,  // 0 local, 1 serial, 2 telnet
  kHandle,        // the COM port, or the socket's descriptor
  kSpeed,         // the connect speed; a local logon is "LOCAL" whatever it says
  kEmulation,     // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 MaxGraphics: ANSI from 1 up
};

using R = CallerRecord;
constexpr std::array<LineRule, kDoor32SysLines> kLines = {{
    SpecialLine(kCommType),         // 1  comm type
    SpecialLine(kHandle),           // 2  comm or socket handle
    SpecialLine(kSpeed),            // 3  baud rate
    TextLine(&R::bbsSoftware),      // 4  BBS software name and version
    Int16Line(&R::recordNumber),    // 5  user record number
    TextLine(&R::userName),         // 6  real name
    TextLine(&R::aliasName),        // 7  alias
    Int32Line(&R::securityLevel),   // 8  security level
    Int16Line(&R::minutesAllowed),  // 9  minutes left
    SpecialLine(kEmulation),        // 10 emulation
    Int16Line(&R::nodeNumber),      // 11 node number
}};

void ReadSpecial(int special, const std::string& line, CallerRecord& record) {
  switch (special) {
    case kCommType:
      record.commType = platform::ToInt16(line);
      break;
    case kHandle:
      record.commHandle = platform::ToInt32(line);
      break;
    case kSpeed:
      record.baudText = line;
      record.baudRate = line;
      break;
    case kEmulation: {
      record.graphicsMode = line;
      const std::int16_t flag = platform::ToInt16(line) >= 1 ? -1 : 0;
      record.ansiFlag = flag;
      record.colourFlag = flag;
      break;
    }
  }
}

}  // namespace

void ReadDoor32Sys(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                   CallerRecord& record, ReadNotes* notes) {
  record.dropFileType = DropFileType::Door32Sys;
  NoteMissingLines(fileLines.size(), kDoor32SysLines, notes);
  ReadLines(kLines, DropLines(fileLines, kDoor32SysLines, /*trim=*/true), ReadSpecial, record,
            notes);
  record.localDisplay = -1;
  switch (static_cast<CommType>(record.commType)) {
    case CommType::Serial:
      TakeComPort("COM" + std::to_string(record.commHandle), record);
      if (record.comPort != 0) record.comPortText = "COM" + std::to_string(record.comPort);
      break;
    case CommType::Telnet:
      record.comPort = 1;
      record.comPortText.clear();
      break;
    case CommType::Local:
    default:
      record.comPort = 0;
      record.comPortText.clear();
      record.baudRate = "LOCAL";
      break;
  }
  TakeLogonTimeFromClock(now, record);
}

}  // namespace dropfiles
