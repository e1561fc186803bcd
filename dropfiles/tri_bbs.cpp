// TRIBBS.SYS, the 18-line drop file of TriBBS. Its lines are taken as written, blanks and all,
// except the few whose rule trims them; a speed of 0 marks a local logon, and a locked speed of
// 0 means the same as the connect speed.
#include <array>

#include "dropfiles/line_rules.h"
#include "dropfiles/text_drop_files.h"
#include "platform/system/text_number.h"

namespace dropfiles {
namespace {

enum Special : int {
  kName = 1,        // the full name; the first name is the part before its first blank
  kExpert,          // trimmed
  kAnsi,            // Y: ANSI on
  kTimeLeft,        // minutes allowed when read; minutes left when written
  kSpeed,           // 0: a local logon
  kLockedSpeed,     // 0: the connect speed
  kErrorCorrected,  // Y: an error-correcting connection
  kSysopName,       // trimmed
};

using R = CallerRecord;
constexpr std::array<LineRule, kTriBbsLines> kLines = {{
    Int16Line(&R::recordNumber),   // 1
    SpecialLine(kName),            // 2
    TextLine(&R::password),        // 3
    Int32Line(&R::securityLevel),  // 4
    SpecialLine(kExpert),          // 5
    SpecialLine(kAnsi),            // 6
    SpecialLine(kTimeLeft),        // 7
    TextLine(&R::homePhone),       // 8
    TextLine(&R::city),            // 9
    TextLine(&R::birthDate),       // 10
    Int16Line(&R::nodeNumber),     // 11
    Int16Line(&R::comPort),        // 12
    SpecialLine(kSpeed),           // 13
    SpecialLine(kLockedSpeed),     // 14
    TextLine(&R::triBbsLine15),    // 15
    SpecialLine(kErrorCorrected),  // 16
    TextLine(&R::systemName),      // 17
    SpecialLine(kSysopName),       // 18
}};

void ReadSpecial(int special, const std::string& line, CallerRecord& record) {
  switch (special) {
    case kName: {
      record.userName = line;
      const std::size_t blank = line.find(' ');
      if (blank != std::string::npos) record.firstName = line.substr(0, blank);
      break;
    }
    case kExpert:
      record.expertMode = TrimBlanks(line);
      break;
    case kAnsi:
      record.ansiFlag = TrimBlanks(line) == "Y" ? -1 : 0;
      break;
    case kTimeLeft:
      record.minutesAllowed = platform::ToInt16(line);
      break;
    case kSpeed:
      record.baudRate = line == "0" ? std::string("LOCAL") : line;
      break;
    case kLockedSpeed:
      record.lockedRate = line == "0" ? record.baudRate : line;
      break;
    case kErrorCorrected:
      record.errorCorrected = TrimBlanks(line) == "Y" ? -1 : 0;
      break;
    case kSysopName:
      record.sysopName = TrimBlanks(line);
      break;
  }
}

void WriteSpecial(int special, const CallerRecord& record, const WriteBackValues& times,
                  DropFileWriter& out) {
  switch (special) {
    case kName:
      out.Line(record.userName);
      break;
    case kExpert:
      out.Line(record.expertMode);
      break;
    case kAnsi:
      out.YesNo(record.ansiFlag == -1);
      break;
    case kTimeLeft:
      out.Number(times.minutesLeft);
      break;
    case kSpeed:
      out.Line(record.baudRate == "LOCAL" ? std::string_view("0")
                                          : std::string_view(record.baudRate));
      break;
    case kLockedSpeed:
      out.Line(record.lockedRate == "LOCAL" ? std::string_view("0")
                                            : std::string_view(record.lockedRate));
      break;
    case kErrorCorrected:
      out.YesNo(record.errorCorrected == -1);
      break;
    case kSysopName:
      out.Line(record.sysopName);
      break;
  }
}

}  // namespace

void ReadTriBbs(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                CallerRecord& record, ReadNotes* notes) {
  record.dropFileType = DropFileType::TriBbsSys;
  NoteMissingLines(fileLines.size(), kTriBbsLines, notes);
  ReadLines(kLines, DropLines(fileLines, kTriBbsLines, /*trim=*/false), ReadSpecial, record, notes);
  record.localDisplay = -1;
  TakeLogonTimeFromClock(now, record);
  record.timesOn = 1;
  record.lastCallDate = "01-01-80";
}

std::string WriteTriBbs(const CallerRecord& record, const WriteBackValues& times) {
  DropFileWriter out;
  WriteLines(kLines, kTriBbsLines, record, times, WriteSpecial, out);
  return out.Bytes();
}

}  // namespace dropfiles
