// The sysop's side of the category and word files: plain text word lists turned into the
// fixed-record "Categor.eis" (15 bytes of title, 8 bytes of word-file base name) and
// <BASE>.dat (15 bytes a word), and those files read back. A text list is one word a line;
// a first line "# Title" names the category, otherwise the file name does, and the file
// name always gives the base name. Pure: bytes and text in, records, text and problems out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr std::size_t kTitleFieldLength = 15;
inline constexpr std::size_t kBaseFieldLength = 8;
inline constexpr std::size_t kWordFieldLength = 15;
inline constexpr std::size_t kCategoryFieldsLength = kTitleFieldLength + kBaseFieldLength;
// The door lists two categories a row from row 4 to row 19.
inline constexpr std::size_t kMostCategories = 32;

// What is wrong with a word, or nothing: 1 to 15 characters of letters, digits, "-" and
// blanks, a blank neither first nor last.
std::optional<std::string> WordProblem(std::string_view word);
// A category title: 1 to 15 printable characters (32-126), not beginning with a blank and
// without the door's colour-code characters, which would colour the category list.
std::optional<std::string> TitleProblem(std::string_view title);
// A word-file base name: 1 to 8 letters, digits, "-" or "_".
std::optional<std::string> BaseProblem(std::string_view base);

// `text` cut or blank-padded on the right to `length` bytes.
std::string Field(std::string_view text, std::size_t length);

struct StoredCategory {
  std::string title;  // as stored, padding removed
  std::string base;
  bool operator==(const StoredCategory&) const = default;
};

std::string EncodeCategoryFile(const std::vector<StoredCategory>& categories);
std::string EncodeWordFile(const std::vector<std::string>& words);

// The records of a file with their padding removed on the right, and how many bytes after
// the last whole record were left over.
template <typename Record>
struct Decoded {
  std::vector<Record> records;
  std::size_t trailingBytes = 0;
};
Decoded<StoredCategory> DecodeCategoryFile(std::string_view bytes);
Decoded<std::string> DecodeWordFile(std::string_view bytes);

// One category as the sysop wrote it.
struct WordList {
  std::string title;
  std::string base;  // upper case
  std::vector<std::string> words;
};

struct ParsedWordList {
  WordList list;
  // "animals.txt line 12: ..." for every line that cannot go into the files; empty when
  // the list can be written.
  std::vector<std::string> problems;
};

// Reads a text list named `fileName` (a name such as "animals.txt"; its stem, upper-cased,
// is the base name). Lines end in LF or CR LF and are trimmed of blanks and tabs; empty
// lines are skipped. A first line beginning with "#" gives the title, later ones are
// comments. Words keep the case they are written in; a word given twice (in any case) is a
// problem, as is a list without words.
ParsedWordList ParseWordList(std::string_view fileName, std::string_view text);

// Problems of the whole set: none at all, more than the door lists, a base name used twice.
std::vector<std::string> CategorySetProblems(const std::vector<WordList>& lists);

// A list as text that ParseWordList reads back: "# " title, then one word a line.
std::string WordListText(std::string_view title, const std::vector<std::string>& words);

}  // namespace game
