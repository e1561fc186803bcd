// doorcfg run in-process on a scripted console and a settable clock: whole screens compared
// with golden files (text plus a colour mask), the screen under a closed pop-up, reading an
// existing file back, the confirmation loop, another node, and every way to the error end.
#include "doorcfg/doorcfg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "doorcfg/doorcfg_screen.h"
#include "platform/system/signals.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"
#include "platform/video/renderer.h"

namespace doorcfg {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Keys(std::string_view typed) {
  std::vector<std::string> keys;
  for (char c : typed) keys.emplace_back(1, c);
  return keys;
}

// The screen as text: the characters as UTF-8, then one letter per cell naming its attribute
// (listed in the order they first appear), then the cursor.
std::string Dump(const platform::Frame& frame) {
  std::string text;
  std::string mask;
  std::vector<std::uint8_t> attrs;
  for (int row = 0; row < platform::TextScreen::kRows; ++row) {
    for (int col = 0; col < platform::TextScreen::kCols; ++col) {
      const platform::Cell cell =
          frame.cells[static_cast<std::size_t>(row * platform::TextScreen::kCols + col)];
      platform::AppendUtf8(text, platform::Cp437ToUnicode(cell.ch));
      auto found = std::find(attrs.begin(), attrs.end(), cell.attr);
      if (found == attrs.end()) found = attrs.insert(attrs.end(), cell.attr);
      mask += static_cast<char>('a' + (found - attrs.begin()));
    }
    text += '\n';
    mask += '\n';
  }
  std::string legend = "attributes:";
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    legend += ' ';
    legend += static_cast<char>('a' + i);
    legend += '=';
    legend += kHex[attrs[i] >> 4];
    legend += kHex[attrs[i] & 0x0F];
  }
  return text + legend + "\n" + mask + "cursor row " + std::to_string(frame.cursorRow - 1) +
         " column " + std::to_string(frame.cursorCol - 1) +
         (frame.cursorVisible ? " shown" : " hidden") + "\n";
}

// Compares with doorcfg/testdata/<name>; NOOSE_UPDATE_GOLDEN=1 writes the file instead.
void ExpectGolden(const platform::Frame& frame, const std::string& name) {
  const fs::path path = fs::path(DOORCFG_TESTDATA) / name;
  const std::string dump = Dump(frame);
  if (std::getenv("NOOSE_UPDATE_GOLDEN") != nullptr) WriteFile(path, dump);
  EXPECT_EQ(dump, ReadFile(path)) << name;
}

bool SameScreen(const platform::Frame& a, const platform::Frame& b) {
  return a.cells == b.cells && a.cursorRow == b.cursorRow && a.cursorCol == b.cursorCol &&
         a.cursorVisible == b.cursorVisible;
}

// The row's text from column `col` (from 0), `length` characters.
std::string TextAt(const platform::Frame& frame, int row, int col, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += static_cast<char>(
        frame.cells[static_cast<std::size_t>(row * platform::TextScreen::kCols + col + i)].ch);
  }
  return text;
}

struct StillWaiting {};

// One run of doorcfg. Each time it waits for a key with none left, the screen is kept in
// `shots` and the next step runs: its action, then its keys (no keys: the wait's time passes).
class DoorcfgRun {
 public:
  DoorcfgRun() {
    test.clock.onWait = [this] { OnWait(); };
  }
  void Then(std::vector<std::string> keys, std::function<void()> action = {}) {
    steps_.push_back({std::move(keys), std::move(action)});
  }
  int Run() {
    try {
      return RunDoorcfg(test.machine);
    } catch (const StillWaiting&) {
      ADD_FAILURE() << "doorcfg still waits after " << shots.size() << " steps";
      return -1;
    }
  }

  platform::testing::ScratchDirectory dir;
  platform::testing::TestMachine test;
  std::vector<platform::Frame> shots;

