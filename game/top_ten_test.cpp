// The top-ten list: reading damaged data files, placing callers, the ANSI bulletin's name,
// both bulletins byte for byte, updates of two nodes at once, and the screen that shows the
// list. Files live in a temporary working directory, as a node's door directory.
#include "game/top_ten.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/system/errors.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A line with each text starting at its 1-based column, blanks between.
std::string At(std::vector<std::pair<std::size_t, std::string>> pieces) {
  std::string line;
  for (auto& [column, text] : pieces) {
    // Pieces must come in rising column order and must not overlap, because resize also shortens:
    // a column at or before the end of the line so far would cut the earlier text. For {11, " 1.
    // Sam Spade"} and {57, "      1500"} the line grows to 10 blanks, then 23 characters, then 56,
    // and the ten-character score ends in column 66.
    line.resize(column - 1, ' ');
    line += text;
  }
  return line;
}

// The last line gets its CR LF too, as AddLine gives it in the renderer, so the result can be
// compared with a whole file.
std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// A data file as the game writes it: " score ,name" lines after the bulletin path.
std::string Data(const std::vector<std::pair<std::string, std::string>>& places,
                 const std::string& path = "NOSC.BLT") {
  // The places are filled up to eleven lines with unclaimed ones, so Data({}) is already a
  // complete list. Scores are passed in with their blanks, as NumberText leaves them in the file:
  // " 120 " for a positive score, "-3 " for a negative one, whose sign takes the leading blank's
  // place.
  std::vector<std::string> lines = {path};
  for (const auto& [score, name] : places) lines.push_back(score + "," + name);
  while (lines.size() < 11) lines.push_back(" 0 ,NO NAME");
  return Lines(lines);
}

// A file that cannot be opened reads as no bytes, the same as an empty one, so tests that care
// about the difference ask fs::exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes have left its buffer
  // before the next step reads, renames or locks the file.
  std::ofstream(path, std::ios::binary) << bytes;
}

// One node of the board with a caller on it. The member order matters: the call is built on the
// machine and the game on the call, and members are initialised in the order they are declared.
// What an update remembers sits in the game, so a new Node starts with no memory of earlier writes
// and has to go by the files in the directory.
struct Node {
  explicit Node(const std::string& userName) {
    // The first text is the programId the file names come from, here NOSC.BUL and NOSC.LCK, with
    // NOSC.BLT as the default bulletin; the second is the product name in the bulletin's title.
    call.identity = {"NOSC", "Noosecraft", " v1.2"};
    call.caller.userName = userName;
    call.door.localMode = 1;
    call.caller.localDisplay = -1;
    call.caller.ansiFlag = -1;
    call.caller.colourFlag = -1;
    // An hour left, the door started at the clock's 14:05.
    call.caller.minutesAllowed = 60;
    // Counted in minutes from midnight: 14 * 60 + 5 = 845.
    call.door.doorStartMinute = 14 * 60 + 5;
    call.door.minutesLeft = 60;
  }
  platform::testing::TestMachine machine;
  doorkit::Call call{machine.machine};
  Game game{call};
};

// gtest builds a new fixture for each test, so files left by one test do not reach the next. The
// cases looped over inside a single test do share the directory, which is why some loops remove
// the files first.
class TopTenTest : public ::testing::Test {
 protected:
 private:
  platform::testing::ScratchDirectory dir_;
};

// The widths and colours are spelled out here instead of being taken from the renderer, so a
// change to the layout there makes the byte comparisons fail.
const std::string kRule(79, '=');
const std::string kAnsiRule = "\x1B[1;33;40m" + std::string(79, '\xCD');

TEST(TopTenParseTest, PlacesAndShortFiles) {
  const std::string file = Data({{" 120 ", "Sam Spade"},
                                 {"abc", "Smith, Jr."},
                                 {"12.5", "Half"},
                                 {"13.5", "Half Up"},
                                 {"99999999999", "Huge"},
                                 {"-7e2", "Minus"},
                                 {" 1 2 ", "Blanks"}});
  std::string damaged = file;
  // Seven places were given, so the first filler line is place 8. Its eleven characters are
  // swapped for a text without a comma, which ParseTopTen skips, leaving that place at 0 with no
  // name.
  damaged.replace(damaged.find(" 0 ,NO NAME"), 11, "no comma");
  const TopTenList list = ParseTopTen(damaged);
  EXPECT_EQ(list.bulletinPath, "NOSC.BLT");
  // How TopTenScore reads each text: "abc" is no number and gives 0; 12.5 and 13.5 both round to
  // the even neighbour, 12 and 14; 99999999999 stops at the largest 32-bit value; "-7e2" ends at
  // the e, so it is -7 and not -700; " 1 2 " loses its blanks and is 12. "Smith, Jr." keeps its
  // comma because the line is split at the first one.
  const std::pair<std::int32_t, std::string> kWant[10] = {
      {120, "Sam Spade"}, {0, "Smith, Jr."}, {12, "Half"}, {14, "Half Up"}, {2147483647, "Huge"},
      {-7, "Minus"},      {12, "Blanks"},    {0, ""},      {0, "NO NAME"},  {0, "NO NAME"}};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(list.places[i].score, kWant[i].first) << "place " << i + 1;
    EXPECT_EQ(list.places[i].name, kWant[i].second) << "place " << i + 1;
  }

  // Fewer than eleven lines: input past end. A Ctrl-Z ends the text early.
  for (const std::string& shortFile :
       {"NOSC.BLT\r\n"s, Lines({"NOSC.BLT", "1,a", "2,b"}), file.substr(0, 40) + "\x1A" + file}) {
    // The third text holds a whole data file behind its Ctrl-Z, so a reader that went on past that
    // byte would find eleven lines and not throw. The 40 bytes before it reach just into the third
    // line.
    try {
      ParseTopTen(shortFile);
      ADD_FAILURE() << "read a short file: " << shortFile;
    } catch (const platform::DosError& e) {
      EXPECT_EQ(e.Number(), 62);
    }
  }
}

