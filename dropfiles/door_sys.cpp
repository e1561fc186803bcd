// The DOOR.SYS line map, read and written from one table: line n of the file is entry n, with
// the field it fills and the way the line is read and written. Numbers beyond a field's range
// are clamped to it (a 16-bit field reads 99999 as 32767).
#include "dropfiles/door_sys.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "dropfiles/drop_file_text.h"
#include "platform/system/text_number.h"

namespace dropfiles {
namespace {

enum class Kind {
  Text,            // the line as it is
  Int16,           // a number
  Int32,           // a number
  YSwitch,         // -1 when "Y"; written Y when the field is -1
  ComPort,         // COM1: ... kept as text; the port number taken after the speed line
  Speed,           // the connect speed, kept as read and as baudRate
  LastCallDate,    // MM-DD-YY from either MM/DD/YY or MM-DD-YY
  TimeLeft,        // minutes allowed when read; the minutes left now when written
  Graphics,        // "GR" switches colour on
  Conference,      // written without leading blanks
  ErrorCorrected,  // 1 when "Y"; written Y when the field is 1
  LogonTime,       // HH:MM and its minute of the day
};

using TextField = std::string CallerRecord::*;
using Int16Field = std::int16_t CallerRecord::*;
using Int32Field = std::int32_t CallerRecord::*;

struct LineRule {
  Kind kind;
  TextField text = nullptr;
  Int16Field int16 = nullptr;
  Int32Field int32 = nullptr;
};

constexpr LineRule Text(TextField f) {
  return {Kind::Text, f};
}
constexpr LineRule Int16(Int16Field f) {
  return {Kind::Int16, nullptr, f};
}
constexpr LineRule Int32(Int32Field f) {
  return {Kind::Int32, nullptr, nullptr, f};
}
constexpr LineRule YSwitchOf(Int16Field f) {
  return {Kind::YSwitch, nullptr, f};
}
constexpr LineRule Special(Kind kind) {
  return {kind};
}

using R = CallerRecord;
constexpr std::array<LineRule, kDoorSysLines> kLines = {{
    Special(Kind::ComPort),           // 1  COM port
    Special(Kind::Speed),             // 2  connect speed
    Int16(&R::dataBits),              // 3
    Int16(&R::nodeNumber),            // 4
    Text(&R::lockedRate),             // 5  modem speed
    YSwitchOf(&R::localDisplay),      // 6  screen display
    YSwitchOf(&R::printerOn),         // 7
    YSwitchOf(&R::pageBell),          // 8
    YSwitchOf(&R::callerAlarm),       // 9
    Text(&R::userName),               // 10
    Text(&R::city),                   // 11
    Text(&R::homePhone),              // 12
    Text(&R::dataPhone),              // 13
    Text(&R::password),               // 14
    Int32(&R::securityLevel),         // 15
    Int16(&R::timesOn),               // 16
    Special(Kind::LastCallDate),      // 17
    Text(&R::secondsLeftText),        // 18 seconds left, carried unchanged
    Special(Kind::TimeLeft),          // 19 minutes left
    Special(Kind::Graphics),          // 20 GR, NG or 7E
    Int16(&R::pageLength),            // 21
    Text(&R::expertMode),             // 22
    Text(&R::conferencesJoined),      // 23
    Special(Kind::Conference),        // 24 conference exited to the door from
    Text(&R::expirationDate),         // 25
    Int16(&R::recordNumber),          // 26
    Text(&R::protocol),               // 27
    Int32(&R::uploads),               // 28
    Int32(&R::downloads),             // 29
    Int32(&R::downloadKToday),        // 30
    Int32(&R::dailyDownloadLimitK),   // 31 the last line of the old 31-line files
    Text(&R::birthDate),              // 32
    Text(&R::mainDirectory),          // 33
    Text(&R::genDirectory),           // 34
    Text(&R::doorSysSysopName),       // 35
    Text(&R::aliasName),              // 36
    Text(&R::eventTime),              // 37
    Special(Kind::ErrorCorrected),    // 38
    Text(&R::doorSysLine39),          // 39 ANSI supported
    Text(&R::recordLockingText),      // 40
    Int16(&R::defaultColor),          // 41
    Int16(&R::timeCredits),           // 42
    Text(&R::lastScanDate),           // 43
    Special(Kind::LogonTime),         // 44
    Text(&R::lastCallTime),           // 45
    Int16(&R::maxDailyFiles),         // 46
    Int32(&R::filesDownloadedToday),  // 47
    Int32(&R::totalUploadK),          // 48
    Int32(&R::totalDownloadK),        // 49
    Text(&R::userComment),            // 50
    Int16(&R::doorsOpened),           // 51
    Int16(&R::messagesLeft),          // 52
}};

std::string_view Slice(std::string_view text, std::size_t from, std::size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string_view{};
}

// Characters 1-2, "-", 4-5, "-", the last two: 12/21/93 and 12-21-93 both give 12-21-93,
// and 12/21/1993 too. The cut is made whatever the line holds, so an empty line gives "--".
std::string LastCallDateOf(std::string_view line) {
  std::string date(Slice(line, 0, 2));
  date += '-';
  date += Slice(line, 3, 2);
  date += '-';
  date += line.substr(line.size() - std::min<std::size_t>(2, line.size()));
  return date;
}

// A logon time without its seconds: BBSes of today write HH:MM:SS ("02:21:59"), whose last
// two characters are no minutes.
std::string_view HoursAndMinutes(std::string_view time) {
  const std::size_t first = time.find(':');
  if (first == std::string_view::npos) return time;
  return time.substr(0, time.find(':', first + 1));
}

void ReadLine(std::size_t n, const LineRule& rule, const std::string& line, CallerRecord& record,
              ReadNotes* notes) {
  switch (rule.kind) {
    case Kind::Text:
      record.*rule.text = line;
      break;
    case Kind::Int16:
      NoteNumber(n, line, INT16_MIN, INT16_MAX, notes);
      record.*rule.int16 = platform::ToInt16(line);
      break;
    case Kind::Int32:
      NoteNumber(n, line, INT32_MIN, INT32_MAX, notes);
      record.*rule.int32 = platform::ToInt32(line);
      break;
    case Kind::YSwitch:
      record.*rule.int16 = YSwitch(line);
      break;
    case Kind::ComPort:
      record.comPortText = line;
      break;
    case Kind::Speed:
      record.baudAsRead = line;
      record.baudRate = line;
      break;
    case Kind::LastCallDate:
      record.lastCallDate = LastCallDateOf(line);
      break;
    case Kind::TimeLeft:
      NoteNumber(n, line, INT16_MIN, INT16_MAX, notes);
      record.minutesAllowed = platform::ToInt16(line);
      break;
    case Kind::Graphics:
      record.graphicsMode = line;
      record.colourFlag = line == "GR" ? -1 : 0;
      break;
    case Kind::Conference:
      record.conference = line;
      break;
    case Kind::ErrorCorrected:
      record.errorCorrected = line == "Y" ? 1 : 0;
      break;
    case Kind::LogonTime:
      record.logonTimeText = line;
      record.logonMinute = MinuteOfDay(HoursAndMinutes(line));
      break;
  }
}

void WriteLine(const LineRule& rule, const CallerRecord& record, const WriteBackValues& times,
               DropFileWriter& out) {
  switch (rule.kind) {
    case Kind::Text:
      out.Line(record.*rule.text);
      break;
    case Kind::Int16:
      out.Number(record.*rule.int16);
      break;
    case Kind::Int32:
      out.Number(record.*rule.int32);
      break;
    case Kind::YSwitch:
      out.YesNo(record.*rule.int16 == -1);
      break;
    case Kind::ComPort:
      out.Line(record.comPortText);
      break;
    case Kind::Speed:
      out.Line(record.baudAsRead);
      break;
    case Kind::LastCallDate:
      out.Line(record.lastCallDate);
      break;
    case Kind::TimeLeft:
      out.Number(times.minutesLeft);
      break;
    case Kind::Graphics:
      out.Line(record.graphicsMode);
      break;
    case Kind::Conference: {
      const std::size_t first = record.conference.find_first_not_of(' ');
      out.Line(first == std::string::npos ? std::string_view{}
                                          : std::string_view(record.conference).substr(first));
      break;
    }
    case Kind::ErrorCorrected:
      out.YesNo(record.errorCorrected == 1);
      break;
    case Kind::LogonTime:
      out.Line(record.logonTimeText);
      break;
  }
}

}  // namespace

void ReadDoorSys(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                 CallerRecord& record, ReadNotes* notes) {
  record.dropFileType = DropFileType::DoorSys;
  record.doorSysLinesRead = static_cast<std::int16_t>(std::min(fileLines.size(), kDoorSysLines));
  const DropLines lines(fileLines, kDoorSysLines, /*trim=*/true);
  NoteMissingLines(fileLines.size(), kDoorSysShortLines, notes);
  for (std::size_t n = 1; n <= kDoorSysLines; ++n) {
    ReadLine(n, kLines[n - 1], lines[n], record, notes);
  }
  // The port after the speed: a port the door cannot use turns the call into a local logon.
  TakeComPort(record.comPortText, record);
  if (record.logonTimeText.empty()) TakeLogonTimeFromClock(now, record);
}

std::string WriteDoorSys(const CallerRecord& record, const WriteBackValues& times) {
  std::size_t count = 32;
  if (!record.mainDirectory.empty()) count = record.genDirectory.empty() ? 33 : kDoorSysLines;
  // A full file whose BBS left the directory lines empty still goes back full: lines the BBS
  // wrote are never dropped.
  count = std::max(count, static_cast<std::size_t>(std::max<int>(record.doorSysLinesRead, 0)));
  DropFileWriter out;
  for (std::size_t n = 1; n <= count; ++n) WriteLine(kLines[n - 1], record, times, out);
  return out.Bytes();
}

}  // namespace dropfiles
