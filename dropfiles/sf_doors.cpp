// SFDOORS.DAT, the 33-line drop file of Spitfire. A speed of 0 marks a local logon, the ANSI
// line says TRUE or FALSE, and the logon time is given in seconds since midnight. The file
// gives no previous-call date and no count of calls: today and 1 stand in for them.
#include <array>

#include "dropfiles/line_rules.h"
#include "dropfiles/text_drop_files.h"
#include "platform/system/text_number.h"

namespace dropfiles {
namespace {

enum Special : int {
  kSpeed = 1,       // 0: a local logon
  kTimeLeft,        // minutes allowed when read; minutes left when written
  kAnsi,            // TRUE: ANSI and colour on
  kLogonSeconds,    // seconds since midnight, also shown as H:M
  kErrorCorrected,  // TRUE: an error-correcting connection
};

using R = CallerRecord;
constexpr std::array<LineRule, kSfDoorsLines> kLines = {{
    Int16Line(&R::recordNumber),          // 1
    TextLine(&R::userName),               // 2
    TextLine(&R::password),               // 3
    TextLine(&R::firstName),              // 4
    SpecialLine(kSpeed),                  // 5
    Int16Line(&R::comPort),               // 6
    SpecialLine(kTimeLeft),               // 7
    Int32Line(&R::sfDoorsLine8),          // 8
    TextLine(&R::sfDoorsLine9),           // 9
    SpecialLine(kAnsi),                   // 10
    Int32Line(&R::securityLevel),         // 11
    Int32Line(&R::uploads),               // 12
    Int32Line(&R::downloads),             // 13
    Int16Line(&R::sfDoorsLine14),         // 14
    SpecialLine(kLogonSeconds),           // 15
    Int32Line(&R::sfDoorsLine16),         // 16 a time, kept in the file's own unit
    TextLine(&R::sfDoorsLine17),          // 17
    TextLine(&R::sfDoorsLine18),          // 18
    TextLine(&R::sfDoorsLine19),          // 19
    TextLine(&R::sfDoorsLine20),          // 20
    SpecialLine(kErrorCorrected),         // 21
    TextLine(&R::sfDoorsLine22),          // 22
    TextLine(&R::sfDoorsLine23),          // 23
    Int16Line(&R::nodeNumber),            // 24
    Int32Line(&R::sfDoorsLine25),         // 25
    Int32Line(&R::filesDownloadedToday),  // 26
    Int32Line(&R::dailyDownloadLimitK),   // 27
    Int32Line(&R::downloadKToday),        // 28
    Int32Line(&R::totalUploadK),          // 29
    Int32Line(&R::totalDownloadK),        // 30
    TextLine(&R::homePhone),              // 31
    TextLine(&R::city),                   // 32
    TextIfAnyLine(&R::dorInfoLine13),     // 33 written only when known
}};

void ReadSpecial(int special, const std::string& line, CallerRecord& record) {
  switch (special) {
    case kSpeed:
      record.baudRate = platform::ToInt32(line) == 0 ? std::string("LOCAL") : line;
      break;
    case kTimeLeft:
      record.minutesAllowed = platform::ToInt16(line);
      break;
    case kAnsi:
      record.ansiText = line;
      if (platform::UpperCase(line) == "TRUE") {
        record.ansiFlag = -1;
        record.colourFlag = -1;
      }
      break;
    case kLogonSeconds: {
      // 32700 seconds give 9:5: the whole hours and the whole minutes, no leading zeros.
      record.logonSeconds = platform::ToInt32(line);
      const std::int32_t hours = record.logonSeconds / 3600;
      const std::int32_t minutes = record.logonSeconds % 3600 / 60;
      record.logonTimeText = platform::NumberText(hours) + ":" + platform::NumberText(minutes);
      break;
    }
    case kErrorCorrected:
      if (platform::UpperCase(line) == "TRUE") record.errorCorrected = 1;
      break;
  }
}

void WriteSpecial(int special, const CallerRecord& record, const WriteBackValues& times,
                  DropFileWriter& out) {
  switch (special) {
    case kSpeed:
      out.Line(record.baudRate == "LOCAL" ? std::string_view("0")
                                          : std::string_view(record.baudRate));
      break;
    case kTimeLeft:
      out.Number(times.minutesLeft);
      break;
    case kAnsi:
      out.Line(record.ansiText);
      break;
    case kLogonSeconds:
      out.Number(record.logonSeconds);
      break;
    case kErrorCorrected:
      out.Line(record.errorCorrected == 1 ? "TRUE" : "FALSE");
      break;
  }
}

}  // namespace

void ReadSfDoors(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                 CallerRecord& record, ReadNotes* notes) {
  record.dropFileType = DropFileType::SfDoorsDat;
  record.localDisplay = -1;
  record.lastCallDate = ShortDate(now);
  TakeLogonTimeFromClock(now, record);  // the minute of the day stays the clock's
  record.timesOn = 1;
  NoteMissingLines(fileLines.size(), kSfDoorsLines - 1, notes);
  ReadLines(kLines, DropLines(fileLines, kSfDoorsLines, /*trim=*/true), ReadSpecial, record, notes);
}

std::string WriteSfDoors(const CallerRecord& record, const WriteBackValues& times) {
  DropFileWriter out;
  WriteLines(kLines, record.dorInfoLine13.empty() ? 32 : 33, record, times, WriteSpecial, out);
  return out.Bytes();
}

}  // namespace dropfiles