TEST(TopTenParseTest, AnsiBulletinName) {
  // The first dot of the base name decides. At position 8 the eighth character gives way to the G
  // (SCORESAB.BLT); at another position the G is put in before the dot, so SCOREBOARD.BLT with its
  // dot at 10 keeps its ten characters. Without a dot the base is cut to seven first: LONGNAMES
  // becomes LONGNAM and then LONGNAMG.
  const std::pair<const char*, const char*> kCases[] = {
      {"NOSC.BLT", "NOSCG.BLT"},
      {"BULL\\NOSC.BLT", "BULL\\NOSCG.BLT"},
      {"C:\\BBS\\GEN\\NOSC.BLT", "C:\\BBS\\GEN\\NOSCG.BLT"},
      {"SCORESAB.BLT", "SCORESAG.BLT"},
      {"SCORES", "SCORESG"},
      {"SCORESAB", "SCORESAG"},
      {"LONGNAMES", "LONGNAMG"},
      {"A.B.C", "AG.B.C"},
      {".BLT", "G.BLT"},
      {"C:\\BULL.DIR\\TOP", "C:\\BULL.DIR\\TOPG"},  // a dot in the folder is not the base's
      {"bull/scores.blt", "bull/scoresG.blt"},
      {"C:\\BBS\\SCOREBOARD.BLT", "C:\\BBS\\SCOREBOARDG.BLT"},  // longer than DOS allows
  };
  for (const auto& [plain, ansi] : kCases) EXPECT_EQ(AnsiBulletinPath(plain), ansi) << plain;
}

TEST(TopTenRenderTest, BothBulletinsByteForByte) {
  TopTenList list;
  list.bulletinPath = "NOSC.BLT";
  // The places are already in order, since RenderTopTen numbers them as they stand and does not
  // sort. Place 10 has a negative score to show its sign inside the score field.
  list.places = {{{1500, "Sam Spade"},
                  {1200, "Mary-Jane Watson"},
                  {900, "O'Brien"},
                  {455, "Ann"},
                  {120, "Bob"},
                  {120, "Cat"},
                  {35, "Dan"},
                  {0, "NO NAME"},
                  {0, "NO NAME"},
                  {-25, "Eve"}}};
  const TopTenFiles files = RenderTopTen(list, "Noosecraft", {2024, 3, 7, 9, 4, 0, 0});

  // The title is 25 characters, so (80 - 25) / 2 = 27 blanks put it at column 28; the date line is
  // 35, so 22 blanks put it at column 23. Place 10 starts one column further left than the others,
  // which keeps its dot under theirs, while the score field stays in columns 57 to 66.
  EXPECT_EQ(
      files.plain,
      Lines({At({{28, "Noosecraft Top Ten Scores"}}),
             At({{23, "Last updated on 03-07-2024 at 09:04"}}), kRule,
             At({{11, " 1. Sam Spade"}, {57, "      1500"}}),
             At({{11, " 2. Mary-Jane Watson"}, {57, "      1200"}}),
             At({{11, " 3. O'Brien"}, {57, "       900"}}),
             At({{11, " 4. Ann"}, {57, "       455"}}), At({{11, " 5. Bob"}, {57, "       120"}}),
             At({{11, " 6. Cat"}, {57, "       120"}}), At({{11, " 7. Dan"}, {57, "        35"}}),
             At({{11, " 8. NO NAME"}, {57, "         0"}}),
             At({{11, " 9. NO NAME"}, {57, "         0"}}),
             At({{10, " 10. Eve"}, {57, "       -25"}}), kRule}));

  // The gap is counted from the place text, so the scores line up without blanks being sent: " 1.
  // Sam Spade" is 13 characters and moves 49 - 13 = 36, " 2. Mary-Jane Watson" is 20 and moves 29.
  // Place 10 starts one column earlier and counts from 50: 10 + 8 + 42 = 60, the same as 11 + 13 +
  // 36. The ten-character field therefore starts in column 61, not in 57 as in the plain bulletin.
  EXPECT_EQ(files.ansi,
            Lines({"\x1B[1;37;40m\x1B[27CNoosecraft Top Ten Scores",
                   "\x1B[1;32;40m\x1B[22CLast updated on 03-07-2024 at 09:04", kAnsiRule,
                   "\x1B[1;31;40m\x1B[11C 1. Sam Spade\x1B[1;31;40m\x1B[36C      1500",
                   "\x1B[1;36;40m\x1B[11C 2. Mary-Jane Watson\x1B[1;36;40m\x1B[29C      1200",
                   "\x1B[1;36;40m\x1B[11C 3. O'Brien\x1B[1;36;40m\x1B[38C       900",
                   "\x1B[1;36;40m\x1B[11C 4. Ann\x1B[1;36;40m\x1B[42C       455",
                   "\x1B[1;36;40m\x1B[11C 5. Bob\x1B[1;36;40m\x1B[42C       120",
                   "\x1B[1;36;40m\x1B[11C 6. Cat\x1B[1;36;40m\x1B[42C       120",
                   "\x1B[1;36;40m\x1B[11C 7. Dan\x1B[1;36;40m\x1B[42C        35",
                   "\x1B[1;36;40m\x1B[11C 8. NO NAME\x1B[1;36;40m\x1B[38C         0",
                   "\x1B[1;36;40m\x1B[11C 9. NO NAME\x1B[1;36;40m\x1B[38C         0",
                   "\x1B[1;36;40m\x1B[10C 10. Eve\x1B[1;36;40m\x1B[42C       -25", kAnsiRule}));

  // A score that is not negative has a blank where the minus would stand, and a blank follows the
  // number before the comma. TopTenScore drops both when the file is read back.
  EXPECT_EQ(files.data, Lines({"NOSC.BLT", " 1500 ,Sam Spade", " 1200 ,Mary-Jane Watson",
                               " 900 ,O'Brien", " 455 ,Ann", " 120 ,Bob", " 120 ,Cat", " 35 ,Dan",
                               " 0 ,NO NAME", " 0 ,NO NAME", "-25 ,Eve"}));
}

