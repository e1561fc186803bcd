// The real doorcfg program on a pseudo-terminal, as a sysop runs it: the terminal is its
// controlling terminal and its standard input, output and error. Each run checks that the
// terminal got its own mode and main screen back.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCannotDropRoot = 254;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

struct Options {
  std::vector<std::string> args;
  std::string term = "xterm";
  bool unprivileged = false;  // give up root's right to ignore permission bits
  std::string binary = DOORCFG_BINARY;
};

// Gives up root's rights as a run with `unprivileged` does; false when that fails.
bool DropRoot() {
  return ::geteuid() != 0 ||
         (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
}

// A copy of doorcfg that a user without rights can run, in a directory of its own under the
// temporary directory: the build tree may lie where only its owner can go (a checkout in a
// mktemp -d directory), and the program's own file modes follow the builder's umask.
class RunnableCopy {
 public:
  RunnableCopy() {
    std::string pattern = (fs::temp_directory_path() / "noose-bin-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    const fs::path copy = dir_ / "doorcfg";
    std::error_code error;
    fs::copy_file(DOORCFG_BINARY, copy, error);
    if (error) return;
    constexpr auto kReadAndRun = fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec;
    fs::permissions(dir_, kReadAndRun, error);
    fs::permissions(copy, kReadAndRun, error);
    path_ = copy.string();
  }
  ~RunnableCopy() {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  RunnableCopy(const RunnableCopy&) = delete;
  RunnableCopy& operator=(const RunnableCopy&) = delete;

  const std::string& Path() const { return path_; }
  // Empty when an unprivileged process can run the copy and work in `workDir`; else why not.
  std::string WhyNotRunnable(const fs::path& workDir) const {
    if (path_.empty()) return "doorcfg could not be copied under " + dir_.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!DropRoot()) ::_exit(kCannotDropRoot);
      ::_exit(::access(path_.c_str(), X_OK) == 0 && ::access(workDir.c_str(), W_OK | X_OK) == 0
                  ? 0
                  : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
      return "the check in a child process failed";
    }
    if (WEXITSTATUS(status) == kCannotDropRoot) return "cannot drop root rights here";
    if (WEXITSTATUS(status) != 0) {
      return "a user without rights cannot run " + path_ + " in " + workDir.string() +
             " (the temporary directory is closed to other users)";
    }
    return {};
  }

 private:
  fs::path dir_;
  std::string path_;
};

// One run of doorcfg on a terminal of its own.
class DoorcfgProcess {
 public:
  explicit DoorcfgProcess(const Options& options = {}) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    const std::string name = ::ptsname(master_);
    slave_ = ::open(name.c_str(), O_RDWR | O_NOCTTY);  // the test's own look at the mode
    EXPECT_GE(slave_, 0);
    ::tcgetattr(slave_, &original_);
    std::vector<char*> argv = {const_cast<char*>("doorcfg")};
    for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int tty = ::open(name.c_str(), O_RDWR);  // becomes the controlling terminal
      if (tty < 0) ::_exit(127);
      for (int fd = 0; fd < 3; ++fd) ::dup2(tty, fd);
      ::close(tty);
      ::close(master_);
      ::close(slave_);
      if (options.unprivileged && !DropRoot()) ::_exit(kCannotDropRoot);
      ::setenv("TERM", options.term.c_str(), 1);
      ::unsetenv("NO_COLOR");
      ::execv(options.binary.c_str(), argv.data());
      ::_exit(127);
    }
  }
  ~DoorcfgProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(slave_);
    ::close(master_);
  }

  // Reads the terminal until `text` shows after what earlier calls found, 20 seconds at most.
  // Only changed cells are sent, so a blank between words may have been skipped: look for
  // single words, or for text drawn over a new colour.
  bool WaitFor(const std::string& text) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      const std::size_t found = output.find(text, consumed_);
      if (found != std::string::npos) {
        consumed_ = found + text.size();
        return true;
      }
      if (!ReadSome(100)) break;
    }
    ADD_FAILURE() << "never saw \"" << text << "\"";
    return false;
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void Signal(int number) { ::kill(pid_, number); }
  // The exit status once doorcfg ended, the terminal drained meanwhile; -1 after 20 seconds.
  int Wait() {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (Clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        while (ReadSome(50)) {
        }
        return status;
      }
      ReadSome(50);
    }
    return -1;
  }
  // The old mode back, and the main screen after the last time the alternate one was taken.
  bool TerminalRestored() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    const std::size_t taken = output.rfind("\x1B[?1049h");
    return SameMode(now, original_) &&
           (taken == std::string::npos || output.find("\x1B[?1049l", taken) != std::string::npos);
  }
  // What was written after the main screen came back.
  std::string AfterLeaving() const {
    const std::size_t left = output.rfind("\x1B[?1049l");
    return left == std::string::npos ? output : output.substr(left);
  }

  std::string output;

 private:
  bool ReadSome(int timeoutMs) {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0) return exited_ ? false : true;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  termios original_{};
  std::size_t consumed_ = 0;
};

