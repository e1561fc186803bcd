// Category list, category prompt and the random draw of a word from a category's word file.
#include "game/categories.h"

#include <algorithm>
#include <limits>
#include <random>

#include "doorkit/input.h"
#include "doorkit/timing.h"
#include "game/turns.h"
#include "platform/system/dos_text.h"
#include "platform/system/errors.h"
#include "platform/system/text_number.h"
#include "screen/boxes.h"
#include "screen/show_text.h"

namespace game {

namespace {

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}

// A refusal in the prompt rows: the message blinks for two seconds and goes again.
void ShowRefusal(Game& game, std::string_view message, int column) {
  screen::ClearSpan(game.call.display, 19, 4, 49, kBoxColour);
  screen::ShowText(game.call.display, message, InBox(screen::kWhite).At(21, column).Blinking());
  doorkit::Pause(game.call, 2);
  screen::ClearSpan(game.call.display, 21, 4, 49, kBoxColour);
}

void RefuseEmptyCategory(Game& game) {
  ShowRefusal(game, "No Words in that Category!", 15);
}

// The integer division drops a trailing piece shorter than a record. The ceiling of 32,767 keeps
// the cast to std::int16_t in ChooseCategory from overflowing.
int RecordCount(const platform::RecordFile& file) {
  const std::int64_t count = file.Length() / file.RecordLength();
  return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<std::int16_t>::max()));
}

// The word file's bytes; none when the name cannot be a word file or no such file exists.
// Nothing is created.
std::optional<std::string> ReadWordFile(Game& game, std::string_view base) {
  // The base comes straight from a category record and becomes part of a path, so it is checked
  // before the disk is touched.
  if (!IsWordFileBase(base)) return std::nullopt;
  const std::string path = std::string(base) + ".dat";
  const platform::FileSystem& files = game.call.machine.files;
  if (!files.Exists(path)) return std::nullopt;
  try {
    return files.ReadAll(path, kWordFileCap);
  } catch (const platform::DosError& error) {
    if (error.Number() == platform::dos_error::kFileNotFound) return std::nullopt;  // gone since
    // Other errors, such as that of a file over the cap, go on to the caller instead of looking
    // like a category without words.
    throw;
  }
}

// Steps through the list: categories 1 to 8 in two columns, then the rest.
void ListCategories(Game& game, const platform::RecordFile& file, int listed) {
  const std::vector<ListPosition> positions = CategoryListPositions(listed);
  for (int number = 1; number <= listed; ++number) {
    const std::string record = file.Read(number);
    // Only the title bytes are passed, so wordFile stays empty here; ChooseCategory parses the
    // whole record once a number is chosen.
    const CategoryRecord category = ParseCategoryRecord(record.substr(0, kTitleFieldLength));
    const ListPosition& at = positions[static_cast<std::size_t>(number - 1)];
    screen::ShowText(game.call.display, CategoryLine(number, category.title),
                     InBox(screen::kLightCyan).At(at.row, at.column).Coded());
  }
}

}  // namespace

CategoryRecord ParseCategoryRecord(std::string_view record) {
  std::string title(record.substr(0, std::min(record.size(), kTitleFieldLength)));
  // A title goes to the caller's screen: a stray control byte (ESC above all) is a blank.
  std::replace_if(title.begin(), title.end(), IsControl, ' ');
  CategoryRecord category;
  category.title = platform::TrimUpper(title);
  if (record.size() > kTitleFieldLength) {
    category.wordFile = platform::TrimUpper(record.substr(kTitleFieldLength, kBaseFieldLength));
  }
  return category;
}

bool IsWordFileBase(std::string_view base) {
  if (base.empty() || base.size() > kBaseFieldLength) return false;
  constexpr std::string_view kRefused = " .\\/:*?\"<>|";
  return std::none_of(base.begin(), base.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte >= 127 || kRefused.find(c) != std::string_view::npos;
  });
}

std::string WordFromRecord(std::string_view record) {
  return platform::TrimUpper(record.substr(0, std::min(record.size(), kWordFieldLength)));
}

bool IsPlayableWord(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 32 && byte <= 126;
  });
}

// The test against 28 tells the columns apart: the right-hand ones (31, 30, 29) lie above it, the
// left-hand ones (5, 4) below.
std::vector<ListPosition> CategoryListPositions(int count) {
  std::vector<ListPosition> positions;
  int row = 4;
  int column = 5;
  for (int number = 1; number <= count && number <= 8; ++number) {
    positions.push_back({row, column});
    if (column > 28) {
      ++row;
      column = 5;
    } else {
      column += 26;
    }
  }
  column = 5;
  for (int number = 9; number <= count; ++number) {
    positions.push_back({row, column});
    if (column > 28) {
      ++row;
      column = 4;
    } else {
      column += 25;
    }
  }
  return positions;
}

std::string CategoryLine(int number, std::string_view title) {
  return "`" + platform::NumberText(number, true) + "`. " + std::string(title);
}

