// The line editor's step.
#include "doorkit/line_editor.h"

#include <algorithm>

namespace doorkit {

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kLastRow = 23;
// Also the trigger for wrapping: AcceptStep calls WrapStep once the position is here.
constexpr int kLastColumn = 80;

bool IsAcceptable(int byte) {
  return byte >= 32 && byte <= 127;
}

// The position text lands on, kept inside the window as every output does.
int ClampRow(int row) {
  return std::clamp(row, 1, kLastRow);
}
int ClampColumn(int column) {
  return std::clamp(column, 1, kLastColumn);
}

// Moves the position before pushing the edit, because the edit carries the place the cursor ends
// up. With no text and no parts there is nothing to take back, so neither state nor edits change.
void EraseStep(EditStep& step) {
  LineState& s = step.state;
  Position& at = step.at;
  if (!s.text.empty()) {
    if (at.column > 1) {
      --at.column;
    } else if (at.row > 1) {
      --at.row;
      at.column = kLastColumn;
    }
    s.text.pop_back();
    step.edits.push_back({Edit::Erase, 0, at.row, at.column, {}});
  } else if (!s.parts.empty()) {
    // Must be read before pop_back. Only the first part began at startColumn; later ones began at
    // column 1. "hello " started at column 10 ends at 6 + 10 = 16.
    const bool first = s.parts.size() == 1;
    s.text = std::move(s.parts.back());
    s.parts.pop_back();
    s.partsLength -= s.text.size();
    at.row = ClampRow(std::max(1, at.row - 1));
    at.column = ClampColumn(static_cast<int>(s.text.size()) + (first ? s.startColumn : 1));
    step.edits.push_back({Edit::Unwrap, 0, at.row, at.column, {}});
  }
}

// At column 80: the word after the last blank moves to the next row.
void WrapStep(EditStep& step) {
  LineState& s = step.state;
  Position& at = step.at;
  if (s.parts.size() >= kMaxWrappedParts) return;
  const std::size_t blank = s.text.rfind(' ');
  if (blank == std::string::npos) return;
  std::string tail = s.text.substr(blank + 1);
  // The blank stays with the part, so Line() gives back exactly what was typed by plain joining.
  s.parts.push_back(s.text.substr(0, blank + 1));
  s.partsLength += blank + 1;
  at.row = ClampRow(at.row);
  // Column 0 would mean "where the output is" to ShowText, which is where it stays.
  const int from = at.column - static_cast<int>(tail.size());
  if (from != 0) at.column = ClampColumn(from);
  // Pushed while the position is still on the old row, and before tail is moved into the state.
  step.edits.push_back({Edit::Wrap, 0, at.row, at.column, tail});
  at.row = std::min(kLastRow, at.row + 1);
  at.column = std::min(kLastColumn, 1 + static_cast<int>(tail.size()));
  s.text = std::move(tail);
}

void AcceptStep(EditStep& step, const LineLimits& limits, char ch) {
  LineState& s = step.state;
  Position& at = step.at;
  // A negative maxLen would become a huge size_t without the max.
  const std::size_t full = static_cast<std::size_t>(std::max(0, limits.maxLen));
  if (limits.maxLen > 0 && s.text.size() + s.partsLength == full && !limits.autoEnter) {
    step.edits.push_back({Edit::Bell, 0, 0, 0, {}});
    return;
  }
  if (limits.echo) {
    step.edits.push_back({Edit::Echo, ch, 0, 0, {}});
    at.row = ClampRow(at.row);
    at.column = std::min(kLastColumn, ClampColumn(at.column) + 1);
  }
  // Appended before the wrap, so the new character travels with its word. Wrapping only shifts
  // characters from text to partsLength, so the length test below sees the same sum either way.
  s.text += ch;
  if (at.column >= kLastColumn) WrapStep(step);
  if (limits.maxLen > 0 && s.text.size() + s.partsLength >= full && limits.autoEnter) {
    step.done = true;
  }
}

}  // namespace

std::string LineState::Line() const {
  std::string whole;
  whole.reserve(partsLength + text.size());
  for (const std::string& part : parts) whole += part;
  return whole + text;
}

PassKey CombineKeys(int remoteByte, std::string_view localKey) {
  const bool localIsCharacter = localKey.size() == 1;
  // The cast keeps a byte such as 0xE9 at 233 where char is signed; otherwise it would slip under
  // the test for above 127. An empty or two-byte key becomes -1, which matches nothing below.
  const int localByte = localIsCharacter ? static_cast<unsigned char>(localKey[0]) : -1;
  if (remoteByte == kBackspace || localByte == kBackspace) return {PassKey::Backspace};
  if (remoteByte == kEnter || localByte == kEnter) return {PassKey::Enter};
  if (remoteByte > 127 || localByte > 127) return {};
  if (IsAcceptable(localByte)) return {PassKey::Character, static_cast<char>(localByte)};
  if (IsAcceptable(remoteByte)) return {PassKey::Character, static_cast<char>(remoteByte)};
  return {};
}

// ENTER only sets done: the text, the position and the edits stay as they were.
EditStep EditLine(LineState state, const LineLimits& limits, PassKey key, Position at) {
  EditStep step{std::move(state), {}, at, false};
  switch (key.kind) {
    case PassKey::Backspace:
      EraseStep(step);
      break;
    case PassKey::Enter:
      step.done = true;
      break;
    case PassKey::Character:
      AcceptStep(step, limits, key.ch);
      break;
    case PassKey::None:
      break;
  }
  return step;
}

}  // namespace doorkit
