// doorcfg's five entry fields and the editing of a form, as pure steps: the form's state and a
// key go in, the new state and what the program has to do next come out. A field is edited in
// place, as on a DOS entry screen: its text always holds exactly its width in characters,
// blanks where nothing was typed. The keys (PC key codes, as the console hands them over):
//
//   a character     typed at the cursor, inserted (at first) or overwriting; refused with a
//                   bell when the field is full or does not take it (digits only in the node
//                   field); letters typed into the path field become upper case
//   Insert          switches between inserting and overwriting, for the rest of the run
//   Backspace       deletes the character before the cursor, Delete the one under it
//   Left, Right     one cell; the cursor may stand just past the last cell
//   Home, End       the first cell; just past the last character that is not a blank
//   Tab, Down       the next field, from the last back to the first
//   Shift-Tab, Up   the previous field, from the first to the last
//   Enter           the next field; on the last field it ends the form
//   Esc             abandons the form
//
// Leaving a field by any key but Esc checks it first: a field with nothing in it keeps the
// cursor, and the program says "Please Enter a Value". Entering a field puts the cursor after
// its text, so typing adds to what is there.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace doorcfg {

enum class FieldPicture { kDigits, kUpperCase, kAny };

struct FieldLayout {
  int row;  // doorcfg counts its screen from row 0, column 0
  int col;
  int width;
  FieldPicture picture;
};

enum FieldIndex { kNodeField, kPathField, kBbsNameField, kFirstNameField, kLastNameField };
inline constexpr int kFieldCount = 5;

inline constexpr std::array<FieldLayout, kFieldCount> kFields = {{
    {8, 63, 3, FieldPicture::kDigits},      // node number
    {12, 8, 60, FieldPicture::kUpperCase},  // drop-file path
    {15, 8, 60, FieldPicture::kAny},        // BBS name
    {17, 20, 20, FieldPicture::kAny},       // sysop first name
    {17, 53, 20, FieldPicture::kAny},       // sysop last name
}};

// The fields' texts, each exactly its field's width.
using FieldTexts = std::array<std::string, kFieldCount>;

// `text` cut to `width` or padded with blanks to it.
std::string PadField(std::string_view text, int width);
// Every field blank.
FieldTexts BlankFields();

// A value as the file keeps it: leading blanks and tabs and trailing blanks removed.
std::string TrimForFile(std::string_view text);
// Nothing would be left of the field in the file.
bool FieldIsBlank(std::string_view text);

// The node field as a number, the way BASIC's VAL reads it (blanks inside are skipped):
// "001" is 1.
int NodeNumber(std::string_view nodeField);
// "nosc" + the node number + ".cfg": 1 and 001 give nosc1.cfg, 0 gives nosc0.cfg.
std::string NodeFileName(std::string_view nodeField);

// The fields with lines 1 to 4 of an existing file read into the path, BBS name, first and
// last name; a missing line empties its field. A line is trimmed as the file keeps it, and
// what is still longer than its field is cut at the field's width. The node field stays.
FieldTexts ReadBackFields(std::string_view fileBytes, FieldTexts fields);
// The file for these fields: the four values trimmed, CR LF between them, none after the last.
std::string NodeFileBytes(const FieldTexts& fields);

// One form: the fields kFields[first..last], edited in that order.
struct FormState {
  FieldTexts texts;
  int first = 0;
  int last = 0;
  int current = 0;
  int cursor = 0;  // 0 to the field's width; the width is just past the last cell
  bool insert = true;
};

enum class FormEvent {
  kNone,
  kBell,        // the key was refused
  kBlankField,  // the cursor may not leave an empty field: "Please Enter a Value"
  kDone,        // Enter on the last field
  kAbandoned,   // Esc
};

struct FormStep {
  FormState state;
  FormEvent event = FormEvent::kNone;
};

// The form ready to edit, the cursor after the text of its first field.
FormState StartForm(FieldTexts texts, int first, int last, bool insert);
// One key.
FormStep EditForm(FormState state, std::string_view key);

}  // namespace doorcfg