TEST(TopTenRenderTest, LongNamesWideScoresAndControlCharactersKeepTheColumns) {
  TopTenList list;
  list.bulletinPath = "NOSC.BLT";
  // Sixty letters and five blanks, 65 characters, so the bulletins have to cut it at 41.
  const std::string long60 = "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijklmn Opqrstuvwx Yzabcdefgh";
  // Eleven characters, one more than the score field holds, next to a name of full width: the
  // tightest line a place from 1 to 9 can have.
  list.places[0] = {-2000000000, long60};
  // A hex escape takes in as many hex digits as follow it. It ends here because G is not one; a
  // name beginning with A to F straight after \x07 would be swallowed into the byte and would need
  // its own string literal.
  list.places[1] = {7, "Evil\x1B[2J\x07Guy\x7F\r"};
  list.places[9] = {2000000000, long60};
  const TopTenFiles files = RenderTopTen(list, "Noosecraft", {2024, 3, 7, 9, 4, 0, 0});

  const std::string cut = long60.substr(0, 41);
  const std::vector<std::string> plain = platform::SplitTextLines(files.plain);
  ASSERT_EQ(plain.size(), 14u);
  // Ten blanks and a place text of 4 + 41 = 45 characters fill columns 1 to 55, and the
  // eleven-character score starts at once in column 56. It still ends in column 66, so the digits
  // stay under those of the other places.
  EXPECT_EQ(plain[3], At({{11, " 1. " + cut}, {56, "-2000000000"}}));
  EXPECT_EQ(plain[4], At({{11, " 2. Evil[2JGuy"}, {57, "         7"}}));
  EXPECT_EQ(plain[12], At({{10, " 10. " + cut}, {57, "2000000000"}}));

  const std::vector<std::string> ansi = platform::SplitTextLines(files.ansi);
  ASSERT_EQ(ansi.size(), 14u);
  // The overflowing score shortens the gap by one: 49 - 1 - 45 = 3. Place 10 below has a
  // 46-character place text and a score that just fits, so its gap is 50 - 46 = 4.
  EXPECT_EQ(ansi[3], "\x1B[1;31;40m\x1B[11C 1. " + cut + "\x1B[1;31;40m\x1B[3C-2000000000");
  EXPECT_EQ(ansi[4], "\x1B[1;36;40m\x1B[11C 2. Evil[2JGuy\x1B[1;36;40m\x1B[35C         7");
  EXPECT_EQ(ansi[12], "\x1B[1;36;40m\x1B[10C 10. " + cut + "\x1B[1;36;40m\x1B[4C2000000000");

  const std::vector<std::string> data = platform::SplitTextLines(files.data);
  // Index 2 is place 2, as index 0 holds the bulletin path. ESC, BEL, DEL and CR are gone, but the
  // printable rest of the sequence, "[2J", stays in the name.
  EXPECT_EQ(data[2], " 7 ,Evil[2JGuy");
  // Only the line ends, and the ANSI bulletin's own sequences, are below 32.
  for (const std::string* bytes : {&files.plain, &files.data, &files.ansi}) {
    // The cast is needed because 0xCD, the byte of the ANSI rules, is negative where char is
    // signed and would be counted as below 32.
    const auto controls = std::count_if(bytes->begin(), bytes->end(), [](char c) {
      return static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n';
    });
    // The ESC bytes of the ANSI bulletin: a colour and a cursor move in both heading lines (4), a
    // colour for the upper rule (1), two colours and two moves in ten place lines (40), and a
    // colour for the lower rule (1), 46 together.
    EXPECT_EQ(controls, bytes == &files.ansi ? 2 * 2 + 1 + 10 * 4 + 1 : 0);
  }
}

TEST(TopTenNameTest, CallersNamesEnterTheListCleanedAndProperCasedAndAreCutOnlyForShowing) {
  // The second name ends in a control byte; unless that is dropped before the casing, III would
  // not be recognised at the end and would not stay in capitals. The last name is 54 characters
  // long and is listed whole; only its shown form is cut, to 33 + 8 = 41.
  struct {
    const char* caller;
    std::string listed;
    std::string shown;
  } const cases[] = {
      {"JOHN SMITH III", "John Smith III", "John Smith III"},
      {"JOHN SMITH III\x07", "John Smith III", "John Smith III"},
      {"\x1B[5mMARY\x7F JONES", "[5Mmary Jones", "[5Mmary Jones"},
      {"ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ",
       "Abcdefghij Abcdefghij Abcdefghij Abcdefghij Abcdefghij",
       "Abcdefghij Abcdefghij Abcdefghij Abcdefgh"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TopTenListName(c.caller), c.listed) << c.caller;
    EXPECT_EQ(BulletinName(TopTenListName(c.caller)), c.shown) << c.caller;
  }
}

