// The line maps of the text drop files, as tables: entry n of a format's table says what line n
// of the file fills and how the line is read and written. The common kinds (a text field, a
// number, a text taken only when the line is not empty) are handled here; each format handles
// its own special lines (speed codes, local-logon markers, time left) by a number of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_text.h"

namespace dropfiles {

enum class LineKind : std::uint8_t {
  Unused,     // read and not used; written empty
  Text,       // the line as read, written as the field is
  TextIfAny,  // taken only when the line is not empty, so a short file keeps the field
  Int16,      // a number
  Int32,      // a number
  Special,    // the format's own rule `special`
};

struct LineRule {
  LineKind kind = LineKind::Unused;
  std::string CallerRecord::*text = nullptr;
  std::int16_t CallerRecord::*int16 = nullptr;
  std::int32_t CallerRecord::*int32 = nullptr;
  int special = 0;
  bool marked = false;  // a non-negative number is written with one leading blank
};

constexpr LineRule TextLine(std::string CallerRecord::*f) {
  return {LineKind::Text, f};
}
constexpr LineRule TextIfAnyLine(std::string CallerRecord::*f) {
  return {LineKind::TextIfAny, f};
}
constexpr LineRule Int16Line(std::int16_t CallerRecord::*f) {
  return {LineKind::Int16, nullptr, f};
}
constexpr LineRule Int32Line(std::int32_t CallerRecord::*f, bool marked = false) {
  return {LineKind::Int32, nullptr, nullptr, f, 0, marked};
}
constexpr LineRule SpecialLine(int special) {
  return {LineKind::Special, nullptr, nullptr, nullptr, special};
}
constexpr LineRule UnusedLine() {
  return {};
}

// A format's own reading and writing of its special lines.
using SpecialReader = void (*)(int special, const std::string& line, CallerRecord& record);
using SpecialWriter = void (*)(int special, const CallerRecord& record,
                               const WriteBackValues& times, DropFileWriter& out);

// Reads lines 1 to rules.size() into the record in order (a later line may override what an
// earlier one set, as the BBS formats expect). Number lines that hold no number or one their
// field cannot hold are noted in `notes` when it is given.
void ReadLines(std::span<const LineRule> rules, const DropLines& lines, SpecialReader special,
               CallerRecord& record, ReadNotes* notes = nullptr);

// Writes the first `count` lines of the table.
void WriteLines(std::span<const LineRule> rules, std::size_t count, const CallerRecord& record,
                const WriteBackValues& times, SpecialWriter special, DropFileWriter& out);

}  // namespace dropfiles