CategoryEntry ReadCategoryEntry(std::string_view entry, int count) {
  if (entry.size() == 1 && platform::UpperChar(entry[0]) == 'Q') return {EntryKind::Quit};
  const double value = platform::TextValue(entry);
  // The range is tested before rounding: with 3 listed, 3.4 is refused although it would round to
  // 3. As count is whole, the rounded number cannot pass it.
  if (value >= 1 && value <= count) {
    return {EntryKind::Chosen, static_cast<int>(platform::RoundHalfEven(value))};
  }
  if (value > count || value <= 0) return {EntryKind::NoSuch};
  return {EntryKind::Relist};
}

// With r below 1 the result stays within 1 to n: r = 0.5 and n = 4 give 2.5, which rounds to 2.
// For n = 0 the value is meaningless, but WordAtOrAfter then returns none.
std::int64_t DrawnRecord(double r, std::int64_t n) {
  return platform::RoundHalfEven(r * static_cast<double>(n - 1) + 1);
}

double DrawFraction(std::uint32_t seed) {
  std::mt19937 generator(seed);
  return static_cast<double>(generator()) / 4294967296.0;
}

std::optional<std::string> WordAtOrAfter(std::string_view fileBytes, std::int64_t drawn) {
  const std::int64_t n = static_cast<std::int64_t>(fileBytes.size()) / kWordRecordLength;
  // This must come before the clamp, whose upper bound n would otherwise lie below its lower bound
  // 1.
  if (n == 0) return std::nullopt;
  const std::int64_t start = std::clamp<std::int64_t>(drawn, 1, n) - 1;
  // Each record is tried at most once. With 4 records and drawn = 4, index 3 comes first, then 0,
  // 1 and 2.
  for (std::int64_t step = 0; step < n; ++step) {
    const std::int64_t index = (start + step) % n;
    std::string word = WordFromRecord(
        fileBytes.substr(static_cast<std::size_t>(index * kWordRecordLength), kWordRecordLength));
    if (IsPlayableWord(word)) return word;
  }
  return std::nullopt;
}

int ChooseCategory(Game& game) {
  doorkit::Call& call = game.call;
  for (;;) {
    int listed = 0;
    {
      platform::RecordFile file = call.machine.files.OpenRecords(
          kCategoryFileName, kCategoryRecordLength, true, kCategoryFileCap);
      // The stored count covers the whole file while listed stops at the limit: 40 records give 40
      // and 32.
      game.state.categoryCount = static_cast<std::int16_t>(RecordCount(file));
      listed = std::min<int>(game.state.categoryCount, kMaxListedCategories);
      ListCategories(game, file, listed);
    }
    screen::ShowText(game.call.display, "Please select a category? [Q=Quit] > ",
                     InBox(screen::kWhite).At(20, 6).Coded());
    const CategoryEntry entry = ReadCategoryEntry(doorkit::InputLine(call, EntryInput(2)), listed);
    switch (entry.kind) {
      case EntryKind::Quit:
        return 0;
      case EntryKind::Relist:
        continue;
      case EntryKind::NoSuch:
        ShowRefusal(game, "No Such Category Number!", 16);
        continue;
      // This break leaves only the switch; the other cases return or go back to the top of the
      // loop, where the list is read again.
      case EntryKind::Chosen:
        break;
    }

    CategoryRecord category;
    {
      platform::RecordFile file = call.machine.files.OpenRecords(
          kCategoryFileName, kCategoryRecordLength, true, kCategoryFileCap);
      category = ParseCategoryRecord(file.Read(entry.number));
    }
    const std::optional<std::string> words = ReadWordFile(game, category.wordFile);
    // Starting at record 1 searches the whole file. The word found is dropped, since the real draw
    // is PickWord's.
    if (!words || !WordAtOrAfter(*words, 1)) {
      RefuseEmptyCategory(game);
      continue;
    }
    // The state is set only after the checks, so a refused category leaves the earlier title and
    // base in place.
    game.state.categoryTitle = category.title;
    game.state.wordFileBase = category.wordFile;
    return entry.number;
  }
}

bool PickWord(Game& game) {
  GameState& state = game.state;
  const std::optional<std::string> words = ReadWordFile(game, state.wordFileBase);
  std::optional<std::string> word;
  if (words) {
    const std::int64_t n = static_cast<std::int64_t>(words->size()) / kWordRecordLength;
    // Seeded anew from the time of day before every draw.
    const auto seed =
        static_cast<std::uint32_t>(platform::SecondsSinceMidnight(game.call.machine.clock.Now()));
    word = WordAtOrAfter(*words, DrawnRecord(DrawFraction(seed), n));
  }
  if (!word) {
    // The old word goes before StartWord runs, so that board and mask are set up from an empty
    // word and not from the last one.
    state.gameWord.clear();
    StartWord(state);
    RefuseEmptyCategory(game);
    return false;
  }
  state.gameWord = *word;
  StartWord(state);
  return true;
}

}  // namespace game