 private:
  struct Step {
    std::vector<std::string> keys;
    std::function<void()> action;
  };
  void OnWait() {
    if (test.console.KeysLeft()) return;
    if (next_ == steps_.size()) throw StillWaiting{};
    shots.push_back(platform::CaptureFrame(test.console.Screen()));
    Step& step = steps_[next_++];
    if (step.action) step.action();
    for (const std::string& key : step.keys) test.console.PushKey(key);
  }
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

TEST(Doorcfg, ANodeFromStartToEndWithItsScreens) {
  DoorcfgRun run;
  const platform::Frame found = platform::CaptureFrame(run.test.console.Screen());
  run.Then(Keys("1\r"));  // 0: the node question
  run.Then(Keys("\r"));   // 1: the form, the path field empty
  run.Then(Keys("x"));    // 2: "Please Enter a Value"; the key closes it and is dropped
  // 3: the form again; letters typed into the path become upper case
  run.Then(Keys("c:\\bbs\\door.sys\rThe Gallows\r  Sam\rSysop\r"));
  run.Then(Keys("\r"));  // 4: "Is This Correct?", Enter is yes
  run.Then(Keys("\r"));  // 5: another node? Enter is no
  EXPECT_EQ(run.Run(), 0);

  ASSERT_EQ(run.shots.size(), 6u);
  ExpectGolden(run.shots[1], "doorcfg_form.txt");
  ExpectGolden(run.shots[2], "doorcfg_please_enter_a_value.txt");
  EXPECT_TRUE(SameScreen(run.shots[3], run.shots[1])) << "the screen under the message box, "
                                                         "its shadow included, as before";
  ExpectGolden(run.shots[4], "doorcfg_is_this_correct.txt");
  EXPECT_EQ(TextAt(run.shots[5], 11, 25, 43), std::string(kAnotherNode));
  EXPECT_EQ(TextAt(run.shots[5], 11, 70, 1), "N") << "no is the default";

  EXPECT_EQ(ReadFile(run.dir.Path() / "nosc1.cfg"),
            "C:\\BBS\\DOOR.SYS\r\nThe Gallows\r\nSam\r\nSysop");
  EXPECT_TRUE(SameScreen(platform::CaptureFrame(run.test.console.Screen()), found))
      << "the screen put back as it was found";
}

TEST(Doorcfg, MonochromePopUps) {
  DoorcfgRun run;
  run.test.console.monochrome = true;
  run.Then(Keys("\r"));  // a blank node
  run.Then({"\x1B"});    // the message box; Esc only closes it
  run.Then({"\x1B"});    // the node question again: Esc ends
  EXPECT_EQ(run.Run(), 1);
  ASSERT_EQ(run.shots.size(), 3u);
  ExpectGolden(run.shots[1], "doorcfg_please_enter_a_value_monochrome.txt");
}

TEST(Doorcfg, ReadsAnExistingFileBackAndNoGoesBackToTheNode) {
  DoorcfgRun run;
  WriteFile(run.dir.Path() / "nosc1.cfg", "c:\\old\\door.sys\nOld BBS\nOld\n");  // no line 4
  run.Then(Keys("001\r"));          // 0: node 001 is nosc1.cfg
  run.Then(Keys("\r\r\rSysop\r"));  // 1: the values read back; the last name added
  run.Then(Keys("qn"));             // 2: other keys ignored; no
  run.Then(Keys("\b\b\b2\r"));      // 3: the node again: 2, which has no file
  run.Then(Keys("\r\r\r\r"));       // 4: the values stay
  run.Then(Keys("y"));              // 5: correct
  run.Then(Keys("Y"));              // 6: another node
  run.Then({"\x1B"});               // 7: all fields cleared; Esc
  EXPECT_EQ(run.Run(), 1);

  ASSERT_EQ(run.shots.size(), 8u);
  EXPECT_EQ(TextAt(run.shots[1], 12, 8, 60), PadField("c:\\old\\door.sys", 60))
      << "read back as the file has it";
  EXPECT_EQ(TextAt(run.shots[1], 15, 8, 60), PadField("Old BBS", 60));
  EXPECT_EQ(TextAt(run.shots[1], 17, 20, 20), PadField("Old", 20));
  EXPECT_EQ(TextAt(run.shots[1], 17, 53, 20), std::string(20, ' ')) << "a missing line";
  EXPECT_EQ(TextAt(run.shots[3], 8, 63, 3), "001") << "the node kept";
  EXPECT_EQ(TextAt(run.shots[3], 8, 66, 1), " ");
  EXPECT_EQ(TextAt(run.shots[4], 17, 53, 20), PadField("Sysop", 20)) << "edited values kept";
  for (const auto& [row, col, width] : {std::array{8, 63, 3}, std::array{12, 8, 60},
                                        std::array{15, 8, 60}, std::array{17, 53, 20}}) {
    EXPECT_EQ(TextAt(run.shots[7], row, col, width), std::string(width, ' ')) << row << "," << col;
  }
  EXPECT_EQ(ReadFile(run.dir.Path() / "nosc2.cfg"), "c:\\old\\door.sys\r\nOld BBS\r\nOld\r\nSysop");
  EXPECT_EQ(ReadFile(run.dir.Path() / "nosc1.cfg"), "c:\\old\\door.sys\nOld BBS\nOld\n");
}

// The sysop, often as root, rewrites a node file that belongs to the BBS's user and is
// reached through a symbolic link: the link stays, its target gets the new lines, and the
// file keeps its owner, group and mode, so the door can still open it.
TEST(Doorcfg, ANodeFileKeepsItsLinkOwnerAndMode) {
  DoorcfgRun run;
  fs::create_directory(run.dir.Path() / "nodes");
  const fs::path target = run.dir.Path() / "nodes" / "one.cfg";
  WriteFile(target, "C:\\DOOR.SYS\nBBS\nFirst\n");
  fs::create_symlink("nodes/one.cfg", run.dir.Path() / "nosc1.cfg");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  }
  run.Then(Keys("1\r"));
  run.Then(Keys("\r\r\rLast\r"));
  run.Then(Keys("y"));
  run.Then(Keys("n"));
  EXPECT_EQ(run.Run(), 0);

