// GTUSER.BBS, the one-line drop file of GT Power: the caller's security character, then fields
// between blanks (names, speed, graphics, last call, two time limits) and the logon time as the
// line's last five characters. It names neither port nor node, which come from the node
// configuration file, and it is never written back.
#include <algorithm>
#include <array>

#include "dropfiles/drop_file_text.h"
#include "dropfiles/text_drop_files.h"
#include "platform/system/errors.h"
#include "platform/system/text_number.h"

namespace dropfiles {
namespace {

// The security level the line's first character stands for.
std::int32_t LevelOf(unsigned char c) {
  if (c >= '0' && c <= '9') return 110 - c;
  if (c >= 'A' && c <= 'Z') return 117 - c;
  if (c >= 'a' && c <= 'z') return 123 - c;
  return 63;
}

// Where each of the nine blanks is searched from, after the blank before it: the field after
// the sixth (the last-call date) is at least two characters long.
constexpr std::array<std::size_t, 9> kSearchAfter = {0, 1, 1, 1, 1, 1, 2, 1, 1};

enum class Field { Unused, FirstName, LastName, Speed, Graphics, LastCall, TimeLimit };
// Fields 1 to 8, the text between blank k and blank k + 1.
constexpr std::array<Field, 8> kFields = {
    Field::FirstName, Field::LastName, Field::Unused,    Field::Speed,
    Field::Graphics,  Field::LastCall, Field::TimeLimit, Field::TimeLimit,
};

[[noreturn]] void FieldMissing() {
  throw platform::DosError(platform::dos_error::kIllegalFunctionCall,
                           "GTUSER.BBS has fewer fields than it should");
}

void TakeSpeed(std::string_view speed, CallerRecord& record) {
  const std::size_t comma = speed.find(',');
  if (comma == std::string_view::npos) {
    record.baudRate = speed;
  } else {
    const std::string_view locked = speed.substr(0, comma);
    record.lockedRate = locked.substr(std::min(locked.find_first_not_of(' '), locked.size()));
    const std::string_view baud = speed.substr(comma + 1);
    record.baudRate = baud.substr(0, baud.find_last_not_of(' ') + 1);
  }
  if (speed.find("LOCAL") != std::string_view::npos) record.baudRate = "LOCAL";
}

}  // namespace

void ReadGtUser(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                CallerRecord& record, ReadNotes*) {
  record.dropFileType = DropFileType::GtUserBbs;
  const DropLines lines(fileLines, 1, /*trim=*/true);
  const std::string_view line = lines[1];
  if (line.empty()) FieldMissing();
  record.securityLevel = LevelOf(static_cast<unsigned char>(line[0]));

  std::array<std::size_t, 9> blank{};
  std::size_t from = 0;
  for (std::size_t k = 0; k < blank.size(); ++k) {
    if (k > 0) from = blank[k - 1] + kSearchAfter[k];
    blank[k] = from < line.size() ? line.find(' ', from) : std::string_view::npos;
    if (blank[k] == std::string_view::npos) FieldMissing();
  }

  std::int32_t timeLimit = INT32_MAX;
  for (std::size_t k = 0; k < kFields.size(); ++k) {
    const std::string field(TrimBlanks(line.substr(blank[k], blank[k + 1] - blank[k])));
    switch (kFields[k]) {
      case Field::Unused:
        break;
      case Field::FirstName:
        record.firstName = field;
        break;
      case Field::LastName:
        record.lastName = field == ";" ? " " : field;
        break;
      case Field::Speed:
        TakeSpeed(field, record);
        break;
      case Field::Graphics:
        if (field == "ANSI") record.colourFlag = -1;
        break;
      case Field::LastCall:
        record.lastCallDate = field;
        break;
      case Field::TimeLimit:
        timeLimit = std::min(timeLimit, platform::ToInt32(field));
        break;
    }
  }
  record.userName = record.firstName + " " + record.lastName;
  record.logonTimeText = line.substr(line.size() - std::min<std::size_t>(5, line.size()));
  record.logonMinute = MinuteOfDay(record.logonTimeText);
  // The minutes since the logon come off the allowance, with no care for midnight.
  const std::int64_t passed = std::int64_t{now.hour} * 60 + now.minute - record.logonMinute;
  record.minutesAllowed =
      static_cast<std::int16_t>(std::clamp<std::int64_t>(timeLimit - passed, INT16_MIN, INT16_MAX));
  record.localDisplay = -1;
}

}  // namespace dropfiles