TEST_F(TopTenTest, LoadingReplacesOnlyAMissingOrTooShortDataFile) {
  // The default file writes a plain "0" without the blanks that a rendered data file has around
  // its scores. The two forms differ in bytes, though both parse to 0, so Data({}) would not match
  // here.
  const std::string kDefault =
      Lines({"NOSC.BLT", "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME",
             "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME"});
  Node node("ANN");
  const platform::FileSystem& files = node.call.machine.files;
  for (const char* before : {"", "123456789"}) {
    // Nine bytes are one short of what LoadTopTen accepts. When there is nothing to write, no file
    // is made and the load meets a missing one.
    if (*before != '\0') WriteFile("NOSC.BUL", before);
    const TopTenList list = LoadTopTen(files, "NOSC");
    EXPECT_EQ(ReadFile("NOSC.BUL"), kDefault) << "before: " << before;
    EXPECT_EQ(list.bulletinPath, "NOSC.BLT");
    for (const TopTenEntry& entry : list.places) {
      EXPECT_EQ(entry.score, 0);
      EXPECT_EQ(entry.name, "NO NAME");
    }
    fs::remove("NOSC.BUL");
  }

  // A damaged file in the spelling asked for goes; one in another case beside it is read.
  WriteFile("NOSC.BUL", "123456789");
  // Both spellings can exist side by side on a case-sensitive file system. LoadTopTen deletes the
  // nine-byte NOSC.BUL, looks again, and now finds this file under the same name in another case,
  // so it does not write a default list over Zed's.
  WriteFile("nosc.bul", Data({{" 70 ", "Zed"}}));
  EXPECT_EQ(LoadTopTen(files, "NOSC").places[0].name, "Zed");
  EXPECT_FALSE(fs::exists("NOSC.BUL"));
  EXPECT_EQ(ReadFile("nosc.bul"), Data({{" 70 ", "Zed"}}));
  fs::remove("nosc.bul");

  // Ten bytes are kept, and their single line is too few.
  WriteFile("NOSC.BUL", "0123456789");
  try {
    LoadTopTen(files, "NOSC");
    ADD_FAILURE() << "read a ten-byte data file";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.Number(), 62);
  }
  // Loading threw while parsing, after the size check had let the file through, so the bytes are
  // still there for someone to repair.
  EXPECT_EQ(ReadFile("NOSC.BUL"), "0123456789");
}

TEST_F(TopTenTest, FirstUseMakesAllThreeFiles) {
  Node node("SAM SPADE");
  // With no data file the update first writes the default list and reads it back. 120 then beats
  // the 0 in place 10, and the sort carries the caller from there to place 1.
  UpdateTopTen(node.game, 120);
  EXPECT_EQ(ReadFile("NOSC.BUL"), Data({{" 120 ", "Sam Spade"}}));
  const std::vector<std::string> plain = platform::SplitTextLines(ReadFile("NOSC.BLT"));
  ASSERT_EQ(plain.size(), 14u);
  EXPECT_EQ(plain[1], At({{23, "Last updated on 01-02-1993 at 14:05"}}));
  EXPECT_EQ(plain[3], At({{11, " 1. Sam Spade"}, {57, "       120"}}));
  EXPECT_EQ(plain[12], At({{10, " 10. NO NAME"}, {57, "         0"}}));
  const std::vector<std::string> ansi = platform::SplitTextLines(ReadFile("NOSCG.BLT"));
  ASSERT_EQ(ansi.size(), 14u);
  EXPECT_EQ(ansi[3], "\x1B[1;31;40m\x1B[11C 1. Sam Spade\x1B[1;31;40m\x1B[36C       120");
}

// One update from a known state: `before` is the data file as found, damaged or not, and `after`
// is what it must hold byte for byte once `caller` has been placed with `score`.
struct UpdateCase {
  const char* label;
  std::string before;
  std::string caller;
  std::int32_t score;
  std::string after;
};