  EXPECT_TRUE(fs::is_symlink(run.dir.Path() / "nosc1.cfg"));
  EXPECT_EQ(ReadFile(target), "C:\\DOOR.SYS\r\nBBS\r\nFirst\r\nLast");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  EXPECT_EQ(
      std::distance(fs::directory_iterator(run.dir.Path() / "nodes"), fs::directory_iterator()), 1)
      << "nothing left beside it";
}

TEST(Doorcfg, EveryErrorEndIsExitCodeOne) {
  const struct {
    const char* name;
    std::vector<std::vector<std::string>> steps;
    bool blockTheFile;  // a directory of the file's name: it cannot be created
    int stopAtStep;     // a stop signal before this step's keys, -1 for none
  } kCases[] = {
      {"esc at the node", {{"\x1B"}}, false, -1},
      {"esc in the form", {Keys("1\r"), Keys("C:\\DOOR.SYS\rBBS\x1B")}, false, -1},
      {"the file cannot be created", {Keys("1\r"), Keys("P\rB\rF\rL\r"), Keys("y")}, true, -1},
      {"a stop signal", {Keys("1\r"), {}}, false, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DoorcfgRun run;
    if (c.blockTheFile) fs::create_directory(run.dir.Path() / "nosc1.cfg");
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      if (static_cast<int>(i) == c.stopAtStep) {
        run.Then(c.steps[i], [&run] { run.test.hangup.raised = true; });
      } else {
        run.Then(c.steps[i]);
      }
    }
    const platform::Frame found = platform::CaptureFrame(run.test.console.Screen());
    EXPECT_EQ(run.Run(), 1);
    EXPECT_EQ(run.shots.size(), c.steps.size());
    EXPECT_EQ(fs::is_regular_file(run.dir.Path() / "nosc1.cfg"), false);
    EXPECT_EQ(std::distance(fs::directory_iterator(run.dir.Path()), fs::directory_iterator()),
              c.blockTheFile ? 1 : 0)
        << "nothing written, nothing left beside";
    EXPECT_TRUE(SameScreen(platform::CaptureFrame(run.test.console.Screen()), found));
  }
}

TEST(Doorcfg, TheMessageBoxWaitsThreeSecondsOnTheClockOfTheDayAcrossMidnight) {
  DoorcfgRun run;
  run.test.clock.Set({1993, 1, 2, 23, 59, 58, 500});
  std::int64_t openedAt = -1;
  std::int64_t closedAt = -1;
  run.Then(Keys("\r"));  // a blank node: the message box
  run.Then({}, [&] { openedAt = run.test.clock.MonotonicMs(); });
  run.Then({});
  run.Then({});
  run.Then({"\x1B"}, [&] { closedAt = run.test.clock.MonotonicMs(); });
  EXPECT_EQ(run.Run(), 1);
  ASSERT_EQ(run.shots.size(), 5u);
  EXPECT_EQ(TextAt(run.shots[3], 10, 14, 20), std::string(kPleaseEnterAValue));
  EXPECT_EQ(TextAt(run.shots[4], 10, 14, 20), TextAt(run.shots[0], 10, 14, 20)) << "closed";
  EXPECT_EQ(closedAt - openedAt, 3000);
}

}  // namespace
}  // namespace doorcfg
