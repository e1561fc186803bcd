// The pieces every line-oriented drop file shares: the lines as the reader takes them (at most
// the format's count, blanks removed from both ends, a missing line empty), the conversions of
// one line into a field (number, Y-switch, COM port, logon time) and the line writer (CR LF
// after every line, numbers in decimal, Y/N switches).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "platform/system/clock.h"
#include "platform/system/dos_text.h"

namespace dropfiles {

// Blanks (spaces, not tabs) removed from both ends, as the BBS readers trim a line.
using platform::TrimBlanks;

// What a reader noticed in a file it still loaded as the format says: lines the format has
// and the file lacks, a number line that holds no number or one its field cannot hold. One
// sentence each, for the sysop's log; the record is filled the same with or without them.
using ReadNotes = std::vector<std::string>;

// Notes, when a file of `have` lines has fewer than the `needed` lines of its format, which
// lines read as empty. Nothing when `notes` is null.
void NoteMissingLines(std::size_t have, std::size_t needed, ReadNotes* notes);
// Notes a number line read into a field of [min, max]: a line that is not empty and holds no
// number (it reads as 0), or a number outside the field (it is clamped). Nothing when `notes`
// is null.
void NoteNumber(std::size_t lineNumber, std::string_view line, std::int64_t min, std::int64_t max,
                ReadNotes* notes);

// A drop file's lines as a reader sees them, numbered from 1: the first `maxLines` of the
// file, each trimmed when `trim` is set; lines past the end of the file read as empty.
class DropLines {
 public:
  DropLines(const std::vector<std::string>& fileLines, std::size_t maxLines, bool trim);
  const std::string& operator[](std::size_t lineNumber) const;  // 1-based
  std::size_t Count() const { return lines_.size(); }

 private:
  std::vector<std::string> lines_;
};

// -1 when the line is exactly "Y", else 0.
std::int16_t YSwitch(std::string_view line);

// The number after the first three characters of a port line: COM1: and COM1 give 1, COM0:
// gives 0. A port outside 1 to 15 is no usable port: comPort becomes 0 and the call a local
// logon ("LOCAL" in baudRate). Run after baudRate has been taken from its own line.
void TakeComPort(std::string_view portLine, CallerRecord& record);

// hours x 60 + minutes of an HH:MM text: the first two characters and the last two, each read
// as a number.
std::int16_t MinuteOfDay(std::string_view hhmm);

// The clock as a reader takes it for a logon time: HH:MM and its minute of the day.
void TakeLogonTimeFromClock(const platform::LocalTime& now, CallerRecord& record);

// A logon time given in a line whose first five characters are HH:MM ("14:30" or "14:30:05"):
// those five, blanks removed from both ends, and their minute of the day.
void TakeLogonTime(std::string_view text, CallerRecord& record);

// Today as MM-DD-YY.
std::string ShortDate(const platform::LocalTime& now);

// A drop file being written: every line ends in CR LF.
class DropFileWriter {
 public:
  void Line(std::string_view text);
  // Decimal, "-" when negative; a marked line gives a non-negative number one leading blank.
  void Number(std::int64_t value, bool marked = false);
  void YesNo(bool yes);
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace dropfiles
