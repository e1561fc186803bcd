// doorcfg's pure parts: the node file's name, the trimming and the lines written, reading an
// existing file back into the fields, and the editing keys of a form.
#include "doorcfg/doorcfg_form.h"

#include <gtest/gtest.h>

#include <vector>

namespace doorcfg {
namespace {

// The braced list of characters keeps the leading zero byte; built from a C string, the key would
// end at that zero and be empty.
std::string Ext(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}
// F1 has no rule in the form's key table, so it stands for the extended keys that do nothing.
const std::string kShiftTab = Ext(0x0F), kHome = Ext(0x47), kUp = Ext(0x48), kLeft = Ext(0x4B),
                  kRight = Ext(0x4D), kEnd = Ext(0x4F), kDown = Ext(0x50), kInsert = Ext(0x52),
                  kDelete = Ext(0x53), kF1 = Ext(0x3B);

// Each byte of `typed` as one key.
std::vector<std::string> Keys(std::string_view typed) {
  std::vector<std::string> keys;
  // The count-and-character constructor makes strings of length 1, the only length EditForm treats
  // as a typed character.
  for (char c : typed) keys.emplace_back(1, c);
  return keys;
}

TEST(NodeFileName, TheNodeNumberAsANumber) {
  // Blanks are dropped wherever they stand, so "1 2" becomes 12, and a leading zero does not mean
  // octal: "070" is 70.
  const struct {
    const char* field;
    const char* name;
  } kCases[] = {
      {"1  ", "nosc1.cfg"}, {"001", "nosc1.cfg"},  {"0  ", "nosc0.cfg"},  {"999", "nosc999.cfg"},
      {"  7", "nosc7.cfg"}, {"070", "nosc70.cfg"}, {"1 2", "nosc12.cfg"},
  };
  for (const auto& c : kCases) EXPECT_EQ(NodeFileName(c.field), c.name) << c.field;
}

TEST(TrimForFile, LeadingBlanksAndTabsAndTrailingBlanks) {
  // Tabs are removed only in front. In " \t Sam\t" the last character is a tab and not a blank, so
  // trimming at the end stops there and the tab stays.
  const struct {
    const char* text;
    const char* trimmed;
  } kCases[] = {
      {"  Sam", "Sam"},       {"\t\t Sam   ", "Sam"},
      {" \t Sam\t", "Sam\t"}, {"Sam Sysop  ", "Sam Sysop"},
      {" \t  ", ""},          {"", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TrimForFile(c.text), c.trimmed) << c.text;
    // FieldIsBlank has to agree with the trimming, or a form could let through a value that leaves
    // an empty line in the file.
    EXPECT_EQ(FieldIsBlank(c.text), std::string(c.trimmed).empty()) << c.text;
  }
}

TEST(NodeFileBytes, FourTrimmedLinesWithCrLfBetween) {
  FieldTexts fields = BlankFields();
  // The node number must not show up in the bytes; it only goes into the file's name.
  fields[kNodeField] = "1  ";
  // Padding to 60 adds the trailing blanks a real field carries, so trimming is tested at both
  // ends.
  fields[kPathField] = PadField("  C:\\BBS\\DOOR.SYS", 60);
  fields[kBbsNameField] = PadField("\tThe Gallows", 60);
  fields[kFirstNameField] = PadField("  Sam", 20);
  fields[kLastNameField] = PadField("Sysop", 20);
  EXPECT_EQ(NodeFileBytes(fields), "C:\\BBS\\DOOR.SYS\r\nThe Gallows\r\nSam\r\nSysop");
}

TEST(ReadBackFields, MissingLinesEmptyTheirFieldsAndLongLinesAreCut) {
  // 3 + 63 + 4 = 70 characters; the cut at 60 keeps the first 3 and 57 of the P's and loses the
  // extension.
  const std::string path70 = "C:\\" + std::string(63, 'P') + ".SYS";
  // A bare LF ends a line as CR LF does, and a fifth line is ignored. The last name with 30 blanks
  // before it shows the order: trimmed first, it fits; cut to 20 first, only blanks would be left.
  // A lower-case path is read back as it stands, since only typing upper-cases it.
  const struct {
    std::string bytes;
    std::array<std::string, 4> values;  // path, BBS name, first, last
  } kCases[] = {
      {"c:\\bbs\\door.sys\r\nThe Gallows\r\nSam\r\nSysop",
       {"c:\\bbs\\door.sys", "The Gallows", "Sam", "Sysop"}},
      {"C:\\DOOR.SYS\nBBS\nSam\nSysop\nextra\n", {"C:\\DOOR.SYS", "BBS", "Sam", "Sysop"}},
      {"C:\\DOOR.SYS\r\nBBS\r\n", {"C:\\DOOR.SYS", "BBS", "", ""}},
      {"", {"", "", "", ""}},
      {"  C:\\DOOR.SYS   \r\n\t BBS\r\n" + std::string(25, 'F') + "\r\nSysop",
       {"C:\\DOOR.SYS", "BBS", std::string(20, 'F'), "Sysop"}},
      {path70 + "\r\n" + std::string(61, 'B') + "\r\nSam\r\n" + std::string(30, ' ') + "Sysop",
       {path70.substr(0, 60), std::string(60, 'B'), "Sam", "Sysop"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    FieldTexts edited = BlankFields();
    // The node field must survive the read, while the BBS name typed before must be replaced, even
    // by blanks when the file has no such line.
    edited[kNodeField] = "12 ";
    edited[kBbsNameField] = PadField("typed before", 60);
    const FieldTexts fields = ReadBackFields(c.bytes, edited);
    EXPECT_EQ(fields[kNodeField], "12 ");
    for (int i = 0; i < 4; ++i) {
      // The file's four lines fill fields 1 to 4, hence the offset of one past the node field.
      EXPECT_EQ(fields[static_cast<std::size_t>(i + 1)],
                PadField(c.values[static_cast<std::size_t>(i)],
                         kFields[static_cast<std::size_t>(i + 1)].width));
    }
  }
}

// Runs keys through a form and gives its last step.
FormStep Press(FormState state, const std::vector<std::string>& keys) {
  FormStep step{std::move(state), FormEvent::kNone};
  // Each key works on the state the one before left, and its event replaces the earlier one, so a
  // bell in the middle of a sequence goes unseen. With no keys the start state comes back with
  // kNone.
  for (const std::string& key : keys) step = EditForm(std::move(step.state), key);
  return step;
}

FormState NodeForm(std::string_view node, bool insert = true) {
  FieldTexts texts = BlankFields();
  texts[kNodeField] = PadField(node, 3);
  // First and last are the same field, so Enter ends the form at once and Tab or Up has nowhere
  // else to go. The cursor starts after the text: at 2 for "12".
  return StartForm(texts, kNodeField, kNodeField, insert);
}

FormState MainForm(std::array<std::string_view, 4> values) {
  FieldTexts texts = BlankFields();
  for (std::size_t i = 0; i < values.size(); ++i) {
    texts[i + 1] = PadField(values[i], kFields[i + 1].width);
  }
  // The node field stays blank but lies outside first..last, so no key reaches it and its
  // blankness holds nothing up.
  return StartForm(texts, kPathField, kLastNameField, true);
}

TEST(EditForm, KeysInsideAField) {
  // Inserting needs a blank last cell, which is dropped to make room: in "123" a 4 at home rings
  // and the cursor stays at 0, while overwriting gives "423". Backspace after one Left in "123"
  // starts at cell 2, removes the character in cell 1 and pads the end, giving "13 ". In the empty
  // field, Right then 5 puts the digit in cell 1, giving " 5 " with the cursor at 2.
  const struct {
    const char* name;
    FormState start;
    std::vector<std::string> keys;
    std::string node;  // the node field afterwards
    int cursor;
    FormEvent event;  // of the last key
  } kCases[] = {
      {"typed after the text", NodeForm(""), Keys("12"), "12 ", 2, FormEvent::kNone},
      {"inserted at home", NodeForm("12"), {kHome, "3"}, "312", 1, FormEvent::kNone},
      {"overwritten after Insert",
       NodeForm("12"),
       {kInsert, kHome, "3"},
       "32 ",
       1,
       FormEvent::kNone},
      {"Insert twice inserts again",
       NodeForm("12"),
       {kInsert, kInsert, kHome, "3"},
       "312",
       1,
       FormEvent::kNone},
      {"full field refuses an insert", NodeForm("123"), {kHome, "4"}, "123", 0, FormEvent::kBell},
      {"past the last cell refuses",
       NodeForm("12"),
       {kInsert, "3", "4"},
       "123",
       3,
       FormEvent::kBell},
      {"overwrite in a full field",
       NodeForm("123", false),
       {kHome, "4"},
       "423",
       1,
       FormEvent::kNone},
      {"digits only", NodeForm("1"), Keys("a"), "1  ", 1, FormEvent::kBell},
      {"blank refused in the node", NodeForm("1"), Keys(" "), "1  ", 1, FormEvent::kBell},
      {"backspace at the end", NodeForm("123"), {"\b"}, "12 ", 2, FormEvent::kNone},
      {"backspace in the middle", NodeForm("123"), {kLeft, "\b"}, "13 ", 1, FormEvent::kNone},
      {"backspace at home does nothing", NodeForm("12"), {kHome, "\b"}, "12 ", 0, FormEvent::kNone},
      {"delete under the cursor", NodeForm("123"), {kHome, kDelete}, "23 ", 0, FormEvent::kNone},
      {"delete past the end does nothing", NodeForm("123"), {kDelete}, "123", 3, FormEvent::kNone},
      {"left stops at home", NodeForm("1"), {kLeft, kLeft, kLeft}, "1  ", 0, FormEvent::kNone},
      {"right stops past the field",
       NodeForm("1"),
       {kRight, kRight, kRight, kRight},
       "1  ",
       3,
       FormEvent::kNone},
      {"end after the text", NodeForm("12"), {kHome, kEnd}, "12 ", 2, FormEvent::kNone},
      {"typed over blanks moved to", NodeForm(""), {kRight, "5"}, " 5 ", 2, FormEvent::kNone},
      {"other extended keys do nothing, control bytes ring",
       NodeForm("1"),
       {kF1, "\x01"},
       "1  ",
       1,
       FormEvent::kBell},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Press takes its own copy of the start state, so the table entry stays as written.
    const FormStep step = Press(c.start, c.keys);
    EXPECT_EQ(step.state.texts[kNodeField], c.node);
    EXPECT_EQ(step.state.cursor, c.cursor);
    EXPECT_EQ(step.event, c.event);
  }
}

TEST(EditForm, ThePictureOfEachField) {
  // The path starts empty and the other fields hold one letter, so none of them blocks a move.
  FormState state = MainForm({"", "x", "x", "x"});
  // 81h is a letter in code page 437, but it has to come through unchanged.
  const std::string typed = "c:\\bbs\\d\x81r.sys";
  state = Press(state, Keys(typed)).state;
  EXPECT_EQ(state.texts[kPathField], PadField("C:\\BBS\\D\x81R.SYS", 60))
      << "letters upper case, code page 437 left alone";
  // Tab puts the cursor after the "x", Home brings it to 0, and Backspace there must neither
  // delete anything nor go back to the path field.
  state = Press(state, {"\t", kHome, "\b"}).state;  // to the BBS name
  // Typed at cell 0 in insert mode, the text pushes the "x" to the right. The blank at its end is
  // accepted here, though the node field refuses one.
  state = Press(state, Keys("my bbs ")).state;
  EXPECT_EQ(state.texts[kBbsNameField], PadField("my bbs x", 60)) << "case kept";
}

TEST(EditForm, MovingBetweenFieldsChecksTheFieldLeft) {
  // After a move the cursor stands at the length of the text it lands on, such as 3 for "BBS".
  // Going back checks the field being left just as going forward does, and Esc alone skips the
  // check. In a form of one field Tab and Up lead to the field itself, which counts as no move, so
  // even a blank field gives kNone; Enter still checks it.
  const struct {
    const char* name;
    FormState start;
    std::vector<std::string> keys;
    int current;  // afterwards
    int cursor;
    FormEvent event;
  } kCases[] = {
      {"enter to the next",
       MainForm({"P", "BBS", "Sam", "S"}),
       {"\r"},
       kBbsNameField,
       3,
       FormEvent::kNone},
      {"tab and down to the next",
       MainForm({"P", "BBS", "Sam", "S"}),
       {"\t", kDown},
       kFirstNameField,
       3,
       FormEvent::kNone},
      {"tab from the last to the first",
       MainForm({"PATH", "B", "F", "L"}),
       {"\t", "\t", "\t", "\t"},
       kPathField,
       4,
       FormEvent::kNone},
      {"shift-tab from the first to the last",
       MainForm({"P", "B", "F", "Last"}),
       {kShiftTab},
       kLastNameField,
       4,
       FormEvent::kNone},
      {"up to the previous",
       MainForm({"P", "BBS", "F", "L"}),
       {"\t", "\t", kUp},
       kBbsNameField,
       3,
       FormEvent::kNone},
      {"enter on the last ends",
       MainForm({"P", "B", "F", "L"}),
       {"\r", "\r", "\r", "\r"},
       kLastNameField,
       1,
       FormEvent::kDone},
      {"a blank field keeps the cursor",
       MainForm({"", "B", "F", "L"}),
       {kHome, "\t"},
       kPathField,
       0,
       FormEvent::kBlankField},
      {"blanks only are blank",
       MainForm({"   ", "B", "F", "L"}),
       {"\r"},
       kPathField,
       0,
       FormEvent::kBlankField},
      {"a blank last field does not end",
       MainForm({"P", "B", "F", ""}),
       {"\r", "\r", "\r", "\r"},
       kLastNameField,
       0,
       FormEvent::kBlankField},
      {"leaving back is checked too",
       MainForm({"", "B", "F", "L"}),
       {kUp},
       kPathField,
       0,
       FormEvent::kBlankField},
      {"esc passes a blank field",
       MainForm({"", "B", "F", "L"}),
       {"\x1B"},
       kPathField,
       0,
       FormEvent::kAbandoned},
      {"one field: enter ends", NodeForm("1"), {"\r"}, kNodeField, 1, FormEvent::kDone},
      {"one field: enter on blank", NodeForm(""), {"\r"}, kNodeField, 0, FormEvent::kBlankField},
      {"one field: tab and up stay",
       NodeForm(""),
       {"\t", kUp, kShiftTab, kDown},
       kNodeField,
       0,
       FormEvent::kNone},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const FormStep step = Press(c.start, c.keys);
    EXPECT_EQ(step.state.current, c.current);
    EXPECT_EQ(step.state.cursor, c.cursor);
    EXPECT_EQ(step.event, c.event);
    // The start state in the table is untouched by the run, so it serves as the text from before
    // the keys.
    EXPECT_EQ(step.state.texts, c.start.texts) << "moving changes no text";
  }
}

}  // namespace
}  // namespace doorcfg
