// DORINFOx.DEF, the 13-line drop file of RBBS-PC, QuickBBS and many others; x is the node.
// Its speed line is "2400 BAUD,N,8,1" and only a line with a blank gives a speed; the graphics
// line is 0 for plain text. A local call is written back with COM0 as its port.
#include <algorithm>
#include <array>

#include "dropfiles/line_rules.h"
#include "dropfiles/text_drop_files.h"
#include "platform/system/text_number.h"

namespace dropfiles {
namespace {

enum Special : int {
  kSystemName = 1,  // the BBS's name, written without blanks at its ends
  kComPort,         // COM1 ..., the port taken after the speed line
  kSpeed,           // the speed before the first blank
  kLastName,        // completes the caller's full name
  kGraphics,        // 0: colour off
  kTimeLeft,        // minutes allowed when read; minutes left when written
};

using R = CallerRecord;
constexpr std::array<LineRule, kDorInfoLines> kLines = {{
    SpecialLine(kSystemName),                       // 1  BBS name, trimmed when written
    TextLine(&R::dorInfoSysopFirst),                // 2
    TextLine(&R::dorInfoSysopLast),                 // 3
    SpecialLine(kComPort),                          // 4
    SpecialLine(kSpeed),                            // 5
    TextLine(&R::recordLockingText),                // 6
    TextLine(&R::firstName),                        // 7
    SpecialLine(kLastName),                         // 8
    TextLine(&R::city),                             // 9
    SpecialLine(kGraphics),                         // 10
    Int32Line(&R::securityLevel, /*marked=*/true),  // 11
    SpecialLine(kTimeLeft),                         // 12
    TextLine(&R::dorInfoLine13),                    // 13 written only when the file had it
}};

void ReadSpecial(int special, const std::string& line, CallerRecord& record) {
  switch (special) {
    case kSystemName:
      record.systemName = line;
      break;
    case kComPort:
      record.comPortText = line;
      break;
    case kSpeed: {
      record.baudText = line;
      const std::size_t blank = line.find(' ');
      if (blank != std::string::npos) record.baudRate = line.substr(0, blank);
      break;
    }
    case kLastName:
      record.lastName = line;
      record.userName = record.firstName + " " + line;
      break;
    case kGraphics: {
      record.graphicsMode = line;
      const std::size_t first = line.find_first_not_of(' ');
      record.colourFlag = first != std::string::npos && line.substr(first) == "0" ? 0 : -1;
      break;
    }
    case kTimeLeft:
      record.minutesAllowed = platform::ToInt16(line);
      break;
  }
}

void WriteSpecial(int special, const CallerRecord& record, const WriteBackValues& times,
                  DropFileWriter& out) {
  switch (special) {
    case kSystemName:
      out.Line(TrimBlanks(record.systemName));
      break;
    case kComPort:
      out.Line(times.localMode ? std::string_view("COM0") : std::string_view(record.comPortText));
      break;
    case kSpeed:
      out.Line(record.baudText);
      break;
    case kLastName:
      out.Line(record.lastName);
      break;
    case kGraphics:
      out.Line(record.graphicsMode);
      break;
    case kTimeLeft:
      out.Number(times.minutesLeft, /*marked=*/true);
      break;
  }
}

}  // namespace

void ReadDorInfo(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                 CallerRecord& record, ReadNotes* notes) {
  record.dropFileType = DropFileType::DorInfoDef;
  NoteMissingLines(fileLines.size(), kDorInfoLines - 1, notes);
  ReadLines(kLines, DropLines(fileLines, kDorInfoLines, /*trim=*/true), ReadSpecial, record, notes);
  TakeComPort(record.comPortText, record);
  // The node is the x of DORINFOx.DEF: the 8th of the path's last twelve characters.
  const std::string_view path = record.dropFilePath;
  const std::string_view name = path.substr(path.size() - std::min<std::size_t>(12, path.size()));
  const std::int16_t node = name.size() >= 8 ? platform::ToInt16(name.substr(7, 1)) : 0;
  record.nodeNumber = std::max<std::int16_t>(node, 1);
  record.localDisplay = -1;
  record.lockedRate = record.baudRate;
  TakeLogonTimeFromClock(now, record);
  record.timesOn = 1;
  record.lastCallDate = "01-01-80";
}

std::string WriteDorInfo(const CallerRecord& record, const WriteBackValues& times) {
  DropFileWriter out;
  WriteLines(kLines, record.dorInfoLine13.empty() ? 12 : 13, record, times, WriteSpecial, out);
  return out.Bytes();
}

}  // namespace dropfiles
