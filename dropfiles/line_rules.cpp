// The common line kinds of the text drop-file tables.
#include "dropfiles/line_rules.h"

#include <cstdint>

#include "platform/system/text_number.h"

namespace dropfiles {

// Rule n - 1 handles line n, so lines must hold at least as many lines as there are rules, or its
// operator[] throws. Rules run in file order, which a special reader may rely on: DORINFO's
// last-name line joins the first name stored one line earlier.
void ReadLines(std::span<const LineRule> rules, const DropLines& lines, SpecialReader special,
               CallerRecord& record, ReadNotes* notes) {
  for (std::size_t n = 1; n <= rules.size(); ++n) {
    const LineRule& rule = rules[n - 1];
    const std::string& line = lines[n];
    switch (rule.kind) {
      case LineKind::Unused:
        break;
      case LineKind::Text:
        record.*rule.text = line;
        break;
      case LineKind::TextIfAny:
        // An empty line leaves the value already in the record.
        if (!line.empty()) record.*rule.text = line;
        break;
      case LineKind::Int16:
        NoteNumber(n, line, INT16_MIN, INT16_MAX, notes);
        record.*rule.int16 = platform::ToInt16(line);
        break;
      case LineKind::Int32:
        NoteNumber(n, line, INT32_MIN, INT32_MAX, notes);
        record.*rule.int32 = platform::ToInt32(line);
        break;
      case LineKind::Special:
        // No note is made here, even if the special line holds a number.
        special(rule.special, line, record);
        break;
    }
  }
}

void WriteLines(std::span<const LineRule> rules, std::size_t count, const CallerRecord& record,
                const WriteBackValues& times, SpecialWriter special, DropFileWriter& out) {
  // A count below the table's size leaves off the last lines, as WriteDorInfo does with 12 of 13.
  for (std::size_t n = 1; n <= count && n <= rules.size(); ++n) {
    const LineRule& rule = rules[n - 1];
    switch (rule.kind) {
      case LineKind::Unused:
        // The empty line keeps later lines at their numbers.
        out.Line("");
        break;
      case LineKind::Text:
      case LineKind::TextIfAny:
        out.Line(record.*rule.text);
        break;
      case LineKind::Int16:
        out.Number(record.*rule.int16, rule.marked);
        break;
      case LineKind::Int32:
        out.Number(record.*rule.int32, rule.marked);
        break;
      case LineKind::Special:
        // The writer must put out exactly one line, or those after it shift.
        special(rule.special, record, times, out);
        break;
    }
  }
}

}  // namespace dropfiles