bool ExitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

TEST(DoorcfgProgram, WritesANodeReadsItBackAndEndsOnEscOrAFileItCannotWrite) {
  platform::testing::ScratchDirectory dir;
  const std::string written = "C:\\BBS\\DOOR.SYS\r\nThe Gallows\r\nSam\r\nSysop";
  {
    SCOPED_TRACE("a node written; Enter is yes, then no");
    DoorcfgProcess run;
    ASSERT_TRUE(run.WaitFor("Which Node are you making this Configuration File for"));
    run.Type("1\r");
    ASSERT_TRUE(run.WaitFor("Complete"));
    run.Type("c:\\bbs\\door.sys\rThe Gallows\r  Sam\rSysop\r");
    ASSERT_TRUE(run.WaitFor("Correct?"));
    run.Type("\r");
    ASSERT_TRUE(run.WaitFor("Another"));
    run.Type("\r");
    EXPECT_TRUE(ExitedWith(run.Wait(), 0));
    EXPECT_TRUE(run.TerminalRestored());
    EXPECT_EQ(run.AfterLeaving().find("could not create config file"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path() / "nosc1.cfg"), written);
  }
  {
    SCOPED_TRACE("read back, no, another node, Esc");
    DoorcfgProcess run;
    ASSERT_TRUE(run.WaitFor("Which Node"));
    run.Type("1\r");
    ASSERT_TRUE(run.WaitFor("C:\\BBS\\DOOR.SYS"));
    ASSERT_TRUE(run.WaitFor("Gallows"));
    run.Type("\r\r\r\r");
    ASSERT_TRUE(run.WaitFor("Correct?"));
    // No; the node again: 2, the values kept; yes. Keys typed ahead are taken in order (the
    // second question box is not sent again, only its answer cell changes).
    run.Type("n\b2\r\r\r\r\ry");
    ASSERT_TRUE(run.WaitFor("Another"));
    run.Type("y\x1B");
    EXPECT_TRUE(ExitedWith(run.Wait(), 1));
    EXPECT_TRUE(run.TerminalRestored());
    EXPECT_NE(run.AfterLeaving().find("could not create config file"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path() / "nosc2.cfg"), written);
  }
  {
    SCOPED_TRACE("a read-only file of the same name");
    fs::permissions(dir.Path(), fs::perms::all);
    fs::permissions(dir.Path() / "nosc2.cfg", fs::perms::owner_read | fs::perms::others_read);
    const RunnableCopy doorcfg;
    if (const std::string why = doorcfg.WhyNotRunnable(dir.Path()); !why.empty()) {
      GTEST_SKIP() << why;
    }
    DoorcfgProcess run({.args = {}, .unprivileged = true, .binary = doorcfg.Path()});
    ASSERT_TRUE(run.WaitFor("Which Node"));
    run.Type("2\r\r\r\r\r");
    ASSERT_TRUE(run.WaitFor("Correct?"));
    run.Type("\r");
    const int status = run.Wait();
    if (ExitedWith(status, kCannotDropRoot)) GTEST_SKIP() << "cannot drop root rights here";
    EXPECT_TRUE(ExitedWith(status, 1)) << status;
    EXPECT_TRUE(run.TerminalRestored());
    EXPECT_NE(run.AfterLeaving().find("could not create config file"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path() / "nosc2.cfg"), written);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"nosc1.cfg", "nosc2.cfg"}));
  }
}

