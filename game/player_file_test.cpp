// hang.usr against a real temporary directory: the record layout, the name match, the
// record counting of odd file lengths, the 120-point rules and new callers of two nodes
// saved at the same moment.
#include "game/player_file.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gtest/gtest.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A record as the file holds it: the name padded to 25 bytes, then the four score bytes.
std::string Rec(std::string name, std::string scoreBytes) {
  name.resize(25, ' ');
  return name + scoreBytes;
}

const std::string k120 = "\x78\0\0\0"s;
const std::string k500 = "\xF4\x01\0\0"s;
const std::string kZero = "\0\0\0\0"s;
const std::string kMinus40 = "\xD8\xFF\xFF\xFF"s;

// One node's call: the caller's name on a machine of doubles.
struct Node {
  explicit Node(const std::string& userName) {
    call.caller.userName = userName;
    call.door.localMode = 1;
    // An hour left, the door started at the clock's 14:05: a node that waits for the other's
    // lock across the :00 or :30 of a minute has its time checked, and must still have some.
    call.caller.minutesAllowed = 60;
    call.door.doorStartMinute = 14 * 60 + 5;
    call.door.minutesLeft = 60;
  }
  platform::testing::TestMachine machine;
  doorkit::Call call{machine.machine};
  Game game{call};
};

