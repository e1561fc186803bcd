// The sysop tool's records against hand-made file bytes, the reading of text lists and the
// words and names it refuses.
#include "game/word_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

using Words = std::vector<std::string>;

// Two categories laid out by hand: 15 bytes of title, 8 of base name, blank padded.
constexpr std::string_view kTwoCategories =
    "Animals        ANIMALS "
    "Food and Drink FOOD    ";
// Three words of 15 bytes each.
constexpr std::string_view kThreeWords =
    "aardvark       "
    "grizzly bear   "
    "cross-country  ";

// The expected bytes are written out by hand, so the encoders are not checked against their own
// decoders.
TEST(WordRecords, EncodesTheDocumentedLayout) {
  EXPECT_EQ(EncodeCategoryFile({{"Animals", "ANIMALS"}, {"Food and Drink", "FOOD"}}),
            kTwoCategories);
  EXPECT_EQ(EncodeWordFile({"aardvark", "grizzly bear", "cross-country"}), kThreeWords);
  // Exactly 15 and 8 characters fill their fields with no padding.
  EXPECT_EQ(EncodeCategoryFile({{"ABCDEFGHIJKLMNO", "ABCDEFGH"}}), "ABCDEFGHIJKLMNOABCDEFGH");
  EXPECT_EQ(EncodeWordFile({"fifteen-letters"}), "fifteen-letters");
}

TEST(WordRecords, DecodesRecordsAndCountsTrailingBytes) {
  // Two records of 23 bytes and 11 spare ones make 57 bytes. The joined string is a temporary, but
  // the decoded records own their text and outlive it.
  const Decoded<StoredCategory> categories =
      DecodeCategoryFile(std::string(kTwoCategories) + "Spare bytes");
  EXPECT_EQ(categories.records,
            (std::vector<StoredCategory>{{"Animals", "ANIMALS"}, {"Food and Drink", "FOOD"}}));
  EXPECT_EQ(categories.trailingBytes, 11u);

  const Decoded<std::string> words = DecodeWordFile(kThreeWords);
  EXPECT_EQ(words.records, (Words{"aardvark", "grizzly bear", "cross-country"}));
  EXPECT_EQ(words.trailingBytes, 0u);

  // A leading blank is part of the stored word; only the padding goes.
  EXPECT_EQ(DecodeWordFile(" moose         ").records, Words{" moose"});
  // A field of 15 blanks still counts as a record and decodes to an empty word, so positions in
  // the file are kept even though WordProblem would refuse that word.
  EXPECT_EQ(DecodeWordFile("               ").records, Words{""});
}

TEST(WordRecords, WordRules) {
  struct Case {
    std::string_view word;
    bool accepted;
  };
  // "fifteen-letters" fills the field exactly. "sixteen letters1" has only permitted characters,
  // so the length limit alone refuses it, while "sixteen-letters!" breaks both rules. The accented
  // word fits by length but has two bytes outside ASCII.
  const Case cases[] = {
      {"zebra", true},
      {"Costa Rica", true},
      {"ping-pong", true},
      {"XMODEM 1K", true},
      {"fifteen-letters", true},
      {"sixteen-letters!", false},
      {"sixteen letters1", false},
      {"", false},
      {" moose", false},
      {"moose ", false},
      {"don't", false},
      {"tab\tword", false},
      {"caf\xC3\xA9", false},
      {"dot.com", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!WordProblem(c.word).has_value(), c.accepted) << '"' << c.word << '"';
  }
}

TEST(WordRecords, TitleAndBaseRules) {
  // An optional holding a message counts as true, so EXPECT_FALSE means accepted and EXPECT_TRUE
  // means refused.
  EXPECT_FALSE(TitleProblem("Food and Drink"));
  // 15 characters are the most a title may have; the next line adds one more.
  EXPECT_FALSE(TitleProblem("ABCDEFGHIJKLMNO"));
  EXPECT_TRUE(TitleProblem("ABCDEFGHIJKLMNOP"));
  EXPECT_TRUE(TitleProblem(""));
  EXPECT_TRUE(TitleProblem(" Space"));
  // Escape is byte 27, below the printable range that starts at 32.
  EXPECT_TRUE(TitleProblem("Bad\x1B[2J"));
  EXPECT_TRUE(TitleProblem("{Yellow}"));  // would colour the category list
  EXPECT_TRUE(TitleProblem("Back`quote"));

  EXPECT_FALSE(BaseProblem("ANIMALS"));
  // Exactly 8 characters, using both permitted punctuation marks. "COUNTRIES" below has 9.
  EXPECT_FALSE(BaseProblem("A_B-12CD"));
  EXPECT_TRUE(BaseProblem("COUNTRIES"));
  EXPECT_TRUE(BaseProblem(""));
  EXPECT_TRUE(BaseProblem("WILD CAT"));
  // Dots and backslashes are refused, so a base name cannot carry a path.
  EXPECT_TRUE(BaseProblem("..\\x"));
}