TEST(DoorcfgProgram, StopSignalsEndItWithTheTerminalRestored) {
  platform::testing::ScratchDirectory dir;
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    DoorcfgProcess run;
    ASSERT_TRUE(run.WaitFor("Which Node"));
    run.Type("1\r");
    ASSERT_TRUE(run.WaitFor("Complete"));
    run.Signal(number);
    EXPECT_TRUE(ExitedWith(run.Wait(), 1));
    EXPECT_TRUE(run.TerminalRestored());
    EXPECT_NE(run.AfterLeaving().find("could not create config file"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.Path() / "nosc1.cfg"));
  }
}

TEST(DoorcfgProgram, ATerminalWithoutColoursGetsNone) {
  platform::testing::ScratchDirectory dir;
  for (const char* term : {"xterm", "dumb"}) {
    SCOPED_TRACE(term);
    DoorcfgProcess run({.args = {}, .term = term});
    ASSERT_TRUE(run.WaitFor("Which Node"));
    run.Type("\x1B");
    EXPECT_TRUE(ExitedWith(run.Wait(), 1));
    EXPECT_TRUE(run.TerminalRestored());
    // The red background is SGR 41.
    EXPECT_EQ(run.output.find(";41m") != std::string::npos, std::string(term) == "xterm");
  }
}

TEST(DoorcfgProgram, HelpAndTheScriptFormTakeNoScreen) {
  platform::testing::ScratchDirectory dir;
  {
    DoorcfgProcess run({.args = {"--help"}});
    EXPECT_TRUE(ExitedWith(run.Wait(), 0));
    EXPECT_NE(run.output.find("usage: doorcfg"), std::string::npos);
    EXPECT_EQ(run.output.find("\x1B[?1049h"), std::string::npos);
  }
  {
    DoorcfgProcess run(
        {.args = {"--node", "3", "--drop-file", "C:\\BBS\\NODE3\\DOOR.SYS", "--bbs-name",
                  "The Gallows", "--first", "Sam", "--last", "Sysop"}});
    EXPECT_TRUE(ExitedWith(run.Wait(), 0));
    EXPECT_EQ(run.output.find("\x1B[?1049h"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path() / "nosc3.cfg"),
              "C:\\BBS\\NODE3\\DOOR.SYS\r\nThe Gallows\r\nSam\r\nSysop");
  }
  {
    DoorcfgProcess run({.args = {"--node", "3", "--first", "Sam"}});
    EXPECT_TRUE(ExitedWith(run.Wait(), 1));
    EXPECT_NE(run.output.find("--drop-file is missing"), std::string::npos);
  }
}

// What a script hands over as UTF-8 goes into the file as code page 437; a value that would
// split over two lines of the file writes nothing.
TEST(DoorcfgProgram, TheScriptFormWritesCodePage437AndRefusesAControlCharacter) {
  platform::testing::ScratchDirectory dir;
  {
    DoorcfgProcess run({.args = {"--node", "4", "--drop-file", "C:\\BBS\\DOOR.SYS", "--bbs-name",
                                 "The\r\nGallows", "--first", "Sam", "--last", "Sysop"}});
    EXPECT_TRUE(ExitedWith(run.Wait(), 1));
    EXPECT_NE(run.output.find("--bbs-name holds a control character (0Dh)"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(dir.Path() / "nosc4.cfg"));
  }
  {
    DoorcfgProcess run({.args = {"--node", "4", "--drop-file", "C:\\BBS\\DOOR.SYS", "--bbs-name",
                                 "Caf\xC3\xA9", "--first", "Sam", "--last", "Sysop"}});
    EXPECT_TRUE(ExitedWith(run.Wait(), 0));
    EXPECT_EQ(ReadFile(dir.Path() / "nosc4.cfg"), "C:\\BBS\\DOOR.SYS\r\nCaf\x82\r\nSam\r\nSysop");
  }
}

}  // namespace