class PlayerFileTest : public ::testing::Test {
 protected:
  static void WriteFile(const std::string& bytes) {
    std::ofstream("hang.usr", std::ios::binary) << bytes;
  }
  static std::string ReadFile() {
    std::ifstream in("hang.usr", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  platform::testing::ScratchDirectory dir_;
};

TEST(PlayerRecordCountTest, RoundsTrailingPieces) {
  constexpr std::int64_t kCases[][2] = {{0, 0},  {14, 0},          {15, 1},         {28, 1},
                                        {29, 1}, {43, 1},          {44, 2},         {57, 2},
                                        {58, 2}, {29 * 7 + 14, 7}, {29 * 7 + 15, 8}};
  for (const auto& c : kCases) EXPECT_EQ(PlayerRecordCount(c[0]), c[1]) << "length " << c[0];
}

TEST_F(PlayerFileTest, MissingFileIsCreatedAndNewCallerWrittenAtFirstSave) {
  Node node("NEW CALLER");
  FindPlayer(node.game);
  EXPECT_TRUE(fs::exists("hang.usr"));
  EXPECT_EQ(ReadFile(), "");
  EXPECT_EQ(node.game.state.score, 120);
  EXPECT_EQ(node.game.state.playerRecordNumber, 1);

  SavePlayerScore(node.game);
  EXPECT_EQ(ReadFile(), Rec("NEW CALLER", k120));
  node.game.state.score = 500;
  SavePlayerScore(node.game);  // in place, not appended again
  EXPECT_EQ(ReadFile(), Rec("NEW CALLER", k500));
}

struct LookupCase {
  const char* label;
  std::string file;
  std::string caller;
  std::int32_t score;        // what the caller plays with
  std::int32_t storedScore;  // the record as found
  std::int16_t recordNumber;
};

TEST_F(PlayerFileTest, FindsTheCallersRecord) {
  const std::string name30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  const std::string cutAtBlank = name30.substr(0, 24) + " YZ";
  const LookupCase kCases[] = {
      {"plain match", Rec("ANN", k120) + Rec("SAM", k500), "SAM", 500, 500, 2},
      {"trailing blanks of the caller", Rec("SAM", k500), "SAM   ", 500, 500, 1},
      {"stored 0 plays as 120", Rec("SAM", kZero), "SAM", 120, 0, 1},
      {"stored negative plays as 120", Rec("SAM", kMinus40), "SAM", 120, -40, 1},
      {"case matters", Rec("SAM SMITH", k500) + Rec("Sam Smith", k120), "Sam Smith", 120, 120, 2},
      {"case matters, new", Rec("SAM SMITH", k500), "sam smith", 120, 120, 2},
      {"30 characters found as 25", Rec(name30.substr(0, 25), k500), name30, 500, 500, 1},
      // Cut after 24 characters and a blank: the blank goes too, as the stored name lost it.
      {"cut inside a blank", Rec(name30.substr(0, 24), k500), cutAtBlank, 500, 500, 1},
      {"first of two records", Rec("SAM", k500) + Rec("SAM", k120), "SAM", 500, 500, 1},
      {"a prefix is not a match", Rec("SAMUEL", k500), "SAM", 120, 120, 2},
      {"15 trailing bytes count", Rec("ANN", k500) + std::string(15, 'x'), "SAM", 120, 120, 3},
      {"14 trailing bytes do not", Rec("ANN", k500) + std::string(14, 'x'), "SAM", 120, 120, 2},
      // A cut-off last record still holds a name; its missing score bytes read as 0.
      {"partial last record", Rec("ANN", k500) + Rec("SAM", "\x05"s), "SAM", 5, 5, 2},
      {"partial record name only", Rec("ANN", k500) + Rec("SAM", ""), "SAM", 120, 0, 2},
  };
  for (const LookupCase& c : kCases) {
    WriteFile(c.file);
    Node node(c.caller);
    FindPlayer(node.game);
    EXPECT_EQ(node.game.state.score, c.score) << c.label;
    EXPECT_EQ(node.game.player.score, c.storedScore) << c.label;
    EXPECT_EQ(node.game.state.playerRecordNumber, c.recordNumber) << c.label;
    EXPECT_EQ(ReadFile(), c.file) << c.label << ": looking up writes nothing";
  }
}

TEST_F(PlayerFileTest, FindsEveryCallerOfAFullFileWhereverTheSearchReadsIt) {
  std::string file;
  for (int n = 1; n <= 32'767; ++n) file += Rec("CALLER " + std::to_string(n), k500);
  WriteFile(file);
  const platform::testing::TestMachine machine;
  // The ends of the search's reads, and the record on either side of each.
  for (const int n :
       {1, 2, 1023, 1024, 1025, 3072, 3073, 7168, 7169, 11264, 11265, 15360, 15361, 32767}) {
    const PlayerLookup lookup = LookUpPlayer(machine.files, "CALLER " + std::to_string(n));
    EXPECT_TRUE(lookup.found) << n;
    EXPECT_EQ(lookup.recordNumber, n);
  }
  const PlayerLookup stranger = LookUpPlayer(machine.files, "CALLER 32768");
  EXPECT_FALSE(stranger.found);
  EXPECT_EQ(stranger.recordNumber, 32'768);
}

struct SaveCase {
  const char* label;
  std::string file;
  std::string caller;
  std::int32_t score;
  std::string after;
};

TEST_F(PlayerFileTest, SavesTheCurrentScore) {
  const std::string name30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  const SaveCase kCases[] = {
      {"negative score stored", Rec("SAM", k500), "SAM", -2, Rec("SAM", "\xFE\xFF\xFF\xFF"s)},
      {"stored 0 overwritten at save", Rec("SAM", kZero), "SAM", 155, Rec("SAM", "\x9B\0\0\0"s)},
      {"second record of a name untouched", Rec("SAM", k500) + Rec("SAM", kZero), "SAM", 120,
       Rec("SAM", k120) + Rec("SAM", kZero)},
      {"case-different name appended", Rec("SAM", k500), "Sam", 120,
       Rec("SAM", k500) + Rec("Sam", k120)},
      {"30 characters stored as 25", "", name30, 120, Rec(name30.substr(0, 25), k120)},
      {"over a trailing piece of 5 bytes", Rec("ANN", k500) + "xxxxx", "SAM", 120,
       Rec("ANN", k500) + Rec("SAM", k120)},
      {"after a partial record", Rec("ANN", k500) + std::string(20, 'x'), "SAM", 120,
       Rec("ANN", k500) + std::string(20, 'x') + std::string(9, '\0') + Rec("SAM", k120)},
      {"partial record completed", Rec("ANN", k500) + Rec("SAM", ""), "SAM", 500,
       Rec("ANN", k500) + Rec("SAM", k500)},
  };
  for (const SaveCase& c : kCases) {
    WriteFile(c.file);
    Node node(c.caller);
    FindPlayer(node.game);
    node.game.state.score = c.score;
    SavePlayerScore(node.game);
    EXPECT_EQ(ReadFile(), c.after) << c.label;
  }
}

TEST_F(PlayerFileTest, NewCallersOfTwoNodesSavedAtOnceBothSurvive) {
  WriteFile(Rec("ANN", k500));
  // Both nodes start before either saves, so both expect record 2.
  Node first("FIRST CALLER");
  Node second("SECOND CALLER");
  // A node waiting for the other's lock sleeps as long as its clock moves on, so the caller's
  // time (and with it the keyboard time-out) runs no faster than the other node works.
  for (Node* node : {&first, &second}) {
    platform::testing::ManualClock& clock = node->machine.clock;
    clock.onWait = [&clock] { ::poll(nullptr, 0, clock.WaitTimeoutMs()); };
  }
  FindPlayer(first.game);
  FindPlayer(second.game);
  ASSERT_EQ(first.game.state.playerRecordNumber, 2);
  ASSERT_EQ(second.game.state.playerRecordNumber, 2);
  second.game.state.score = 500;

  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte;
    ::close(go[1]);
    int status = ::read(go[0], &byte, 1) == 1 ? 0 : 2;
    try {
      SavePlayerScore(second.game);
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  ::close(go[0]);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ::close(go[1]);
  SavePlayerScore(first.game);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const std::string file = ReadFile();
  const std::string a = Rec("FIRST CALLER", k120);
  const std::string b = Rec("SECOND CALLER", k500);
  const std::string ann = Rec("ANN", k500);
  EXPECT_TRUE(file == ann + a + b || file == ann + b + a) << "both new callers kept";

  // Each finds its own record again at the next call.
  Node again("SECOND CALLER");
  FindPlayer(again.game);
  EXPECT_EQ(again.game.state.score, 500);
}

}  // namespace
}  // namespace game
