// Line taking and line writing shared by the text drop-file readers and writers.
#include "dropfiles/drop_file_text.h"

#include <algorithm>

#include "platform/system/text_number.h"

namespace dropfiles {

// Copies the lines, so the reader does not depend on fileLines afterwards. Lines beyond maxLines
// are dropped, and the final resize makes every number from 1 to maxLines valid however short the
// file is.
DropLines::DropLines(const std::vector<std::string>& fileLines, std::size_t maxLines, bool trim) {
  const std::size_t count = std::min(fileLines.size(), maxLines);
  lines_.reserve(maxLines);
  for (std::size_t i = 0; i < count; ++i) {
    lines_.emplace_back(trim ? TrimBlanks(fileLines[i]) : std::string_view(fileLines[i]));
  }
  lines_.resize(maxLines);  // a short file: the missing lines read as empty text
}

const std::string& DropLines::operator[](std::size_t lineNumber) const {
  return lines_.at(lineNumber - 1);
}

void NoteMissingLines(std::size_t have, std::size_t needed, ReadNotes* notes) {
  if (notes == nullptr || have >= needed) return;
  std::string note = "the file has " + std::to_string(have) + (have == 1 ? " line" : " lines") +
                     " of the " + std::to_string(needed) + " its format needs: ";
  note += have + 1 == needed
              ? "line " + std::to_string(needed) + " reads"
              : "lines " + std::to_string(have + 1) + " to " + std::to_string(needed) + " read";
  note += " as empty";
  notes->push_back(std::move(note));
}

void NoteNumber(std::size_t lineNumber, std::string_view line, std::int64_t min, std::int64_t max,
                ReadNotes* notes) {
  if (notes == nullptr) return;
  const std::string_view text = TrimBlanks(line);
  if (text.empty()) return;
  // Steps over one sign and one leading point to reach the first digit, so "-.5" counts as a
  // number while "-" and "." do not.
  std::size_t digit = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (digit < text.size() && text[digit] == '.') ++digit;
  const std::string where = "line " + std::to_string(lineNumber) + " \"" + std::string(text) + "\"";
  if (digit >= text.size() || text[digit] < '0' || text[digit] > '9') {
    notes->push_back(where + " is not a number, read as 0");
    return;
  }
  // Rounds before the range check, halves going to the even neighbour. For a 16-bit field, 40000
  // is noted as read as 32767. Only the note is made here; the caller converts the line itself.
  const std::int64_t value = platform::RoundHalfEven(platform::TextValue(text));
  if (value < min || value > max) {
    notes->push_back(where + " is outside " + std::to_string(min) + " to " + std::to_string(max) +
                     ", read as " + std::to_string(std::clamp(value, min, max)));
  }
}

std::int16_t YSwitch(std::string_view line) {
  return line == "Y" ? -1 : 0;
}

void TakeComPort(std::string_view portLine, CallerRecord& record) {
  const std::string_view number = portLine.size() > 3 ? portLine.substr(3) : std::string_view{};
  const std::int32_t port = platform::ToInt32(number);
  // The range is tested on the 32-bit value, before the narrowing cast.
  if (port >= 1 && port <= 15) {
    record.comPort = static_cast<std::int16_t>(port);
  } else {
    record.comPort = 0;
    // Replaces whatever speed the record held, so a reader that copies baudRate elsewhere, as
    // ReadDorInfo does into lockedRate, gets "LOCAL" if it copies after this call.
    record.baudRate = "LOCAL";
  }
}

std::int16_t MinuteOfDay(std::string_view hhmm) {
  // The min keeps both substr calls in range for texts under two characters. "14:30" gives 14 * 60
  // + 30 = 870.
  const std::string_view hours = hhmm.substr(0, std::min<std::size_t>(2, hhmm.size()));
  const std::string_view minutes = hhmm.substr(hhmm.size() - std::min<std::size_t>(2, hhmm.size()));
  // Garbage such as "99:99" is kept as the file says, within the field's range.
  const std::int64_t minute =
      std::int64_t{platform::ToInt16(hours)} * 60 + platform::ToInt16(minutes);
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(minute, INT16_MIN, INT16_MAX));
}

void TakeLogonTimeFromClock(const platform::LocalTime& now, CallerRecord& record) {
  record.logonTimeText = platform::ClockText(now).substr(0, 5);
  record.logonMinute = MinuteOfDay(record.logonTimeText);
}

void TakeLogonTime(std::string_view text, CallerRecord& record) {
  // Trimming follows the cut because MinuteOfDay takes the last two characters: "9:05 PM" is cut
  // to "9:05 ", whose minutes would otherwise be "5 ".
  record.logonTimeText = TrimBlanks(text.substr(0, std::min<std::size_t>(5, text.size())));
  record.logonMinute = MinuteOfDay(record.logonTimeText);
}

std::string ShortDate(const platform::LocalTime& now) {
  const std::string date = platform::DateText(now);  // MM-DD-YYYY
  // Keeps "MM-DD-" and the last two digits of the year: 03-09-2024 becomes 03-09-24.
  return date.substr(0, 6) + date.substr(date.size() - 2);
}

void DropFileWriter::Line(std::string_view text) {
  bytes_.append(text);
  bytes_.append("\r\n");
}

void DropFileWriter::Number(std::int64_t value, bool marked) {
  Line(platform::NumberText(value, marked));
}

void DropFileWriter::YesNo(bool yes) {
  Line(yes ? "Y" : "N");
}

}  // namespace dropfiles