TEST(WordRecords, ReadsTextLists) {
  struct Case {
    const char* name;
    std::string_view fileName;
    std::string_view text;
    WordList expected;
  };
  // In the first case the second line is a lone CR, which trims to nothing, and the last word
  // loses a blank, a tab and a CR. In the second the directory is dropped, and the base is
  // upper-cased while the title keeps the case of the file name.
  const Case cases[] = {
      {"title line, CR LF, blank lines and padding",
       "animals.txt",
       "# Wild Things \r\n\r\n  aardvark\r\nGrizzly Bear \t\r\n\r\n",
       {"Wild Things", "ANIMALS", {"aardvark", "Grizzly Bear"}}},
      {"title from the file name, no final line end",
       "dir/Space.txt",
       "comet\nnebula",
       {"Space", "SPACE", {"comet", "nebula"}}},
      {"later # lines are comments, an empty # line gives the file name",
       "jobs.txt",
       "#\nbaker\n# Machines\ntailor\n",
       {"jobs", "JOBS", {"baker", "tailor"}}},
  };
  for (const Case& c : cases) {
    const ParsedWordList parsed = ParseWordList(c.fileName, c.text);
    // The message is evaluated only when the check fails, which means `problems` has an element
    // for front() to return.
    EXPECT_TRUE(parsed.problems.empty()) << c.name << ": " << parsed.problems.front();
    EXPECT_EQ(parsed.list.title, c.expected.title) << c.name;
    EXPECT_EQ(parsed.list.base, c.expected.base) << c.name;
    EXPECT_EQ(parsed.list.words, c.expected.words) << c.name;
  }
}

TEST(WordRecords, RefusesBadListsWithTheFileAndLine) {
  struct Case {
    std::string_view fileName;
    std::string_view text;
    std::string firstProblem;  // the start of the first problem reported
  };
  // "hippopotamuses!" is 15 characters and fits, so only the "!" refuses it; "elephant seal pup"
  // has 17 and is too long. "an_extremely_long" is too long for a title as well, but the base name
  // is checked first and so comes first in the list.
  const Case cases[] = {
      {"animals.txt", "# Animals\nhippopotamuses!\n", "animals.txt line 2: the word"},
      {"animals.txt", "moose\nelephant seal pup\n", "animals.txt line 2: the word"},
      {"animals.txt", "moose\nMoose\n", "animals.txt line 2: the word \"Moose\" is listed twice"},
      {"animals.txt", "# Animals\n\n", "animals.txt: the list holds no words"},
      {"countries.txt", "Peru\n", "countries.txt: the word-file name \"countries\""},
      {"wild cats.txt", "lynx\n", "wild cats.txt: the word-file name"},
      {"a.txt", "# Creatures Great and Small\nlynx\n", "a.txt: the title"},
      {"an_extremely_long.txt", "lynx\n", "an_extremely_long.txt: the word-file name"},
  };
  for (const Case& c : cases) {
    const ParsedWordList parsed = ParseWordList(c.fileName, c.text);
    // ASSERT leaves the test here, because front() on an empty vector in the next check would be
    // undefined.
    ASSERT_FALSE(parsed.problems.empty()) << c.text;
    // Only the start is compared, so the rest of a message can be reworded without touching the
    // table.
    EXPECT_EQ(parsed.problems.front().substr(0, c.firstProblem.size()), c.firstProblem)
        << parsed.problems.front();
  }
  // Every bad line is reported, not only the first.
  EXPECT_EQ(ParseWordList("x.txt", "a-ok\nno!\nalso bad?\nfine\n").problems.size(), 2u);
}

TEST(WordRecords, RefusesBadCategorySets) {
  const WordList animals{"Animals", "ANIMALS", {"moose"}};
  EXPECT_TRUE(CategorySetProblems({animals, {"Food", "FOOD", {"pie"}}}).empty());
  EXPECT_EQ(CategorySetProblems({}).size(), 1u);
  // The titles differ; the shared base name alone is the problem, since both lists would be
  // written to one word file.
  EXPECT_EQ(CategorySetProblems({animals, {"Beasts", "ANIMALS", {"lynx"}}}).size(), 1u);

  std::vector<WordList> lists;
  // Each base name is different and the title repeats on purpose: equal titles are no problem, so
  // the count of 33 is the only one reported.
  for (int i = 1; i <= 33; ++i) lists.push_back({"Set", "SET" + std::to_string(i), {"moose"}});
  EXPECT_EQ(CategorySetProblems(lists).size(), 1u);  // one past what the door lists
  // Down to 32 lists, which is still permitted: the limit is inclusive.
  lists.pop_back();
  EXPECT_TRUE(CategorySetProblems(lists).empty());
}

// Goes from text to file bytes, back to text and to bytes again, so a loss in any of the four
// functions shows up as a difference.
TEST(WordRecords, ListTextReadsBackToTheSameFiles) {
  const ParsedWordList source =
      ParseWordList("music.txt", "# Music\nviolin\nFrench horn\nsteel drum\nrock and roll\n");
  ASSERT_TRUE(source.problems.empty());
  const std::string categoryFile = EncodeCategoryFile({{source.list.title, source.list.base}});
  const std::string wordFile = EncodeWordFile(source.list.words);

  // at(0) throws if nothing was decoded, which fails the test instead of reading past the end.
  const StoredCategory stored = DecodeCategoryFile(categoryFile).records.at(0);
  const std::string text = WordListText(stored.title, DecodeWordFile(wordFile).records);
  EXPECT_EQ(text, "# Music\nviolin\nFrench horn\nsteel drum\nrock and roll\n");
  // The file name is now "MUSIC.txt", yet the title stays "Music" because it is read from the "# "
  // line.
  const ParsedWordList again = ParseWordList(stored.base + ".txt", text);
  EXPECT_EQ(EncodeCategoryFile({{again.list.title, again.list.base}}), categoryFile);
  EXPECT_EQ(EncodeWordFile(again.list.words), wordFile);
}

}  // namespace
}  // namespace game
