// Encoding and decoding of the category and word files for the sysop's tool, and the
// reading of the plain text lists they are built from.
#include "game/word_records.h"

#include "platform/system/dos_text.h"

#include <map>
#include <set>

namespace game {

namespace {

// Searched by TitleProblem one character at a time, so the order here does not matter.
constexpr std::string_view kColourCodes = "@^|{}~`";
// The carriage return belongs here because ParseWordList splits at LF only: a CR LF line still
// ends in CR until Trim removes it.
constexpr std::string_view kLineBlanks = " \t\r";

// Plain ASCII ranges do not depend on the locale, and bytes of 128 and up match none of them
// whether char is signed or not.
bool IsLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The result is a view into `text`, valid only as long as that text. The early return matters: on
// all-blank input `first` is npos, and substr(npos) would throw.
std::string_view Trim(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string TooLong(std::string_view what, std::string_view text, std::size_t most) {
  return std::string(what) + " " + Quoted(text) + " has " + std::to_string(text.size()) +
         " characters, more than " + std::to_string(most);
}

// Cuts `bytes` into whole records of `length` bytes and passes each to `make`. `length` must not
// be zero, as it is the divisor. With 57 bytes and a length of 23 there are 2 records and 57 - 46
// = 11 trailing bytes.
template <typename Record, typename Make>
Decoded<Record> DecodeRecords(std::string_view bytes, std::size_t length, Make make) {
  Decoded<Record> decoded;
  const std::size_t count = bytes.size() / length;
  for (std::size_t i = 0; i < count; ++i)
    decoded.records.push_back(make(bytes.substr(i * length, length)));
  decoded.trailingBytes = bytes.size() - count * length;
  return decoded;
}

// For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
// the empty string.
std::string Unpadded(std::string_view field) {
  return std::string(field.substr(0, field.find_last_not_of(' ') + 1));
}

std::string Stem(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  // Only the last dot counts, so "a.b.txt" gives "a.b". A name that starts with its only dot, such
  // as ".txt", is kept whole.
  const std::size_t dot = fileName.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? fileName
                                                               : fileName.substr(0, dot));
}

}  // namespace

std::optional<std::string> WordProblem(std::string_view word) {
  // This test must come first: front() and back() below are undefined on an empty view.
  if (word.empty()) return "the word is empty";
  if (word.size() > kWordFieldLength) return TooLong("the word", word, kWordFieldLength);
  if (word.front() == ' ' || word.back() == ' ') {
    return "the word " + Quoted(word) + " begins or ends with a blank";
  }
  for (char c : word) {
    if (!IsLetterOrDigit(c) && c != '-' && c != ' ') {
      return "the word " + Quoted(word) +
             " holds a character other than letters, digits, \"-\" and inner blanks";
    }
  }
  return std::nullopt;
}

std::optional<std::string> TitleProblem(std::string_view title) {
  if (title.empty()) return "the title is empty";
  if (title.size() > kTitleFieldLength) return TooLong("the title", title, kTitleFieldLength);
  if (title.front() == ' ') return "the title " + Quoted(title) + " begins with a blank";
  for (char c : title) {
    // Without the cast a byte such as C3h could be negative where char is signed. As 195 it fails
    // the upper bound.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126) {
      return "the title " + Quoted(title) + " holds a character that is not printable ASCII";
    }
    if (kColourCodes.find(c) != std::string_view::npos) {
      return "the title " + Quoted(title) + " holds " + Quoted(std::string(1, c)) +
             ", which the door takes as a colour code";
    }
  }
  return std::nullopt;
}

// Either case of letter passes, so ParseWordList can check the stem as written and quote it that
// way in the message.
std::optional<std::string> BaseProblem(std::string_view base) {
  if (base.empty()) return "the word-file name is empty";
  if (base.size() > kBaseFieldLength) {
    return TooLong("the word-file name", base, kBaseFieldLength);
  }
  for (char c : base) {
    if (!IsLetterOrDigit(c) && c != '-' && c != '_') {
      return "the word-file name " + Quoted(base) +
             " holds a character other than letters, digits, \"-\" and \"_\"";
    }
  }
  return std::nullopt;
}

// substr stops at the end of a short text and resize then adds the blanks: "FOOD" at length 8
// becomes "FOOD" and four blanks. Longer text is cut without any report, so lengths have to be
// checked before encoding.
std::string Field(std::string_view text, std::size_t length) {
  std::string field(text.substr(0, length));
  field.resize(length, ' ');
  return field;
}