TEST_F(TopTenTest, UpdatesPlaceTheCaller) {
  const std::string ten = Data({{" 900 ", "Ann"},
                                {" 500 ", "Bob"},
                                {" 300 ", "Cat"},
                                {" 100 ", "Dan"},
                                {" 90 ", "Eve"},
                                {" 80 ", "Fay"},
                                {" 70 ", "Gus"},
                                {" 60 ", "Hal"},
                                {" 60 ", "Ida"},
                                {" 40 ", "Jon"}});
  // A listed caller is re-scored in the slot already held and then sorted: Bob's 80 starts from
  // place 2, above Fay, and so ends above her equal 80. A newcomer starts from place 10 and ends
  // below equal scores, as Kim Lee does under Hal and Ida. Entry needs strictly more than place
  // 10: 40 against Jon's 40 changes nothing. A listed caller is kept even when the new score is
  // lower than the rest, as -3 under nine zeros.
  const UpdateCase kCases[] = {
      {"latest score, not the best", ten, "BOB", 80,
       Data({{" 900 ", "Ann"},
             {" 300 ", "Cat"},
             {" 100 ", "Dan"},
             {" 90 ", "Eve"},
             {" 80 ", "Bob"},  // above Fay, who was below Bob before
             {" 80 ", "Fay"},
             {" 70 ", "Gus"},
             {" 60 ", "Hal"},
             {" 60 ", "Ida"},
             {" 40 ", "Jon"}})},
      {"a tie with place 10 stays out", ten, "KIM", 40, ten},
      {"one more enters, below equal scores", ten, "KIM LEE", 60,
       Data({{" 900 ", "Ann"},
             {" 500 ", "Bob"},
             {" 300 ", "Cat"},
             {" 100 ", "Dan"},
             {" 90 ", "Eve"},
             {" 80 ", "Fay"},
             {" 70 ", "Gus"},
             {" 60 ", "Hal"},
             {" 60 ", "Ida"},
             {" 60 ", "Kim Lee"}})},
      {"matched without regard to case", Data({{" 900 ", "Sam SPADE"}}), "SAM spade", 950,
       Data({{" 950 ", "Sam SPADE"}})},
      {"the caller's name is not trimmed", Data({{" 900 ", "SAM"}}), "SAM ", 5,
       Data({{" 900 ", "SAM"}, {" 5 ", "Sam "}})},
      {"a negative score in the list", Data({{" 900 ", "SAM"}}), "sam", -3,
       Data({{" 0 ", "NO NAME"},
             {" 0 ", "NO NAME"},
             {" 0 ", "NO NAME"},
             {" 0 ", "NO NAME"},
             {" 0 ", "NO NAME"},
             {" 0 ", "NO NAME"},
             {" 0 ", "NO NAME"},
             {" 0 ", "NO NAME"},
             {" 0 ", "NO NAME"},
             {"-3 ", "SAM"}})},
      {"a file under 10 bytes is replaced", "NOSC\r\n", "JOHN SMITH III", 120,
       Data({{" 120 ", "John Smith III"}})},
      {"damaged scores and names with commas",
       Lines({"NOSC.BLT", "abc,Smith, Jr.", "x", "7,Al", "", "", "", "", "", "", ""}), "BO", 3,
       Data({{" 7 ", "Al"},
             {" 3 ", "Bo"},
             {" 0 ", "Smith, Jr."},
             {" 0 ", ""},
             {" 0 ", ""},
             {" 0 ", ""},
             {" 0 ", ""},
             {" 0 ", ""},
             {" 0 ", ""},
             {" 0 ", ""}})},
      {"control characters never reach the list", Data({}), "EVIL\x1B[2J\x07GUY", 500,
       Data({{" 500 ", "Evil[2Jguy"}})},
      {"...and the cleaned name is found again", Data({{" 500 ", "Evil[2JGuy"}}),
       "evil\x1B[2J\x07guy", 9, Data({{" 9 ", "Evil[2JGuy"}})},
      {"a long name is kept whole", Data({}), "ABCDEFGHIJ KLMNOPQRST UVWXYZABCD EFGHIJKLMN OPQRS",
       600, Data({{" 600 ", "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijklmn Opqrs"}})},
      {"...and found again", Data({{" 600 ", "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijklmn Opqrs"}}),
       "ABCDEFGHIJ KLMNOPQRST UVWXYZABCD EFGHIJKLMN OPQRS", 700,
       Data({{" 700 ", "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijklmn Opqrs"}})},
      // 42 characters each, the first 41 the same: two players, though both bulletins show
      // them alike.
      {"two names that share their first 41 characters",
       Data({{" 600 ", "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijklm"}}),
       "ABCDEFGHIJ KLMNOPQRST UVWXYZABCD EFGHIJKLN", 700,
       Data({{" 700 ", "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijkln"},
             {" 600 ", "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijklm"}})},
      {"...and each is found again by the whole name",
       Data({{" 700 ", "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijkln"},
             {" 600 ", "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijklm"}}),
       "ABCDEFGHIJ KLMNOPQRST UVWXYZABCD EFGHIJKLM", 800,
       Data({{" 800 ", "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijklm"},
             {" 700 ", "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijkln"}})},
  };
  for (const UpdateCase& c : kCases) {
    // The data file is overwritten for each case, and the node is new, so nothing but this text
    // carries a list into the update.
    WriteFile("NOSC.BUL", c.before);
    Node node(c.caller);
    UpdateTopTen(node.game, c.score);
    EXPECT_EQ(ReadFile("NOSC.BUL"), c.after) << c.label;
  }
}

TEST_F(TopTenTest, BulletinsGoWhereLineOneSays) {
  fs::create_directory("bull");
  // The path names BULL with a backslash while the folder on disk is "bull". The file layer has to
  // map both the separator and the case, and the ANSI bulletin must end up in the same folder.
  WriteFile("NOSC.BUL", Data({}, "BULL\\NOSC.BLT"));
  Node node("ANN");
  UpdateTopTen(node.game, 10);
  EXPECT_EQ(platform::SplitTextLines(ReadFile("bull/NOSC.BLT")).size(), 14u);
  EXPECT_EQ(platform::SplitTextLines(ReadFile("bull/NOSCG.BLT")).size(), 14u);
  EXPECT_FALSE(fs::exists("NOSC.BLT"));

  // A folder that is not there is a run-time error, and the data file stays as it was.
  WriteFile("NOSC.BUL", Data({}, "NOWHERE\\NOSC.BLT"));
  try {
    UpdateTopTen(node.game, 10);
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.Number(), 76);
  }
  // Ann's 10 would have beaten the 0 in place 10, so an unchanged file shows that the failure came
  // before the data file was replaced. The plain bulletin stands first in the list WriteBulletins
  // hands over.
  EXPECT_EQ(ReadFile("NOSC.BUL"), Data({}, "NOWHERE\\NOSC.BLT"));
}

TEST_F(TopTenTest, UpdatesOfTwoNodesAtOnceAreAllKept) {
  // Each node enters five new players one after another, racing the other node; a lost
  // update would lose a player for good.
  auto enterFive = [](char first, std::int32_t base) {
    // Two nodes with five players each fill the ten places exactly. Nobody is pushed out by a
    // better score, so a NO NAME left at the end can only mean a lost update.
    for (int i = 0; i < 5; ++i) {
      Node node(std::string(1, first) + std::to_string(i));
      // A node waiting for the other's lock sleeps as long as its clock moves on, so the
      // caller's time runs no faster than the other node works.
      platform::testing::ManualClock& clock = node.machine.clock;
      // Sleeps in real time for as long as the clock says the wait may last; poll with no
      // descriptors is just a timer. Without it the manual clock would race through the lock tries
      // while the other process had hardly run.
      clock.onWait = [&clock] { ::poll(nullptr, 0, clock.WaitTimeoutMs()); };
      UpdateTopTen(node.game, base + i);
    }
  };
  // The pipe is a starting gate: the child blocks in read until the parent has forked and writes
  // its byte, so both begin entering players at about the same moment.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte;
    ::close(go[1]);
    // The child reports through its exit status: 0 for five updates done, 1 for an exception, 2
    // when the gate's byte did not arrive.
    int status = ::read(go[0], &byte, 1) == 1 ? 0 : 2;
    try {
      enterFive('C', 100);
    } catch (...) {
      // An exception must not leave the child's branch, or a second copy of the test run would
      // carry on from here. The _exit that follows also skips destructors, so the child does not
      // take down the fixture the parent is still using.
      status = 1;
    }
    ::_exit(status);
  }
  ::close(go[0]);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ::close(go[1]);
  enterFive('P', 200);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The scores are all different, so the sorted list is the same however the two nodes' updates
  // interleave.
  EXPECT_EQ(ReadFile("NOSC.BUL"), Data({{" 204 ", "P4"},
                                        {" 203 ", "P3"},
                                        {" 202 ", "P2"},
                                        {" 201 ", "P1"},
                                        {" 200 ", "P0"},
                                        {" 104 ", "C4"},
                                        {" 103 ", "C3"},
                                        {" 102 ", "C2"},
                                        {" 101 ", "C1"},
                                        {" 100 ", "C0"}}));
}

