// The PCBoard records as tables of byte positions: each row says where a value sits, how it is
// encoded, which reader takes it (PCBOARD.SYS calls, USERS.SYS calls or both) and whether the
// write-back puts it back. Offsets count from 0; numbers are little-endian.
#include "dropfiles/pcboard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "platform/system/dos_text.h"
#include "platform/system/errors.h"
#include "platform/system/text_number.h"

namespace dropfiles {
namespace {

enum class Enc : std::uint8_t {
  Switch,        // "-1" on, " 0" off
  Text,          // every byte as it is
  Trimmed,       // blanks removed from both ends
  ZeroTrimmed,   // zero bytes turned into blanks, then trimmed
  UpperTrimmed,  // trimmed and upper-cased
  Int16,
  Int32,
  Byte,   // 0 to 255; a value outside that cannot be written
  Digit,  // an ASCII digit; anything else reads as 0
  // Values with their own rule:
  ErrorCorrected,  // "-1": an error-correcting connection, stored as 1
  Graphics,        // "Y": colour on; anything else reads as "N"
  KAllowance,      // the K allowance, kept in bytes
  MinutesOn,       // written only: the minutes since the logon
  TimeLeft,        // minutes allowed when read; the minutes left when written
  LanguageExt,     // every byte when read; written trimmed
  LastCallDate,    // YYMMDD in the file, MM-DD-YY in the record
  ExpertByte,      // 1: "Y", else "N"
  UpdatedMark,     // written only: 1
  TimeOfDay,       // written only: HH:MM and a blank
  ElapsedTime,     // written with the minutes the sysop took added
  DayNumber,       // written only: the expiry date as a day number
};

constexpr std::uint8_t kType1 = 1;  // a PCBOARD.SYS call
constexpr std::uint8_t kType2 = 2;  // a USERS.SYS call
constexpr std::uint8_t kBoth = kType1 | kType2;

struct ByteRule {
  int offset;
  int size;
  Enc enc;
  std::uint8_t reads;   // which calls read the value
  std::uint8_t writes;  // which calls write it back
  std::string CallerRecord::*text = nullptr;
  std::int16_t CallerRecord::*int16 = nullptr;
  std::int32_t CallerRecord::*int32 = nullptr;
};

using R = CallerRecord;

// The tables below are plain arrays: GCC puts a std::array of these rules, some with a null
// member pointer, in writable data of its own, where each running door would get a copy.
constexpr ByteRule T(int offset, int size, Enc enc, std::uint8_t reads, std::uint8_t writes,
                     std::string R::*f) {
  return {offset, size, enc, reads, writes, f};
}
constexpr ByteRule S(int offset, int size, Enc enc, std::uint8_t reads, std::uint8_t writes,
                     std::int16_t R::*f) {
  return {offset, size, enc, reads, writes, nullptr, f};
}
constexpr ByteRule L(int offset, int size, Enc enc, std::uint8_t reads, std::uint8_t writes,
                     std::int32_t R::*f) {
  return {offset, size, enc, reads, writes, nullptr, nullptr, f};
}
constexpr ByteRule N(int offset, int size, Enc enc, std::uint8_t reads, std::uint8_t writes) {
  return {offset, size, enc, reads, writes};
}

constexpr ByteRule kPcboardSys[] = {
    S(0, 2, Enc::Switch, kBoth, kBoth, &R::localDisplay),  // display on the local screen
    S(2, 2, Enc::Switch, kBoth, kBoth, &R::printerOn),
    S(4, 2, Enc::Switch, kBoth, kBoth, &R::pageBell),
    S(6, 2, Enc::Switch, kBoth, kBoth, &R::callerAlarm),
    T(8, 1, Enc::Trimmed, kBoth, kBoth, &R::sysopFlag),  // " ", "N" or "X"
    N(9, 2, Enc::ErrorCorrected, kBoth, 0),
    N(11, 1, Enc::Graphics, kBoth, kBoth),
    T(12, 1, Enc::Text, kBoth, kBoth, &R::nodeChatStatus),
    T(13, 5, Enc::Trimmed, kBoth, 0, &R::lockedRate),
    T(18, 5, Enc::UpperTrimmed, kBoth, 0, &R::baudRate),  // "LOCAL" for a local logon
    S(23, 2, Enc::Int16, kBoth, 0, &R::recordNumber),
    T(25, 15, Enc::Trimmed, kBoth, 0, &R::firstName),
    T(40, 12, Enc::Trimmed, kType1, 0, &R::password),
    S(52, 2, Enc::Int16, kBoth, 0, &R::logonMinute),
    N(54, 2, Enc::MinutesOn, 0, kBoth),
    T(56, 5, Enc::Text, kBoth, 0, &R::logonTimeText),
    N(63, 2, Enc::KAllowance, kBoth, kBoth),
    T(65, 1, Enc::Text, kBoth, 0, &R::conference),
    T(80, 4, Enc::LanguageExt, kType1, kType1, &R::languageExt),
    T(84, 25, Enc::Trimmed, kType1, 0, &R::userName),
    N(109, 2, Enc::TimeLeft, kBoth, kBoth),
    S(111, 1, Enc::Byte, kBoth, 0, &R::nodeNumber),
    S(125, 1, Enc::Digit, kBoth, 0, &R::comPort),
};

constexpr ByteRule kUsersRecord[] = {
    T(25, 24, Enc::Trimmed, kType1, kBoth, &R::city),
    T(61, 13, Enc::Trimmed, kType1, kBoth, &R::dataPhone),
    T(74, 13, Enc::Trimmed, kType1, kBoth, &R::homePhone),
    N(87, 6, Enc::LastCallDate, kBoth, kBoth),
    T(98, 1, Enc::Text, kType1, kBoth, &R::expertMode),
    T(99, 1, Enc::Text, kType1, kBoth, &R::protocol),
    T(101, 6, Enc::Text, kBoth, kBoth, &R::lastScanDate),
    L(107, 1, Enc::Byte, kType1, kBoth, &R::securityLevel),
    S(108, 2, Enc::Int16, kType1, kBoth, &R::timesOn),
    S(110, 1, Enc::Byte, kType1, kBoth, &R::pageLength),
    L(111, 2, Enc::Int16, kType1, kBoth, &R::uploads),
    L(113, 2, Enc::Int16, kType1, kBoth, &R::downloads),
    T(123, 30, Enc::Text, kType1, kBoth, &R::userComment),
    T(185, 6, Enc::Text, kBoth, kBoth, &R::expirationDate),  // YYMMDD
};

constexpr ByteRule kUsersSys[] = {
    N(39, 1, Enc::UpdatedMark, 0, kType2),  // the header's mark that the door changed it
    T(40, 26, Enc::ZeroTrimmed, kType2, 0, &R::userName),
    T(66, 25, Enc::ZeroTrimmed, kType2, 0, &R::city),
    T(91, 13, Enc::ZeroTrimmed, kType2, 0, &R::password),
    T(104, 14, Enc::Trimmed, kType2, 0, &R::dataPhone),
    T(118, 14, Enc::Trimmed, kType2, 0, &R::homePhone),
    N(134, 6, Enc::TimeOfDay, 0, kType2),
    N(140, 1, Enc::ExpertByte, kType2, 0),
    T(141, 1, Enc::Text, kType2, kType2, &R::protocol),
    L(145, 2, Enc::Int16, kType2, kType2, &R::securityLevel),
    S(147, 2, Enc::Int16, kType2, 0, &R::timesOn),
    S(149, 1, Enc::Byte, kType2, kType2, &R::pageLength),
    L(150, 2, Enc::Int16, kType2, kType2, &R::uploads),
    L(152, 2, Enc::Int16, kType2, kType2, &R::downloads),
    L(154, 4, Enc::Int32, kType2, kType2, &R::dailyDownloadBytes),
    T(158, 31, Enc::ZeroTrimmed, kType2, 0, &R::userComment),
    N(220, 2, Enc::ElapsedTime, kType2, kType2),
    N(222, 2, Enc::DayNumber, 0, kType2),
    S(226, 2, Enc::Int16, kType2, kType2, &R::lastConference),
    L(228, 4, Enc::Int32, kType2, kType2, &R::totalDownloadBytes),
    L(232, 4, Enc::Int32, kType2, kType2, &R::totalUploadBytes),
    S(236, 1, Enc::Byte, kType2, kType2, &R::deleteFlag),
    S(250, 4, Enc::Int32, kType2, kType2, &R::messagesRead),  // low 16 bits kept
    S(254, 4, Enc::Int32, kType2, kType2, &R::messagesLeft),
};

std::uint8_t Mask(DropFileType type) {
  return type == DropFileType::UsersSys ? kType2 : kType1;
}

std::string_view Bytes(std::span<const std::uint8_t> image, const ByteRule& rule) {
  return {reinterpret_cast<const char*>(image.data()) + rule.offset,
          static_cast<std::size_t>(rule.size)};
}

std::int64_t LittleEndian(std::span<const std::uint8_t> image, const ByteRule& rule) {
  std::uint32_t value = 0;
  for (int i = rule.size - 1; i >= 0; --i) value = value << 8 | image[rule.offset + i];
  if (rule.size == 2) return static_cast<std::int16_t>(value);
  if (rule.size == 4) return static_cast<std::int32_t>(value);
  return value;  // one byte: 0 to 255
}

void SetNumber(const ByteRule& rule, std::int64_t value, CallerRecord& record) {
  // A 32-bit value in a 16-bit field keeps its low 16 bits.
  if (rule.int16) record.*rule.int16 = static_cast<std::int16_t>(value);
  if (rule.int32) record.*rule.int32 = static_cast<std::int32_t>(value);
}

std::int64_t Number(const ByteRule& rule, const CallerRecord& record) {
  if (rule.int16) return record.*rule.int16;
  if (rule.int32) return record.*rule.int32;
  return 0;
}

// YYMMDD to MM-DD-YY by character positions alone: 931221 gives 12-21-93.
std::string LastCallDateOf(std::string_view yymmdd) {
  const std::string_view date = platform::TrimBlanks(yymmdd);
  auto part = [&](std::size_t from) {
    return from < date.size() ? date.substr(from, 2) : std::string_view{};
  };
  std::string out(part(2));
  out += '-';
  out += part(4);
  out += '-';
  out += part(0);
  return out;
}

// MM-DD-YY back to YYMMDD: its last two characters, its first two, then characters 4 and 5.
std::string YymmddOf(std::string_view date) {
  std::string out(date.substr(date.size() - std::min<std::size_t>(2, date.size())));
  out += date.substr(0, std::min<std::size_t>(2, date.size()));
  if (date.size() > 3) out += date.substr(3, 2);
  return out;
}

void ReadRules(std::span<const ByteRule> rules, std::span<const std::uint8_t> image,
               DropFileType type, CallerRecord& record) {
  for (const ByteRule& rule : rules) {
    if (!(rule.reads & Mask(type))) continue;
    const std::string_view bytes = Bytes(image, rule);
    switch (rule.enc) {
      case Enc::Switch:
        record.*rule.int16 = bytes == "-1" ? -1 : 0;
        break;
      case Enc::Text:
      case Enc::LanguageExt:
        record.*rule.text = bytes;
        break;
      case Enc::Trimmed:
        record.*rule.text = platform::TrimBlanks(bytes);
        break;
      case Enc::ZeroTrimmed: {
        std::string text(bytes);
        std::replace(text.begin(), text.end(), '\0', ' ');
        record.*rule.text = platform::TrimBlanks(text);
        break;
      }
      case Enc::UpperTrimmed:
        record.*rule.text = platform::UpperCase(platform::TrimBlanks(bytes));
        break;
      case Enc::Int16:
      case Enc::Int32:
      case Enc::Byte:
        SetNumber(rule, LittleEndian(image, rule), record);
        break;
      case Enc::Digit:
        SetNumber(rule, bytes[0] >= '0' && bytes[0] <= '9' ? bytes[0] - '0' : 0, record);
        break;
      case Enc::ErrorCorrected:
        record.errorCorrected = bytes == "-1" ? 1 : 0;
        break;
      case Enc::Graphics:
        record.graphicsMode = bytes == "Y" ? "Y" : "N";
        record.colourFlag = bytes == "Y" ? -1 : 0;
        break;
      case Enc::KAllowance:
        record.downloadBytesAllowed = static_cast<std::int32_t>(LittleEndian(image, rule) * 1024);
        break;
      case Enc::TimeLeft:
        record.minutesAllowed = static_cast<std::int16_t>(LittleEndian(image, rule));
        break;
      case Enc::LastCallDate:
        record.lastCallDate = LastCallDateOf(bytes);
        break;
      case Enc::ExpertByte:
        record.expertMode = image[rule.offset] == 1 ? "Y" : "N";
        break;
      case Enc::ElapsedTime:
        record.elapsedTimeOn = static_cast<std::int16_t>(LittleEndian(image, rule));
        break;
      case Enc::MinutesOn:
      case Enc::UpdatedMark:
      case Enc::TimeOfDay:
      case Enc::DayNumber:
        break;
    }
  }
}

// What the write-back needs besides the record.
struct WriteContext {
  const WriteBackValues* times = nullptr;
  const platform::LocalTime* now = nullptr;
};

void PutText(std::string& image, const ByteRule& rule, std::string_view text) {
  std::string field(text.substr(0, std::min<std::size_t>(text.size(), rule.size)));
  field.resize(static_cast<std::size_t>(rule.size), ' ');
  image.replace(static_cast<std::size_t>(rule.offset), field.size(), field);
}

void PutNumber(std::string& image, const ByteRule& rule, std::int64_t value) {
  if (rule.size == 1 && (value < 0 || value > 255)) {
    throw platform::DosError(platform::dos_error::kIllegalFunctionCall,
                             "a value outside 0 to 255 for a one-byte field");
  }
  auto bits = static_cast<std::uint64_t>(value);  // the low bits of the field's width
  for (int i = 0; i < rule.size; ++i, bits >>= 8) {
    image[static_cast<std::size_t>(rule.offset + i)] = static_cast<char>(bits & 0xFF);
  }
}

std::string WriteRules(std::span<const ByteRule> rules, std::span<const std::uint8_t> image,
                       int bytesRead, DropFileType type, const CallerRecord& record,
                       const WriteContext& context) {
  std::string out(reinterpret_cast<const char*>(image.data()), image.size());
  for (const ByteRule& rule : rules) {
    if (!(rule.writes & Mask(type))) continue;
    // A field the short record cuts off is not there to be written: its bytes stay as read.
    if (rule.offset + rule.size > bytesRead) continue;
    switch (rule.enc) {
      case Enc::Switch:
        PutText(out, rule, platform::NumberText(record.*rule.int16, /*leadingBlank=*/true));
        break;
      case Enc::Text:
      case Enc::Trimmed:
        PutText(out, rule, record.*rule.text);
        break;
      case Enc::LanguageExt:
        PutText(out, rule, platform::TrimBlanks(record.*rule.text));
        break;
      case Enc::Int16:
      case Enc::Int32:
      case Enc::Byte:
        PutNumber(out, rule, Number(rule, record));
        break;
      case Enc::Graphics:
        PutText(out, rule, record.graphicsMode);
        break;
      case Enc::KAllowance:
        PutNumber(out, rule, record.downloadBytesAllowed / 1024);
        break;
      case Enc::MinutesOn:
        PutNumber(out, rule, context.times->minutesOn);
        break;
      case Enc::TimeLeft:
        PutNumber(out, rule, context.times->minutesLeft);
        break;
      case Enc::LastCallDate:
        // The date goes back as read unless it changed: a date that is not six digits does
        // not survive the turn to MM-DD-YY and back.
        if (record.lastCallDate != LastCallDateOf(Bytes(image, rule))) {
          PutText(out, rule, YymmddOf(record.lastCallDate));
        }
        break;
      case Enc::UpdatedMark:
        PutNumber(out, rule, 1);
        break;
      case Enc::TimeOfDay:
        PutText(out, rule, platform::ClockText(*context.now).substr(0, 5) + " ");
        break;
      case Enc::ElapsedTime:
        PutNumber(out, rule, record.elapsedTimeOn + context.times->timeAdjust);
        break;
      case Enc::DayNumber:
        PutNumber(out, rule, PcbDayNumberOfYymmdd(record.expirationDate));
        break;
      case Enc::ZeroTrimmed:
      case Enc::UpperTrimmed:
      case Enc::Digit:
      case Enc::ErrorCorrected:
      case Enc::ExpertByte:
        break;  // read only
    }
  }
  out.resize(
      static_cast<std::size_t>(std::clamp<int>(bytesRead, 0, static_cast<int>(image.size()))));
  return out;
}

template <std::size_t N>
std::int16_t TakeImage(std::string_view bytes, std::array<std::uint8_t, N>& image) {
  image.fill(0);
  const std::size_t count = std::min(bytes.size(), N);
  std::memcpy(image.data(), bytes.data(), count);
  return static_cast<std::int16_t>(count);
}

}  // namespace

void ReadPcboardSys(std::string_view bytes, DropFileType type, CallerRecord& record) {
  record.pcboardSysBytesRead = TakeImage(bytes, record.pcboardSysImage);
  ReadRules(kPcboardSys, record.pcboardSysImage, type, record);
}

void ReadUsersRecord(std::string_view bytes, DropFileType type, CallerRecord& record) {
  record.usersRecordBytesRead = TakeImage(bytes, record.usersRecordImage);
  ReadRules(kUsersRecord, record.usersRecordImage, type, record);
}

void ReadUsersSys(std::string_view bytes, CallerRecord& record) {
  record.usersSysBytesRead = TakeImage(bytes, record.usersSysImage);
  ReadRules(kUsersSys, record.usersSysImage, DropFileType::UsersSys, record);
}

bool LevelStoredInAByte(DropFileType type) {
  return type == DropFileType::PcboardSys || type == DropFileType::UsersSys;
}

std::string UsersFileOfPcboardDat(const std::vector<std::string>& lines) {
  if (lines.size() < kPcboardDatLines) {
    throw platform::DosError(platform::dos_error::kInputPastEnd,
                             "PCBOARD.DAT has " + std::to_string(lines.size()) + " lines of the " +
                                 std::to_string(kPcboardDatLines) + " PCBoard writes");
  }
  return lines[kPcboardDatUsersLine - 1];
}

std::string PcboardDatPath(std::string_view dropFilePath, DropFileType type,
                           std::string_view pcbdat) {
  if (!pcbdat.empty()) return std::string(pcbdat);
  if (type == DropFileType::UsersSys) {
    return std::string(dropFilePath.substr(
               0, dropFilePath.size() - std::min<std::size_t>(9, dropFilePath.size()))) +
           "PCBOARD.DAT";
  }
  const std::string_view path = platform::TrimBlanks(dropFilePath);
  return std::string(path.substr(0, path.size() - std::min<std::size_t>(3, path.size()))) + "DAT";
}

std::string PcboardSysBesideUsersSys(std::string_view usersSysPath) {
  return std::string(usersSysPath.substr(
             0, usersSysPath.size() - std::min<std::size_t>(9, usersSysPath.size()))) +
         "PCBOARD.SYS";
}

std::string WritePcboardSys(const CallerRecord& record, const WriteBackValues& times) {
  return WriteRules(kPcboardSys, record.pcboardSysImage, record.pcboardSysBytesRead,
                    record.dropFileType, record, {&times, nullptr});
}

std::string WriteUsersRecord(const CallerRecord& record) {
  return WriteRules(kUsersRecord, record.usersRecordImage, record.usersRecordBytesRead,
                    record.dropFileType, record, {});
}

std::string WriteUsersSys(const CallerRecord& record, const WriteBackValues& times,
                          const platform::LocalTime& now) {
  return WriteRules(kUsersSys, record.usersSysImage, record.usersSysBytesRead,
                    DropFileType::UsersSys, record, {&times, &now});
}

std::int32_t PcbDayNumber(int year, int month, int day) {
  static constexpr std::array<int, 12> kMonthStart = {0,   31,  59,  90,  120, 151,
                                                      181, 212, 243, 273, 304, 334};
  const std::int64_t days = (std::int64_t{year} * 36525 - 69397500) / 100 + day +
                            (month >= 2 && month <= 12 ? kMonthStart[month - 1] : 0);
  return static_cast<std::int32_t>(days);
}

std::uint16_t PcbDayNumberOfYymmdd(std::string_view yymmdd) {
  if (platform::TrimBlanks(yymmdd).empty()) return 0;
  auto part = [&](std::size_t from) {
    return from < yymmdd.size() ? platform::ToInt16(yymmdd.substr(from, 2)) : 0;
  };
  return static_cast<std::uint16_t>(PcbDayNumber(1900 + part(0), part(2), part(4)));
}

}  // namespace dropfiles
