// Word categories and the words to guess. The sysop keeps them as fixed-record files in the
// door's working directory: "Categor.eis" with a 23-byte record per category (15 bytes of
// title, 8 bytes of word-file base name) and one word file <BASE>.dat per category with a
// 15-byte record per word, all blank-padded, no header. ChooseCategory lists the categories
// inside the main box and asks for one by number; PickWord draws a word from the chosen file.
// The record parsing, the list layout, the reading of the entry and the draw are pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "game/word_records.h"

namespace game {

inline constexpr std::string_view kCategoryFileName = "Categor.eis";
// The record layouts of Categor.eis and the word files are word_records.h's.
inline constexpr int kCategoryRecordLength = static_cast<int>(kCategoryFieldsLength);
inline constexpr int kWordRecordLength = static_cast<int>(kWordFieldLength);
// The list fills rows 4 to 19, two categories a row; the prompt is on row 20. Categories
// after the 32nd are neither listed nor chosen.
inline constexpr int kMaxListedCategories = static_cast<int>(kMostCategories);
// The game counts records in 16 bits, so neither file can hold more than 32,767 records (and a
// trailing piece shorter than a record); a longer one is refused before it is read.
inline constexpr std::int64_t kCategoryFileCap =
    std::int64_t{32'767} * kCategoryRecordLength + kCategoryRecordLength - 1;
inline constexpr std::int64_t kWordFileCap =
    std::int64_t{32'767} * kWordRecordLength + kWordRecordLength - 1;

struct CategoryRecord {
  std::string title;     // upper case, trimmed, control bytes shown as blanks
  std::string wordFile;  // upper case, trimmed
};

// A record of the category file; a short record reads as if padded with blanks.
CategoryRecord ParseCategoryRecord(std::string_view record);
// A base name the door opens as <name>.dat in its own directory: 1 to 8 printable
// characters, none of them a blank, a path or drive separator, a dot or a DOS wildcard.
bool IsWordFileBase(std::string_view base);
// The word of a 15-byte record, upper case and trimmed.
std::string WordFromRecord(std::string_view record);
// A word a caller can win: not empty, and every byte one a terminal can type (32-126).
// Records of blanks or of stray bytes are skipped by the draw.
bool IsPlayableWord(std::string_view word);

struct ListPosition {
  int row;
  int column;
};
// Where the lines of categories 1 to count start: two columns of up to eight on rows 4-7,
// then the rest two a row from row 8 in slightly narrower columns.
std::vector<ListPosition> CategoryListPositions(int count);
// "`" + the number with one leading blank + "`. " + title: the number shows bright green.
std::string CategoryLine(int number, std::string_view title);

enum class EntryKind {
  Quit,    // "Q" or "q"
  Chosen,  // a listed category; number holds it
  NoSuch,  // 0 or less, or more than the listed categories
  Relist,  // a value between 0 and 1, such as ".5": the list again without a word
};
struct CategoryEntry {
  EntryKind kind;
  int number = 0;
};
// The entry at the category prompt read as a number (halves to even) against `count`
// listed categories.
CategoryEntry ReadCategoryEntry(std::string_view entry, int count);

// The record for a draw r in [0, 1) from n records: r * (n - 1) + 1, halves to even, so the
// first and the last record have half the chance of the others.
std::int64_t DrawnRecord(double r, std::int64_t n);
// r in [0, 1) from a generator seeded with `seed` (the seconds since midnight).
double DrawFraction(std::uint32_t seed);
// The playable word of the word file's bytes at record `drawn`, or of the next playable
// record after it (wrapping round to record 1); none when the file holds no playable word.
std::optional<std::string> WordAtOrAfter(std::string_view fileBytes, std::int64_t drawn);

// Lists the categories, asks for one and returns its number with categoryTitle and
// wordFileBase set, or 0 when the caller quits. A category whose word file is missing or
// holds no playable word is refused in the prompt rows and the caller chooses again; the
// word file is never created.
int ChooseCategory(Game& game);

// Draws a word of the chosen category into gameWord and starts it (letterBoard,
// maskedWord). When the word file has gone or lost its words since the choice, the caller
// is told in the prompt rows, gameWord is left empty and the result is false: the category
// must be chosen again.
bool PickWord(Game& game);

}  // namespace game