std::string EncodeCategoryFile(const std::vector<StoredCategory>& categories) {
  std::string bytes;
  for (const StoredCategory& category : categories) {
    bytes += Field(category.title, kTitleFieldLength);
    bytes += Field(category.base, kBaseFieldLength);
  }
  return bytes;
}

std::string EncodeWordFile(const std::vector<std::string>& words) {
  std::string bytes;
  for (const std::string& word : words) bytes += Field(word, kWordFieldLength);
  return bytes;
}

Decoded<StoredCategory> DecodeCategoryFile(std::string_view bytes) {
  // `r` is exactly one record long, so what follows the title field is the 8-byte base name.
  return DecodeRecords<StoredCategory>(bytes, kCategoryFieldsLength, [](std::string_view r) {
    return StoredCategory{Unpadded(r.substr(0, kTitleFieldLength)),
                          Unpadded(r.substr(kTitleFieldLength))};
  });
}

Decoded<std::string> DecodeWordFile(std::string_view bytes) {
  return DecodeRecords<std::string>(bytes, kWordFieldLength, Unpadded);
}

ParsedWordList ParseWordList(std::string_view fileName, std::string_view text) {
  ParsedWordList parsed;
  WordList& list = parsed.list;
  const std::string stem = Stem(fileName);
  // Without a slash find_last_of gives npos, which wraps to 0 here and keeps the whole name.
  const std::string name(fileName.substr(fileName.find_last_of("/\\") + 1));
  list.base = platform::UpperCase(stem);
  if (auto problem = BaseProblem(stem)) parsed.problems.push_back(name + ": " + *problem);

  // Holds the accepted words in upper case, so "moose" and "Moose" collide while the list keeps
  // the spelling of the first.
  std::set<std::string> seen;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start), kLineBlanks);
    // When no LF was found this puts `start` past the end and the loop stops. A final LF leaves
    // `start` equal to the size, so no extra empty line is counted.
    start = end + 1;
    // Counted before anything is skipped, so the numbers in the messages match the lines of the
    // text, blank and comment lines included.
    ++lineNumber;
    const std::string where = name + " line " + std::to_string(lineNumber) + ": ";

    if (line.empty()) continue;
    if (line.front() == '#') {
      if (lineNumber == 1) list.title = Trim(line.substr(1), kLineBlanks);
      continue;
    }
    if (auto problem = WordProblem(line)) {
      parsed.problems.push_back(where + *problem);
    } else if (!seen.insert(platform::UpperCase(line)).second) {
      parsed.problems.push_back(where + "the word " + Quoted(line) + " is listed twice");
    } else {
      list.words.emplace_back(line);
    }
  }

  // Also reached when the first line is a bare "#". The stem must then pass as a title too, so one
  // of 17 characters is reported twice, as base name and as title.
  if (list.title.empty()) list.title = stem;
  if (auto problem = TitleProblem(list.title)) parsed.problems.push_back(name + ": " + *problem);
  // Reported only when nothing else is wrong: if every word was refused, the messages above
  // already explain the empty list.
  if (list.words.empty() && parsed.problems.empty()) {
    parsed.problems.push_back(name + ": the list holds no words");
  }
  return parsed;
}

std::vector<std::string> CategorySetProblems(const std::vector<WordList>& lists) {
  std::vector<std::string> problems;
  if (lists.empty()) problems.emplace_back("there are no word lists");
  if (lists.size() > kMostCategories) {
    problems.push_back(std::to_string(lists.size()) + " categories, more than the " +
                       std::to_string(kMostCategories) + " the door lists");
  }
  std::map<std::string, int> uses;
  for (const WordList& list : lists) {
    // Testing for exactly 2 reports a name once, even when three or more lists share it. The
    // comparison is exact and relies on bases being in upper case already.
    if (++uses[list.base] == 2) {
      problems.push_back("the word-file name " + Quoted(list.base) +
                         " is used by more than one list");
    }
  }
  return problems;
}

std::string WordListText(std::string_view title, const std::vector<std::string>& words) {
  // An empty title still writes a "# " line, which ParseWordList takes as no title, falling back
  // to the file name.
  std::string text = "# " + std::string(title) + "\n";
  for (const std::string& word : words) text += word + "\n";
  return text;
}

}  // namespace game