// A disk that fails, or a node killed, while the files are rewritten: the file being written
// keeps its old list, so the next update still finds the champions.
TEST_F(TopTenTest, AFailedOrKilledRewriteKeepsTheList) {
  // One fault: the file it strikes, the step of the rewrite, the errno returned there, and the DOS
  // error number the update must then throw. `number` is not looked at when the node is killed.
  struct Case {
    const char* file;
    platform::FileStep step;
    int err;  // 0: the node is killed at that step
    int number;
  };
  const Case cases[] = {
      {"NOSC.BUL", platform::FileStep::Write, ENOSPC, 61},
      {"NOSC.BUL", platform::FileStep::Write, 0, 0},
      {"NOSC.BUL", platform::FileStep::Rename, EIO, 57},
      {"NOSC.BLT", platform::FileStep::Write, EROFS, 70},
      {"NOSCG.BLT", platform::FileStep::Write, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.err == 0 ? " killed" : " failed"));
    for (const char* name : {"NOSC.BUL", "NOSC.BLT", "NOSCG.BLT"}) fs::remove(name);
    {
      Node champion("ADA");
      UpdateTopTen(champion.game, 900);
    }
    // Taken after Ada's update, so it holds her version of the file that is about to be struck.
    const std::string before = ReadFile(c.file);
    Node node("BOB");
    node.machine.files.InjectFaults([&](platform::FileStep step, const std::string& host) {
      // The callback's return value is the errno the step fails with, and 0 lets it go on. The
      // leading "/" makes the whole file name match, not just the end of a longer one.
      if (step != c.step || !host.ends_with(std::string("/") + c.file)) return 0;
      if (c.err == 0) ::raise(SIGKILL);
      return c.err;
    });
    // SIGKILL cannot be caught, so the update runs in a child that can be lost. The injected fault
    // is copied by the fork; if it did not strike, the child would reach _exit and WIFSIGNALED
    // would be false.
    if (c.err == 0) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        UpdateTopTen(node.game, 500);
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status)) << status;
    } else {
      int number = 0;
      try {
        UpdateTopTen(node.game, 500);
      } catch (const platform::DosError& error) {
        number = error.Number();
      }
      EXPECT_EQ(number, c.number);
    }
    EXPECT_EQ(ReadFile(c.file), before);

    // A third node updates after the failure. It has to get the lock the stopped node held, and it
    // must read a list that still has Ada in it.
    Node next("CY");
    UpdateTopTen(next.game, 300);
    const std::vector<std::string> list = platform::SplitTextLines(ReadFile("NOSC.BUL"));
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[1], " 900 ,Ada") << "the champion is still first";
  }
}

TEST_F(TopTenTest, ShowingTheList) {
  Node writer("SAM SPADE");
  UpdateTopTen(writer.game, 120);
  const std::string bulletin = ReadFile("NOSC.BLT");
  const std::vector<std::string> lines = platform::SplitTextLines(bulletin);

  struct ShowCase {
    const char* label;
    bool ask;
    // The keys the screen has to use up, no more and no fewer. A "y" is taken without ENTER
    // because the input ends at one character, and the "\r" after it answers the closing prompt.
    // With "n" the screen returns at once and no second key is read.
    std::vector<std::string> keys;
    bool shown;
  };
  const ShowCase kCases[] = {
      {"asked, n", true, {"n"}, false},      {"asked, N", true, {"N"}, false},
      {"asked, y", true, {"y", "\r"}, true}, {"asked, ENTER alone", true, {"\r", "\r"}, true},
      {"not asked", false, {"\r"}, true},
  };
  for (const ShowCase& c : kCases) {
    // This node has written nothing itself, so the list comes from disk under the lock, not from
    // what an update remembered.
    Node node("SAM SPADE");
    for (const std::string& key : c.keys) node.machine.console.PushKey(key);
    ShowTopTen(node.game, c.ask);
    EXPECT_FALSE(node.machine.console.KeysLeft()) << c.label;
    const platform::TextScreen& screen = node.machine.console.Screen();
    if (!c.shown) {
      EXPECT_EQ(screen.RowText(1), std::string(80, ' ')) << c.label;
      EXPECT_NE(
          screen.RowText(11).find("Would you like to see the Top Ten List? [Y/n] > " + c.keys[0]),
          std::string::npos)
          << c.label << ": " << screen.RowText(11);
      // The question has 16 leading blanks, so its first letter is in column 17. With its 48
      // characters it ends in column 64, and the answer is echoed in column 65.
      EXPECT_EQ(screen.At(11, 17).attr, 14) << c.label << ": the question yellow";
      EXPECT_EQ(screen.At(11, 65).attr, 10) << c.label << ": the answer light green";
      continue;
    }
    // Each line in its colour on black: title white, date green, rules yellow, place 1
    // light red, the others light cyan.
    const int kColours[14] = {15, 10, 14, 12, 11, 11, 11, 11, 11, 11, 11, 11, 11, 14};
    for (int row = 1; row <= 14; ++row) {
      std::string want = lines[row - 1];
      want.resize(80, ' ');
      EXPECT_EQ(screen.RowText(row), want) << c.label << ", row " << row;
      // Column 11 lies within the text of all fourteen lines: the blanks that indent and centre
      // them are part of the file and are drawn in the line's colour.
      EXPECT_EQ(screen.At(row, 11).attr, kColours[row - 1]) << c.label << ", row " << row;
    }
  }
}

