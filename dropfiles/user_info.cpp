// USERINFO.DAT, a 19-line drop file that a BBS writes beside a DOOR.SYS: the door reads the
// DOOR.SYS first and this file over it, and writes back this file alone.
#include <array>

#include "dropfiles/line_rules.h"
#include "dropfiles/text_drop_files.h"
#include "platform/system/text_number.h"

namespace dropfiles {
namespace {

enum Special : int {
  kErrorCorrected = 1,  // Y: an error-correcting connection
  kLogonTime,           // HH:MM at its start
  kTimeLeft,            // minutes allowed when read; minutes left when written
  kLastScan,            // written without blanks at its ends
};

using R = CallerRecord;
constexpr std::array<LineRule, kUserInfoLines> kLines = {{
    TextLine(&R::userName),         // 1
    TextLine(&R::baudRate),         // 2
    TextLine(&R::callInfoLine27),   // 3
    TextLine(&R::doorSysLine39),    // 4
    SpecialLine(kErrorCorrected),   // 5
    SpecialLine(kLogonTime),        // 6
    TextLine(&R::callInfoLine10),   // 7
    SpecialLine(kTimeLeft),         // 8
    TextLine(&R::userInfoLine9),    // 9
    Int16Line(&R::lastConference),  // 10
    Int16Line(&R::userInfoLine11),  // 11
    TextLine(&R::userInfoLine12),   // 12
    Int16Line(&R::userInfoLine13),  // 13
    TextLine(&R::callInfoLine36),   // 14
    TextLine(&R::aliasName),        // 15
    TextLine(&R::userInfoLine16),   // 16
    Int32Line(&R::userInfoLine17),  // 17
    Int32Line(&R::userInfoLine18),  // 18
    SpecialLine(kLastScan),         // 19
}};

void ReadSpecial(int special, const std::string& line, CallerRecord& record) {
  switch (special) {
    case kErrorCorrected:
      record.errorCorrected = line == "Y" ? 1 : 0;
      break;
    case kLogonTime:
      record.callInfoLine11 = line;
      // A file cut short before line 6 keeps the logon time of the DOOR.SYS.
      if (!line.empty()) TakeLogonTime(line, record);
      break;
    case kTimeLeft:
      record.minutesAllowed = platform::ToInt16(line);
      break;
    case kLastScan:
      record.lastScanDate = line;
      break;
  }
}

void WriteSpecial(int special, const CallerRecord& record, const WriteBackValues& times,
                  DropFileWriter& out) {
  switch (special) {
    case kErrorCorrected:
      out.YesNo(record.errorCorrected == 1);
      break;
    case kLogonTime:
      out.Line(record.callInfoLine11);
      break;
    case kTimeLeft:
      out.Number(times.minutesLeft);
      break;
    case kLastScan:
      out.Line(TrimBlanks(record.lastScanDate));
      break;
  }
}

}  // namespace

void ReadUserInfo(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                  CallerRecord& record, ReadNotes* notes) {
  record.dropFileType = DropFileType::UserInfoDat;
  NoteMissingLines(fileLines.size(), kUserInfoLines, notes);
  ReadLines(kLines, DropLines(fileLines, kUserInfoLines, /*trim=*/true), ReadSpecial, record,
            notes);
  if (record.logonTimeText.empty()) TakeLogonTimeFromClock(now, record);
}

std::string WriteUserInfo(const CallerRecord& record, const WriteBackValues& times) {
  DropFileWriter out;
  WriteLines(kLines, kUserInfoLines, record, times, WriteSpecial, out);
  return out.Bytes();
}

}  // namespace dropfiles
