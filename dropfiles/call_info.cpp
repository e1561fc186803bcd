// CALLINFO.BBS, the 36-line drop file of WildCat!. Its speed line holds a code (0 for 2400,
// 5 for a local logon) rather than the speed, line 28 may say LOCAL, and lines 31 to 36 are
// missing from the files of older versions, which leave those fields as they were.
#include <array>

#include "dropfiles/line_rules.h"
#include "dropfiles/text_drop_files.h"
#include "platform/system/fixed_text.h"
#include "platform/system/text_number.h"

namespace dropfiles {
namespace {

enum Special : int {
  kSpeedCode = 1,  // the code of the connect speed
  kTimeLeft,       // minutes allowed when read; minutes left when written
  kGraphics,       // "COLOR" switches colour on
  kMinutesOn,      // not read (the BBS's minutes used); the minutes on when written
  kLogonTime,      // HH:MM at its start
  kLastCall,       // MM/DD/YY, taken as MM-DD-YY
  kLocalMark,      // LOCAL marks a local logon
  kComPort,        // COM1 ...
  kConnect,        // MNP means an error-correcting connection
  kNode,           // 1 unless the line gives a node
};

using R = CallerRecord;
constexpr std::array<LineRule, kCallInfoLines> kLines = {{
    TextLine(&R::userName),               // 1
    SpecialLine(kSpeedCode),              // 2
    TextLine(&R::city),                   // 3
    Int32Line(&R::securityLevel),         // 4
    SpecialLine(kTimeLeft),               // 5
    SpecialLine(kGraphics),               // 6  COLOR or MONO
    TextLine(&R::password),               // 7
    Int16Line(&R::recordNumber),          // 8
    SpecialLine(kMinutesOn),              // 9
    TextLine(&R::callInfoLine10),         // 10
    SpecialLine(kLogonTime),              // 11
    TextLine(&R::conferencesJoined),      // 12
    Int32Line(&R::filesDownloadedToday),  // 13
    Int32Line(&R::dailyDownloadLimitK),   // 14
    Int32Line(&R::downloadKToday),        // 15
    Int32Line(&R::callInfoLine16),        // 16
    TextLine(&R::homePhone),              // 17
    SpecialLine(kLastCall),               // 18
    TextLine(&R::expertMode),             // 19
    TextLine(&R::protocol),               // 20
    TextLine(&R::lastScanDate),           // 21
    Int16Line(&R::timesOn),               // 22
    Int16Line(&R::pageLength),            // 23
    TextLine(&R::callInfoLine24),         // 24
    Int32Line(&R::uploads),               // 25
    Int32Line(&R::downloads),             // 26
    TextLine(&R::callInfoLine27),         // 27
    SpecialLine(kLocalMark),              // 28
    SpecialLine(kComPort),                // 29
    TextLine(&R::birthDate),              // 30
    TextIfAnyLine(&R::lockedRate),        // 31
    TextIfAnyLine(&R::callInfoLine32),    // 32
    SpecialLine(kConnect),                // 33
    TextIfAnyLine(&R::callInfoLine34),    // 34
    SpecialLine(kNode),                   // 35
    TextIfAnyLine(&R::callInfoLine36),    // 36
}};

struct SpeedCode {
  platform::FixedText<1> code;
  platform::FixedText<5> speed;
};
constexpr std::array<SpeedCode, 6> kSpeedCodes = {{
    {"0", "2400"},
    {"1", "300"},
    {"2", "1200"},
    {"3", "9600"},
    {"4", "19200"},
    {"5", "LOCAL"},
}};

void ReadSpecial(int special, const std::string& line, CallerRecord& record) {
  switch (special) {
    case kSpeedCode:
      record.baudRate = line;
      for (const SpeedCode& c : kSpeedCodes) {
        if (line == c.code) record.baudRate = c.speed;
      }
      break;
    case kTimeLeft:
      record.minutesAllowed = platform::ToInt16(line);
      break;
    case kGraphics:
      record.graphicsMode = line;
      record.colourFlag = line == "COLOR" ? -1 : 0;
      break;
    case kMinutesOn:
      break;
    case kLogonTime:
      record.callInfoLine11 = line;
      TakeLogonTime(line, record);
      break;
    case kLastCall:
      record.lastCallDateText = line;
      record.lastCallDate = line.substr(0, 8);
      for (char& c : record.lastCallDate) {
        if (c == '/') c = '-';
      }
      break;
    case kLocalMark:
      record.callInfoLine28 = line;
      if (platform::UpperCase(line) == "LOCAL") record.baudRate = "LOCAL";
      break;
    case kComPort:
      record.comPortText = line;
      TakeComPort(line, record);
      break;
    case kConnect:
      if (line.empty()) break;
      record.connectText = line;
      if (line.find("MNP") != std::string::npos) record.errorCorrected = -1;
      break;
    case kNode:
      record.nodeNumber = 1;
      if (!line.empty()) record.nodeNumber = std::max<std::int16_t>(platform::ToInt16(line), 1);
      break;
  }
}

void WriteSpecial(int special, const CallerRecord& record, const WriteBackValues& times,
                  DropFileWriter& out) {
  switch (special) {
    case kSpeedCode: {
      std::string_view line = record.baudRate;
      for (const SpeedCode& c : kSpeedCodes) {
        if (record.baudRate == c.speed) line = c.code;
      }
      out.Line(line);
      break;
    }
    case kTimeLeft:
      out.Number(times.minutesLeft);
      break;
    case kGraphics:
      out.Line(record.graphicsMode);
      break;
    case kMinutesOn:
      out.Number(times.minutesOn);
      break;
    case kLogonTime:
      out.Line(record.callInfoLine11);
      break;
    case kLastCall:
      out.Line(record.lastCallDateText);
      break;
    case kLocalMark:
      out.Line(record.callInfoLine28);
      break;
    case kComPort:
      out.Line(record.comPortText);
      break;
    case kConnect:
      out.Line(record.connectText);
      break;
    case kNode:
      out.Number(record.nodeNumber);
      break;
  }
}

}  // namespace

void ReadCallInfo(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                  CallerRecord& record, ReadNotes* notes) {
  record.dropFileType = DropFileType::CallInfoBbs;
  NoteMissingLines(fileLines.size(), kCallInfoLines, notes);
  ReadLines(kLines, DropLines(fileLines, kCallInfoLines, /*trim=*/true), ReadSpecial, record,
            notes);
  record.localDisplay = -1;
  // A file cut short before line 11 gives no logon time: the minutes on count from now.
  if (record.logonTimeText.empty()) TakeLogonTimeFromClock(now, record);
}

std::string WriteCallInfo(const CallerRecord& record, const WriteBackValues& times) {
  DropFileWriter out;
  WriteLines(kLines, kCallInfoLines, record, times, WriteSpecial, out);
  return out.Bytes();
}

}  // namespace dropfiles
