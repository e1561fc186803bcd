// The fields, the node file's name and lines, and the form's keys as a table of small steps.
#include "doorcfg/doorcfg_form.h"

#include <algorithm>

#include "config/node_config.h"
#include "platform/system/dos_text.h"
#include "platform/system/text_number.h"

namespace doorcfg {
namespace {

constexpr std::string_view Extended(const char (&twoBytes)[3]) {
  return std::string_view(twoBytes, 2);
}

constexpr std::string_view kEnter = "\r";
constexpr std::string_view kEsc = "\x1B";
constexpr std::string_view kTab = "\t";
constexpr std::string_view kBackspace = "\b";
constexpr std::string_view kShiftTab = Extended("\0\x0F");
constexpr std::string_view kHome = Extended("\0\x47");
constexpr std::string_view kUp = Extended("\0\x48");
constexpr std::string_view kLeft = Extended("\0\x4B");
constexpr std::string_view kRight = Extended("\0\x4D");
constexpr std::string_view kEnd = Extended("\0\x4F");
constexpr std::string_view kDown = Extended("\0\x50");
constexpr std::string_view kInsert = Extended("\0\x52");
constexpr std::string_view kDelete = Extended("\0\x53");

int Width(const FormState& s) {
  return kFields[static_cast<std::size_t>(s.current)].width;
}

std::string& Text(FormState& s) {
  return s.texts[static_cast<std::size_t>(s.current)];
}

// Just past the last character that is not a blank.
int EndOfText(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : static_cast<int>(last) + 1;
}

FormStep Same(FormState s) {
  return {std::move(s), FormEvent::kNone};
}

// Moves to another field of the form once the one being left is not blank.
FormStep MoveTo(FormState s, int target) {
  if (target == s.current) return Same(std::move(s));
  if (FieldIsBlank(Text(s))) return {std::move(s), FormEvent::kBlankField};
  s.current = target;
  s.cursor = EndOfText(Text(s));
  return Same(std::move(s));
}

FormStep Next(FormState s) {
  const int target = s.current == s.last ? s.first : s.current + 1;
  return MoveTo(std::move(s), target);
}

FormStep Previous(FormState s) {
  const int target = s.current == s.first ? s.last : s.current - 1;
  return MoveTo(std::move(s), target);
}

FormStep NextOrDone(FormState s) {
  if (s.current != s.last) return Next(std::move(s));
  if (FieldIsBlank(Text(s))) return {std::move(s), FormEvent::kBlankField};
  return {std::move(s), FormEvent::kDone};
}

FormStep Abandon(FormState s) {
  return {std::move(s), FormEvent::kAbandoned};
}

FormStep Backspace(FormState s) {
  if (s.cursor == 0) return Same(std::move(s));
  --s.cursor;
  Text(s).erase(static_cast<std::size_t>(s.cursor), 1).push_back(' ');
  return Same(std::move(s));
}

FormStep Delete(FormState s) {
  if (s.cursor < Width(s)) Text(s).erase(static_cast<std::size_t>(s.cursor), 1).push_back(' ');
  return Same(std::move(s));
}

FormStep Left(FormState s) {
  s.cursor = std::max(s.cursor - 1, 0);
  return Same(std::move(s));
}

FormStep Right(FormState s) {
  s.cursor = std::min(s.cursor + 1, Width(s));
  return Same(std::move(s));
}

FormStep Home(FormState s) {
  s.cursor = 0;
  return Same(std::move(s));
}

FormStep End(FormState s) {
  s.cursor = EndOfText(Text(s));
  return Same(std::move(s));
}

FormStep ToggleInsert(FormState s) {
  s.insert = !s.insert;
  return Same(std::move(s));
}

struct KeyRule {
  std::string_view key;
  FormStep (*step)(FormState);
};

constexpr KeyRule kKeys[] = {
    {kEnter, NextOrDone},     // next field, or the end of the form on its last
    {kEsc, Abandon},          // the form is abandoned
    {kTab, Next},             // next field, round to the first
    {kDown, Next},            // the same
    {kShiftTab, Previous},    // previous field, round to the last
    {kUp, Previous},          // the same
    {kBackspace, Backspace},  // delete before the cursor
    {kDelete, Delete},        // delete under the cursor
    {kLeft, Left},            // one cell left
    {kRight, Right},          // one cell right, at most just past the field
    {kHome, Home},            // the first cell
    {kEnd, End},              // after the text
    {kInsert, ToggleInsert},  // insert or overwrite
};

// The character a typed byte puts into a field, or 0 when the field does not take it.
char Accepted(FieldPicture picture, unsigned char byte) {
  if (byte < 32 || byte == 127) return 0;
  switch (picture) {
    case FieldPicture::kDigits:
      return byte >= '0' && byte <= '9' ? static_cast<char>(byte) : 0;
    case FieldPicture::kUpperCase:
      return platform::UpperChar(static_cast<char>(byte));
    case FieldPicture::kAny:
      return static_cast<char>(byte);
  }
  return 0;
}

FormStep Type(FormState s, unsigned char byte) {
  const char ch = Accepted(kFields[static_cast<std::size_t>(s.current)].picture, byte);
  std::string& text = Text(s);
  const auto at = static_cast<std::size_t>(s.cursor);
  if (ch == 0 || s.cursor >= Width(s) || (s.insert && text.back() != ' ')) {
    return {std::move(s), FormEvent::kBell};
  }
  if (s.insert) {
    text.pop_back();
    text.insert(at, 1, ch);
  } else {
    text[at] = ch;
  }
  ++s.cursor;
  return Same(std::move(s));
}

}  // namespace

std::string PadField(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

FieldTexts BlankFields() {
  FieldTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = PadField("", kFields[i].width);
  return texts;
}

std::string TrimForFile(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool FieldIsBlank(std::string_view text) {
  return TrimForFile(text).empty();
}

int NodeNumber(std::string_view nodeField) {
  std::string digits(nodeField);
  std::erase(digits, ' ');
  return platform::ToInt32(digits);
}

std::string NodeFileName(std::string_view nodeField) {
  return config::NodeConfigFileName(NodeNumber(nodeField));
}

FieldTexts ReadBackFields(std::string_view fileBytes, FieldTexts fields) {
  const std::array<std::string, 4> lines = config::NodeConfigLines(fileBytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    fields[i + 1] = PadField(TrimForFile(lines[i]), kFields[i + 1].width);
  }
  return fields;
}

std::string NodeFileBytes(const FieldTexts& fields) {
  return config::FormatNodeConfig(
      {TrimForFile(fields[kPathField]), TrimForFile(fields[kBbsNameField]),
       TrimForFile(fields[kFirstNameField]), TrimForFile(fields[kLastNameField])});
}

FormState StartForm(FieldTexts texts, int first, int last, bool insert) {
  FormState s{std::move(texts), first, last, first, 0, insert};
  s.cursor = EndOfText(Text(s));
  return s;
}

FormStep EditForm(FormState state, std::string_view key) {
  for (const KeyRule& rule : kKeys) {
    if (rule.key == key) return rule.step(std::move(state));
  }
  if (key.size() == 1) return Type(std::move(state), static_cast<unsigned char>(key[0]));
  return Same(std::move(state));  // other extended keys do nothing here
}

}  // namespace doorcfg