// The rows the top-ten screen showed, each cut to its text.
std::vector<std::string> ShownRows(const platform::TextScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 14; ++row) {
    std::string text = screen.RowText(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and becomes an empty text.
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

std::vector<std::string> BulletinRows(const std::string& bytes) {
  std::vector<std::string> rows = platform::SplitTextLines(bytes);
  // Cut in the same way as ShownRows, so the two can be compared. The number of lines is left as
  // found: a bulletin with more or fewer than 14 will not be equal.
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

// Bytes of the same length as `bytes`, with its first place's name changed.
std::string SameLengthOther(std::string bytes) {
  const std::size_t at = bytes.find("Sam Spade");
  // Both names are nine characters, which keeps the size. The bytes must contain "Sam Spade":
  // otherwise `at` is npos and replace throws.
  bytes.replace(at, 9, "Zoe Quill");
  return bytes;
}

// UpdateTopTen remembers what it wrote; ShowTopTen shows it only while it is what is on
// disk under the lock. Whatever another node, or the sysop, did between the two (in the same
// second, keeping the sizes), the list shown is the one on disk then.
TEST_F(TopTenTest, ShowingAfterAnUpdateShowsWhatIsOnDiskThen) {
  struct Case {
    const char* label;
    // Run after the node's update and before it shows the list.
    std::function<void()> between;
    bool sorry = false;
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"another node's update",
       [] {
         Node other("ZOE QUILL");
         UpdateTopTen(other.game, 130);
       }},
      {"the bulletin renamed over, same size",
       [] {
         WriteFile("new.tmp", SameLengthOther(ReadFile("NOSC.BLT")));
         fs::rename("new.tmp", "NOSC.BLT");
       }},
      {"the data file renamed over, naming another bulletin of the same size",
       [] {
         WriteFile("NOSX.BLT", SameLengthOther(ReadFile("NOSC.BLT")));
         std::string data = ReadFile("NOSC.BUL");
         data.replace(0, 8, "NOSX.BLT");
         WriteFile("new.tmp", data);
         fs::rename("new.tmp", "NOSC.BUL");
       }},
      {"the data file damaged", [] { WriteFile("NOSC.BUL", "NOSC.BL"); }, true},
      {"the lock file deleted", [] { fs::remove("NOSC.LCK"); }},
  };
  for (const Case& c : cases) {
    for (const char* name : {"NOSC.BUL", "NOSC.BLT", "NOSCG.BLT", "NOSX.BLT", "NOSC.LCK"}) {
      // Removing a file that is not there is no error for fs::remove, so the first round passes as
      // well.
      fs::remove(name);
    }
    Node node("SAM SPADE");
    UpdateTopTen(node.game, 120);
    c.between();
    const std::string data = ReadFile("NOSC.BUL");
    const std::string shownFile = data.starts_with("NOSX") ? "NOSX.BLT" : "NOSC.BLT";
    const std::string bulletin = ReadFile(shownFile);
    node.machine.console.PushKey("\r");
    ShowTopTen(node.game, false);
    EXPECT_FALSE(node.machine.console.KeysLeft()) << c.label;
    const platform::TextScreen& screen = node.machine.console.Screen();
    if (c.sorry) {
      EXPECT_NE(screen.RowText(3).find("Sorry, couldn't find the Top Ten List!"), std::string::npos)
          << c.label;
      EXPECT_FALSE(fs::exists("NOSC.BUL")) << c.label;
      continue;
    }
    EXPECT_EQ(ShownRows(screen), BulletinRows(bulletin)) << c.label;
  }
}

// What the call wrote is shown without the lock: a node that holds the lock only to read (as
// one showing the list does) keeps no one waiting. Waiting would run the call's clock on, in
// lock tries, until the time limit ended it.
TEST_F(TopTenTest, ShowingWhatTheCallWroteTakesNoLock) {
  Node node("SAM SPADE");
  UpdateTopTen(node.game, 120);
  // Without something remembered, ShowTopTen would go for the lock and the test would measure the
  // wrong path.
  ASSERT_TRUE(node.game.topTen.written.has_value());
  const std::string bulletin = ReadFile("NOSC.BLT");
  // Held until the test ends. It leaves no mark, so the mark in the lock file is still the one the
  // update remembered.
  const platform::FileLock reader = node.machine.files.Lock("NOSC.LCK");
  const std::int64_t before = node.machine.clock.MonotonicMs();
  node.machine.console.PushKey("\r");
  ShowTopTen(node.game, false);
  EXPECT_LT(node.machine.clock.MonotonicMs() - before, platform::kLockRetryMs);
  EXPECT_EQ(ShownRows(node.machine.console.Screen()), BulletinRows(bulletin));
}

// Another node's update under way when the list is shown, stopped at a step of its rewrite
// (its mark written, no file or only the plain bulletin renamed): the list is read once that
// update is done, under the lock, and is the other node's.
TEST_F(TopTenTest, ShowingWhileAnotherNodeUpdatesWaitsForItsList) {
  for (const char* stopAt : {"/NOSC.BLT", "/NOSC.BUL"}) {
    SCOPED_TRACE(stopAt);
    for (const char* name : {"NOSC.BUL", "NOSC.BLT", "NOSCG.BLT", "NOSC.LCK"}) fs::remove(name);
    Node node("SAM SPADE");
    UpdateTopTen(node.game, 120);
    ASSERT_TRUE(node.game.topTen.written.has_value());
    // Two pipes, one for each direction: the child says on `ready` that it has stopped, and the
    // parent lets it go on through `go`.
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      Node writer("ZOE QUILL");
      // The fault callback serves as a stopping point. It reports, blocks until the parent's byte
      // arrives, then returns 0 so that the write goes ahead normally. The child holds the lock
      // the whole time.
      writer.machine.files.InjectFaults([&](platform::FileStep step, const std::string& host) {
        if (step == platform::FileStep::Write && host.ends_with(stopAt)) {
          char byte = 0;
          if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(2);
        }
        return 0;
      });
      UpdateTopTen(writer.game, 130);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char byte = 0;
    // Had the child died, this read would return 0 instead of blocking, because the parent has
    // closed its own copy of the writing end.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other node stopped in its update";
    bool waited = false;
    int status = -1;
    // Called when the showing node has to wait for the lock. The first wait lets the other node
    // finish and collects it, so the lock is free at the next try. Later waits must do nothing, as
    // the child has already been collected.
    node.machine.clock.onWait = [&] {
      if (waited) return;
      waited = true;
      EXPECT_EQ(::write(go[1], "g", 1), 1);
      EXPECT_EQ(::waitpid(other, &status, 0), other);
    };
    node.machine.console.PushKey("\r");
    ShowTopTen(node.game, false);
    ::close(ready[0]);
    ::close(go[1]);
    // If the node did not wait, the child is still blocked on `go`. Closing the writing end just
    // before this ends its read with 0 bytes and it exits with 2, so this waitpid cannot hang.
    if (!waited) ::waitpid(other, &status, 0);
    EXPECT_TRUE(waited) << "the list was shown while the update was under way";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string bulletin = ReadFile("NOSC.BLT");
    EXPECT_NE(bulletin.find("Zoe Quill"), std::string::npos);
    EXPECT_EQ(ShownRows(node.machine.console.Screen()), BulletinRows(bulletin));
  }
}

// A rewrite in place keeps the inode and the size: only the file's times tell it, and the
// list shown must still be the new one.
TEST_F(TopTenTest, ShowingAfterAnUpdateSeesABulletinRewrittenInPlace) {
  Node node("SAM SPADE");
  UpdateTopTen(node.game, 120);
  ASSERT_TRUE(node.game.topTen.written.has_value()) << "the update remembered nothing";
  const std::optional<platform::FileVersion> before = node.machine.files.SpelledVersion("NOSC.BLT");
  const std::string other = SameLengthOther(ReadFile("NOSC.BLT"));
  {
    // Opening for both reading and writing does not truncate the file, so its bytes are replaced
    // where they lie. The block closes the stream, and so flushes it, before the version is looked
    // at again.
    std::fstream in("NOSC.BLT", std::ios::binary | std::ios::in | std::ios::out);
    in.write(other.data(), static_cast<std::streamsize>(other.size()));
  }
  // The rewrite took no lock and left no mark, so the file's version is the only thing that can
  // show it. Where the times are too coarse to move, there is nothing to test.
  if (node.machine.files.SpelledVersion("NOSC.BLT") == before) {
    GTEST_SKIP() << "this file system's times did not move for the write";
  }
  node.machine.console.PushKey("\r");
  ShowTopTen(node.game, false);
  EXPECT_EQ(ShownRows(node.machine.console.Screen()), BulletinRows(other));
}

// Every update leaves a mark of its own in the lock file, before it writes: a node that
// remembers its own mark knows whether any update came in between, whatever the file times
// say.
TEST_F(TopTenTest, EveryUpdateLeavesItsOwnMarkInTheLockFile) {
  Node first("SAM SPADE");
  UpdateTopTen(first.game, 120);
  ASSERT_TRUE(first.game.topTen.written.has_value());
  const std::string mark = first.game.topTen.written->mark;
  EXPECT_EQ(ReadFile("NOSC.LCK"), mark);
  Node second("ZOE QUILL");
  // The same score as the first node's, yet the mark has to differ: it belongs to the update, not
  // to the result.
  UpdateTopTen(second.game, 120);
  EXPECT_NE(ReadFile("NOSC.LCK"), mark);
  EXPECT_EQ(ReadFile("NOSC.LCK"), second.game.topTen.written->mark);
  // A failed update has changed the mark all the same.
  const std::string before = ReadFile("NOSC.LCK");
  // The callback answers EIO at whatever step it is asked about, so the files cannot be rewritten
  // and the update throws.
  second.machine.files.InjectFaults([](platform::FileStep, const std::string&) { return EIO; });
  EXPECT_THROW(UpdateTopTen(second.game, 500), platform::DosError);
  EXPECT_NE(ReadFile("NOSC.LCK"), before);
  // The memory of the previous update is dropped as soon as the lock is held, so a failed update
  // does not leave old lines to be shown as current.
  EXPECT_FALSE(second.game.topTen.written.has_value());
}

TEST_F(TopTenTest, ShowingADamagedListSaysSoAndDeletesIt) {
  // Seven bytes, under the ten that ShowTopTen asks for. Unlike LoadTopTen it writes no default
  // list in its place; it deletes the file and shows the message.
  WriteFile("NOSC.BUL", "NOSC.BL");
  Node node("SAM SPADE");
  node.machine.console.PushKey("\r");
  ShowTopTen(node.game, false);
  EXPECT_FALSE(fs::exists("NOSC.BUL"));
  EXPECT_FALSE(node.machine.console.KeysLeft());
  const platform::TextScreen& screen = node.machine.console.Screen();
  bool found = false;
  // The rows are searched, not just row 3 looked at, so a message in the wrong place is reported
  // with the row it was found in.
  for (int row = 1; row <= 23; ++row) {
    const std::string text = screen.RowText(row);
    // Centred: column (80 - 38) / 2.
    if (text.find("Sorry, couldn't find the Top Ten List!") == 20) {
      found = true;
      EXPECT_EQ(row, 3) << "after two new lines";
      // find counts from 0 and At from 1, so the text at index 20 starts in column 21.
      EXPECT_EQ(screen.At(row, 21).attr, 12);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace game
