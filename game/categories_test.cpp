// Category file and word file parsing, the list layout, the category prompt and the draw.
#include "game/categories.h"
#include "platform/system/dos_text.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/game_test_call.h"
#include "platform/system/errors.h"
#include "platform/testing/unreadable_file.h"

namespace game {
namespace {

// A category record as the sysop's editor writes it: 15 bytes of title, 8 of base name.
std::string CategoryBytes(std::string title, std::string base) {
  // resize cuts as well as pads, so the base begins at offset 15 even after a title that is too
  // long.
  title.resize(15, ' ');
  base.resize(8, ' ');
  return title + base;
}

// Pads or cuts to exactly one record, so that results can be joined into a word file, which has no
// separators.
std::string WordBytes(std::string word) {
  word.resize(15, ' ');
  return word;
}

TEST(CategoryListTest, LinesStartWhereTheListPutsThem) {
  struct Case {
    int count;
    std::vector<ListPosition> expected;
  };
  // Three categories end in the middle of a row. Twelve cross from the first layout into the
  // second, where the right-hand column moves from 31 to 30 and the left-hand one from 5 to 4
  // after row 8.
  const Case cases[] = {
      {3, {{4, 5}, {4, 31}, {5, 5}}},
      {12,
       {{4, 5},
        {4, 31},
        {5, 5},
        {5, 31},
        {6, 5},
        {6, 31},
        {7, 5},
        {7, 31},
        {8, 5},
        {8, 30},
        {9, 4},
        {9, 29}}},
  };
  for (const Case& c : cases) {
    const std::vector<ListPosition> positions = CategoryListPositions(c.count);
    ASSERT_EQ(positions.size(), c.expected.size()) << c.count;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      EXPECT_EQ(positions[i].row, c.expected[i].row) << c.count << " #" << i + 1;
      EXPECT_EQ(positions[i].column, c.expected[i].column) << c.count << " #" << i + 1;
    }
  }
}

// The 24 categories after the eighth take 12 rows, 8 to 19, which leaves row 20 to the prompt. The
// rightmost start is column 31, and 31 + 20 = 51 stays below the limit.
TEST(CategoryListTest, AFullListStaysAboveThePrompt) {
  const std::vector<ListPosition> positions = CategoryListPositions(kMaxListedCategories);
  EXPECT_EQ(positions.back().row, 19);
  for (const ListPosition& p : positions) EXPECT_LT(p.column + 20, 53);  // " 32. " + 15
}

// The leading blank of the number belongs inside the backquotes, so two-digit numbers make the
// line one character longer.
TEST(CategoryListTest, LineShowsTheNumberInItsColourCode) {
  EXPECT_EQ(CategoryLine(3, "ANIMALS"), "` 3`. ANIMALS");
  EXPECT_EQ(CategoryLine(12, "FOOD"), "` 12`. FOOD");
}

TEST(CategoryEntryTest, EntriesAreReadAsNumbersWithHalvesToEven) {
  struct Case {
    const char* entry;
    int count;
    EntryKind kind;
    int number;
  };
  // Both 1.5 and 2.5 give 2. A number is read as far as it goes, so "1x" is 1, while "x", "QQ" and
  // an empty entry count as 0 and are refused. With no categories even ".5" is above the count, so
  // it is NoSuch and not Relist.
  const Case cases[] = {
      {"1.5", 3, EntryKind::Chosen, 2}, {"2.5", 3, EntryKind::Chosen, 2},
      {"3", 3, EntryKind::Chosen, 3},   {" 2", 3, EntryKind::Chosen, 2},
      {"1x", 3, EntryKind::Chosen, 1},  {"0.5", 3, EntryKind::Relist, 0},
      {".5", 3, EntryKind::Relist, 0},  {"99", 10, EntryKind::NoSuch, 0},
      {"3.4", 3, EntryKind::NoSuch, 0}, {"0", 3, EntryKind::NoSuch, 0},
      {"-1", 3, EntryKind::NoSuch, 0},  {"", 3, EntryKind::NoSuch, 0},
      {"x", 3, EntryKind::NoSuch, 0},   {"q", 3, EntryKind::Quit, 0},
      {"Q", 0, EntryKind::Quit, 0},     {"QQ", 3, EntryKind::NoSuch, 0},
      {"1", 0, EntryKind::NoSuch, 0},   {".5", 0, EntryKind::NoSuch, 0},
  };
  for (const Case& c : cases) {
    const CategoryEntry entry = ReadCategoryEntry(c.entry, c.count);
    EXPECT_EQ(entry.kind, c.kind) << '"' << c.entry << "\" of " << c.count;
    // The number has a meaning only for a chosen category, so the other kinds are compared by kind
    // alone.
    if (c.kind == EntryKind::Chosen) {
      EXPECT_EQ(entry.number, c.number) << c.entry;
    }
  }
}

TEST(CategoryRecordTest, FieldsAreTrimmedAndUpperCased) {
  struct Case {
    std::string record;
    std::string title;
    std::string wordFile;
  };
  // "Short" ends inside the title field, which must give an empty base and no failure. In the
  // title with an ESC only that byte turns into a blank; the printable "[2J" after it stays.
  const Case cases[] = {
      {CategoryBytes("  Wild animals", "animals"), "WILD ANIMALS", "ANIMALS"},
      {CategoryBytes("Food", " fOOd"), "FOOD", "FOOD"},
      {CategoryBytes("", ""), "", ""},
      // A control byte must not reach a caller's screen; the title shows a blank there.
      {CategoryBytes("Bad\x1B[2Jtitle", "BAD"), "BAD [2JTITLE", "BAD"},
      {"Short", "SHORT", ""},
  };
  for (const Case& c : cases) {
    const CategoryRecord category = ParseCategoryRecord(c.record);
    EXPECT_EQ(category.title, c.title) << c.record;
    EXPECT_EQ(category.wordFile, c.wordFile) << c.record;
  }
}

TEST(CategoryRecordTest, OnlyPlainNamesInTheDoorDirectoryAreWordFiles) {
  struct Case {
    const char* base;
    bool accepted;
  };
  const Case cases[] = {
      {"ANIMALS", true}, {"FOOD_2", true},   {"A", true},          {"", false},
      {"..", false},     {"A.B", false},     {"..\\ETC", false},   {"../X", false},
      {"C:FOO", false},  {"MY WORD", false}, {"TOOLONGXX", false}, {"A*", false},
      {"\x1B", false},   {"\xC9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWordFileBase(c.base), c.accepted) << c.base;
  // The length is given because a plain C string would end at the NUL and test the acceptable name
  // "A" instead.
  EXPECT_FALSE(IsWordFileBase(std::string("A\0B", 3)));
}

TEST(WordRecordTest, WordsAreTrimmedUpperCasedAndCheckedForPlay) {
  struct Case {
    std::string record;
    std::string word;
    bool playable;
  };
  // Only blanks are trimmed. A control byte, a byte above 126 or NUL padding stays in the word and
  // makes the whole record unplayable, so "DOG" followed by twelve NULs is not DOG. The 15-letter
  // word fills its record with no blank left to trim.
  const Case cases[] = {
      {WordBytes(" new york"), "NEW YORK", true},
      {WordBytes("t-rex"), "T-REX", true},
      {WordBytes("R2D2"), "R2D2", true},
      {WordBytes("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKLMNO", true},
      {std::string(15, ' '), "", false},
      {WordBytes("CAT\x01"), "CAT\x01", false},
      {WordBytes("CAF\x82"), "CAF\x82", false},
      {std::string("DOG") + std::string(12, '\0'), std::string("DOG") + std::string(12, '\0'),
       false},
  };
  for (const Case& c : cases) {
    const std::string word = WordFromRecord(c.record);
    EXPECT_EQ(word, c.word) << c.record;
    EXPECT_EQ(IsPlayableWord(word), c.playable) << c.record;
  }
}

TEST(WordDrawTest, DrawCoversEveryRecordWithHalvesToEven) {
  struct Case {
    double r;
    std::int64_t n;
    std::int64_t record;
  };
  // Worked through r * (n - 1) + 1: 0.125 of 5 is 1.5 and gives 2, 0.5 of 4 is 2.5 and gives 2 as
  // well, and 0.999 of 5 is 4.996 and gives 5. With one record the result is 1 whatever r is.
  const Case cases[] = {
      {0.0, 1, 1}, {0.99, 1, 1}, {0.0, 5, 1}, {0.999, 5, 5}, {0.125, 5, 2},
      {0.5, 2, 2}, {0.25, 3, 2}, {0.5, 4, 2}, {0.125, 2, 1}, {0.875, 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DrawnRecord(c.r, c.n), c.record) << c.r << " of " << c.n;
  }
}

TEST(WordDrawTest, FractionIsInRangeAndFollowsItsSeed) {
  // The seeds include both ends of a day in seconds, 0 and 86399.
  for (std::uint32_t seed : {0u, 1u, 43199u, 86399u}) {
    const double r = DrawFraction(seed);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
    // Exact comparison of doubles is right here, since equal seeds run through the same generator
    // and the same division.
    EXPECT_EQ(r, DrawFraction(seed));
  }
  EXPECT_NE(DrawFraction(100), DrawFraction(101));
}

TEST(WordDrawTest, UnplayableRecordsAreSkippedRoundTheFile) {
  const std::string blank(15, ' ');
  const std::string file = WordBytes("cat") + blank + WordBytes("dog") + blank;
  struct Case {
    std::int64_t drawn;
    const char* word;
  };
  // Record 2 is blank, so the draw moves on to DOG. Record 4 is blank and last, so the search
  // wraps round to CAT. 0 is raised to 1, and 9 is lowered to 4 and then wraps in the same way.
  const Case cases[] = {{1, "CAT"}, {2, "DOG"}, {3, "DOG"}, {4, "CAT"}, {0, "CAT"}, {9, "CAT"}};
  for (const Case& c : cases) {
    const std::optional<std::string> word = WordAtOrAfter(file, c.drawn);
    ASSERT_TRUE(word.has_value()) << c.drawn;
    EXPECT_EQ(*word, c.word) << c.drawn;
  }
  EXPECT_FALSE(WordAtOrAfter(blank + blank, 1).has_value());
  EXPECT_FALSE(WordAtOrAfter("", 1).has_value());
  EXPECT_FALSE(WordAtOrAfter("SHORT", 1).has_value());          // under one record
  EXPECT_EQ(WordAtOrAfter(WordBytes("ox") + "tail", 1), "OX");  // a cut-off record is ignored
}

// All groups share the base "words", so one word file makes each of them choosable. Numbers below
// 10 get a zero in front, which keeps the titles equally long.
std::string Categories(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    file += CategoryBytes("Group " + n, "words");
  }
  return file;
}

// Comparing this set before and after a call shows files created or removed, but not changed
// contents.
std::set<std::string> FilesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(ChooseCategoryTest, ListIsDrawnInsideTheBoxAndTheChoiceIsRead) {
  testing::GameCall play;
  // The twelfth record is unlike the others, so the title and base checked below can come only
  // from the record that was chosen.
  play.WriteFile("Categor.eis", Categories(11) + CategoryBytes("last one", "animals"));
  play.WriteFile("ANIMALS.dat", WordBytes("cat"));
  play.WriteFile("words.dat", WordBytes("dog"));
  play.Type("12\r");

  EXPECT_EQ(ChooseCategory(play.game), 12);
  EXPECT_EQ(play.game.state.categoryCount, 12);
  EXPECT_EQ(play.game.state.categoryTitle, "LAST ONE");
  EXPECT_EQ(play.game.state.wordFileBase, "ANIMALS");

  struct Line {
    int row;
    int column;
    std::string text;
  };
  // The expected texts have no backquotes, because these switch the colour and are not shown. The
  // prompt line ends with the typed 12.
  const Line lines[] = {
      {4, 5, " 1. GROUP 01"},   {4, 31, " 2. GROUP 02"},
      {7, 31, " 8. GROUP 08"},  {8, 5, " 9. GROUP 09"},
      {8, 30, " 10. GROUP 10"}, {9, 4, " 11. GROUP 11"},
      {9, 29, " 12. LAST ONE"}, {20, 6, "Please select a category? [Q=Quit] > 12"},
  };
  for (const Line& line : lines) {
    EXPECT_EQ(play.Text(line.row, line.column, static_cast<int>(line.text.size())), line.text)
        << line.row << "," << line.column;
  }
  EXPECT_EQ(play.At(9, 4).attr, 0x4A);  // the number bright green on red
  // On row 9 the number text " 11. " takes columns 4 to 8, so column 9 holds the first letter of
  // the title.
  EXPECT_EQ(play.At(9, 9).attr, 0x4B);  // the title bright cyan on red
  // A thirteenth category would start at row 10, column 4, so a blank there shows that the list
  // stopped at twelve.
  EXPECT_EQ(play.At(10, 4).ch, ' ');
}

TEST(ChooseCategoryTest, EntriesAtThePrompt) {
  struct Case {
    const char* keys;
    int count;
    int chosen;
    int noSuchMessages;
  };
  // An empty line counts as 0 and brings the message, while ".5" lists again without one. With 40
  // records, 33 is refused and 32 accepted, because only the first 32 are listed.
  const Case cases[] = {
      {"q\r", 3, 0, 0},       {"Q\r", 3, 0, 0},      {"3\r", 3, 3, 0},
      {".5\r2\r", 3, 2, 0},   {"99\rq\r", 10, 0, 1}, {"\r1\r", 3, 1, 1},
      {"x\r0\rq\r", 3, 0, 2}, {"-1\rq\r", 3, 0, 1},  {"33\r32\r", 40, 32, 1},
  };
  for (const Case& c : cases) {
    testing::GameCall play;
    play.WriteFile("Categor.eis", Categories(c.count));
    // The name is in capitals while the door asks for "WORDS.dat", so the cases that choose a
    // category also need a lookup that ignores case.
    play.WriteFile("WORDS.DAT", WordBytes("word"));
    play.Type(c.keys);
    EXPECT_EQ(ChooseCategory(play.game), c.chosen) << c.keys;
    int messages = 0;
    const std::string& sent = play.Sent();
    // Each search starts one character after the last hit, so every message sent is counted once.
    for (std::size_t at = sent.find("No Such Category Number!"); at != std::string::npos;
         at = sent.find("No Such Category Number!", at + 1)) {
      ++messages;
    }
    EXPECT_EQ(messages, c.noSuchMessages) << c.keys;
    EXPECT_EQ(play.Text(21, 4, 49), std::string(49, ' ')) << c.keys;  // the message is gone
  }
}

TEST(ChooseCategoryTest, CategoryWithoutWordsIsRefusedAndNoFileIsMade) {
  struct Case {
    const char* name;
    bool exists;
    std::string words;
  };
  // "CAT" alone is shorter than a record and counts as no record. The 45 blanks are three whole
  // records without a word, and the last case has one record of control bytes and blanks and one
  // of NULs.
  const Case cases[] = {
      {"missing", false, ""},
      {"empty", true, ""},
      {"under one record", true, "CAT"},
      {"only blank records", true, std::string(45, ' ')},
      {"only stray bytes", true, WordBytes("\x01\x02") + std::string(15, '\0')},
  };
  for (const Case& c : cases) {
    testing::GameCall play;
    play.WriteFile("Categor.eis", CategoryBytes("Empty", "nowords") +
                                      CategoryBytes("Animals", "animals") +
                                      CategoryBytes("Bad name", "..\\x"));
    play.WriteFile("animals.dat", WordBytes("cat"));
    if (c.exists) play.WriteFile("NOWORDS.dat", c.words);
    // Taken after all files are written, so a word file created by the refusal would show up as a
    // difference.
    const std::set<std::string> before = FilesIn(play.dir.Path());
    // Category 1 has no usable words and category 3 has a base that cannot be a file name. Both
    // must be refused before 2 is accepted.
    play.Type("1\r3\r2\r");

    EXPECT_EQ(ChooseCategory(play.game), 2) << c.name;
    EXPECT_EQ(play.game.state.wordFileBase, "ANIMALS") << c.name;
    const std::string& sent = play.Sent();
    const std::size_t first = sent.find("No Words in that Category!");
    ASSERT_NE(first, std::string::npos) << c.name;
    // Searching on past the first hit proves a second message, one for each refused category.
    EXPECT_NE(sent.find("No Words in that Category!", first + 1), std::string::npos) << c.name;
    EXPECT_EQ(FilesIn(play.dir.Path()), before) << c.name;
  }
}

TEST(ChooseCategoryTest, MissingCategoryFileIsCreatedEmptyAndOnlyQuitLeaves) {
  testing::GameCall play;
  // With no categories listed, 1 and .5 are both above the count, so two refusals come before the
  // caller quits.
  play.Type("1\r.5\rq\r");
  EXPECT_EQ(ChooseCategory(play.game), 0);
  EXPECT_EQ(play.game.state.categoryCount, 0);
  EXPECT_TRUE(play.FileExists("Categor.eis"));
  // Opening the list creates the category file but must not put a record into it.
  EXPECT_EQ(std::filesystem::file_size(play.dir.Path() / "Categor.eis"), 0u);
  const std::string& sent = play.Sent();
  const std::size_t first = sent.find("No Such Category Number!");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(sent.find("No Such Category Number!", first + 1), std::string::npos);
}

TEST(ChooseCategoryTest, RandomCategoryFileNeverGivesAnUnusableCategory) {
  std::string bytes;
  std::uint32_t x = 12345;
  // Six whole records and a 9-byte tail, which must not count as a seventh category.
  for (int i = 0; i < 23 * 6 + 9; ++i) {
    x = x * 1103515245u + 12345u;
    // The fixed starting value makes the bytes the same on every run. They are taken from bit 16
    // upwards because the low bits of such a generator repeat after short cycles.
    bytes += static_cast<char>(x >> 16);
  }
  testing::GameCall play;
  play.WriteFile("Categor.eis", bytes);
  const std::set<std::string> before = FilesIn(play.dir.Path());
  // Entries 1 to 6 reach a record but find no word file, and 7 is past the count, so only q ends
  // the loop and the result is 0.
  play.Type("1\r2\r3\r4\r5\r6\r7\rq\r");
  EXPECT_EQ(ChooseCategory(play.game), 0);
  EXPECT_EQ(play.game.state.categoryCount, 6);
  EXPECT_EQ(FilesIn(play.dir.Path()), before);
  // No control byte of a title went out: only the door's own ESC, CR, LF and bell.
  std::string stray;
  for (char c : play.Sent()) {
    const bool own = c == '\x1B' || c == '\r' || c == '\n' || c == '\a';
    if (static_cast<unsigned char>(c) < 32 && !own) stray += c;
  }
  EXPECT_EQ(stray, "");
}

TEST(PickWordTest, WordComesFromTheChosenFileReadyToPlay) {
  struct Case {
    const char* name;
    std::string file;
    std::string word;
  };
  // Each file holds one playable word, so the result is known whichever record the seed draws.
  const Case cases[] = {
      {"one record", WordBytes("zebra"), "ZEBRA"},
      {"leading and inner blank", WordBytes(" new york"), "NEW YORK"},
      {"blank record skipped", std::string(15, ' ') + WordBytes("Owl"), "OWL"},
      {"cut-off tail ignored", WordBytes("ox") + "tail", "OX"},
  };
  for (const Case& c : cases) {
    // Different seconds give different seeds, and the word must not depend on them here.
    for (int second : {0, 31, 59}) {
      testing::GameCall play;
      play.machine.clock.Set({1993, 1, 2, 9, 30, second, 0});
      play.WriteFile("WILD.dat", c.file);
      play.game.state.wordFileBase = "WILD";
      // Junk is put on the board first, so that the check of its third row proves PickWord set it
      // up again.
      play.game.state.letterBoard = {"x", "y", "z"};
      ASSERT_TRUE(PickWord(play.game)) << c.name;
      EXPECT_EQ(play.game.state.gameWord, c.word) << c.name;
      // A blank inside the word is masked like a letter: "NEW YORK" becomes eight dots.
      EXPECT_EQ(play.game.state.maskedWord, std::string(c.word.size(), '.')) << c.name;
      EXPECT_EQ(play.game.state.letterBoard[2], "  - 1 2 3 4 5 6 7 8 9 0  ") << c.name;
    }
  }
}

TEST(PickWordTest, EveryRecordComesUpAndTheSameSecondDrawsTheSameWord) {
  testing::GameCall play;
  play.WriteFile("ABC.dat", WordBytes("alpha") + WordBytes("beta") + WordBytes("gamma"));
  play.game.state.wordFileBase = "ABC";
  std::set<std::string> seen;
  // The 120 seconds run from 23:58:00 to 23:59:59, so the seeds 86280 to 86399 are all different
  // and midnight is not crossed.
  for (int second = 0; second < 120; ++second) {
    play.machine.clock.Set({1993, 1, 2, 23, 58, 0, 0});
    play.machine.clock.AdvanceSeconds(second);
    ASSERT_TRUE(PickWord(play.game));
    const std::string first = play.game.state.gameWord;
    // The clock has not been moved, so the second draw has the same seed and must give the same
    // word.
    ASSERT_TRUE(PickWord(play.game));
    EXPECT_EQ(play.game.state.gameWord, first) << second;
    seen.insert(first);
  }
  // With three records the middle one is drawn about half the time and the outer ones about a
  // quarter each, so 120 seeds are ample to meet them all.
  EXPECT_EQ(seen, (std::set<std::string>{"ALPHA", "BETA", "GAMMA"}));
}

TEST(PickWordTest, WordFileGoneSinceTheChoiceIsReportedNotFatal) {
  struct Case {
    const char* name;
    bool exists;
    std::string file;
  };
  const Case cases[] = {
      {"deleted", false, ""}, {"emptied", true, ""}, {"blanked", true, std::string(30, ' ')}};
  for (const Case& c : cases) {
    testing::GameCall play;
    if (c.exists) play.WriteFile("GONE.dat", c.file);
    play.game.state.wordFileBase = "GONE";
    // A word left from an earlier game must not survive the failed draw.
    play.game.state.gameWord = "OLD";
    EXPECT_FALSE(PickWord(play.game)) << c.name;
    EXPECT_EQ(play.game.state.gameWord, "") << c.name;
    EXPECT_NE(play.Sent().find("No Words in that Category!"), std::string::npos) << c.name;
    // A deleted file must stay missing, and one that exists must not be removed.
    EXPECT_EQ(play.FileExists("GONE.dat"), c.exists) << c.name;
  }
}

TEST(PickWordTest, RandomWordFileGivesAPlayableWordOrNone) {
  // The generator runs on across the trials, so each trial gets a different file of four records.
  std::uint32_t x = 777;
  for (int trial = 0; trial < 20; ++trial) {
    std::string bytes;
    for (int i = 0; i < 15 * 4; ++i) {
      x = x * 1103515245u + 12345u;
      // Mostly printable, so some trials hold a playable record.
      const auto b = static_cast<unsigned char>(x >> 16);
      bytes += static_cast<char>(b % 3 == 0 ? b : 'A' + b % 26);
    }
    testing::GameCall play;
    play.WriteFile("RND.dat", bytes);
    play.game.state.wordFileBase = "RND";
    // Either result is allowed, as a file may hold no playable record; what matters is that the
    // return value and gameWord agree.
    if (PickWord(play.game)) {
      EXPECT_TRUE(IsPlayableWord(play.game.state.gameWord)) << trial;
      // The file bytes are put in upper case before the search because the drawn word is in upper
      // case.
      EXPECT_NE(platform::TrimUpper(bytes).find(play.game.state.gameWord), std::string::npos)
          << trial;
    } else {
      EXPECT_EQ(play.game.state.gameWord, "") << trial;
    }
  }
}

// A category or word file that is no file at all (a FIFO, a device) or longer than 32,767
// records reaches the error trap at once: 75 "Path/File access error" or 7 "Out of Memory".
TEST(ChooseCategoryTest, NoFileOrTooBigIsAnErrorAtOnce) {
  using Make = platform::testing::Unreadable;
  struct Case {
    const char* name;
    const char* file;
    Make make;
    int number;
  };
  const Case cases[] = {
      {"category file is a FIFO", "Categor.eis", Make::Fifo, 75},
      {"category file is /dev/zero", "Categor.eis", Make::DevZero, 75},
      {"category file over the cap", "Categor.eis", Make::TooBig, 7},
      {"word file is a FIFO", "WILD.dat", Make::Fifo, 75},
      {"word file is /dev/zero", "WILD.dat", Make::DevZero, 75},
      {"word file over the cap", "WILD.dat", Make::TooBig, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::GameCall play;
    // The title field is filled to 15 bytes and the base to 8, so this is one whole record and
    // entry 1 leads to WILD.dat.
    play.WriteFile("Categor.eis", "Wild Animals   WILD    ");
    play.WriteFile("WILD.dat", WordBytes("zebra"));
    const std::filesystem::path path = play.dir.Path() / c.file;
    // The good file must go first, since the unreadable one takes its place under the same name.
    std::filesystem::remove(path);
    const bool wordFile = std::string_view(c.file) == "WILD.dat";
    std::string tooBig = wordFile ? WordBytes("zebra") : "Wild Animals   WILD    ";
    // One byte over the cap makes exactly 32,768 records: 491,520 bytes of words or 753,664 bytes
    // of categories. The file still begins with a valid record, so only its length can cause the
    // error.
    tooBig.resize(static_cast<std::size_t>(wordFile ? kWordFileCap : kCategoryFileCap) + 1, ' ');
    ASSERT_TRUE(platform::testing::PutUnreadable(path, c.make, tooBig));
    // In the category file cases the error comes before this entry is read; in the word file cases
    // the entry is what leads to the file.
    play.Type("1\r");
    // 0 stands for no error thrown and matches none of the expected numbers, so a call that simply
    // returns fails the test.
    int number = 0;
    try {
      ChooseCategory(play.game);
    } catch (const platform::DosError& error) {
      number = error.Number();
    }
    EXPECT_EQ(number, c.number);
  }
}

}  // namespace
}  // namespace game
