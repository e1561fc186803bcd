// --help and --version of the four programs, run as a sysop runs them: on a terminal that is
// their controlling terminal and standard input, with a syslog socket listening. Each answers
// on standard output with exit code 0 and touches nothing else: no byte to the terminal, its
// mode as it was, no PORTIX.ERR, no log line.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/testing/child_output.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/syslog_socket.h"

namespace {

struct ProgramRun {
  int status = -1;
  std::string output;    // standard output
  std::string terminal;  // what reached the terminal
  bool modeKept = false;
};

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

ProgramRun RunOnTerminal(const char* binary, const char* arg, const std::string& syslogPath) {
  ProgramRun run;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ::grantpt(master);
  ::unlockpt(master);
  const std::string name = ::ptsname(master);
  const int watcher = ::open(name.c_str(), O_RDWR | O_NOCTTY);
  termios before{};
  ::tcgetattr(watcher, &before);
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int tty = ::open(name.c_str(), O_RDWR);  // the controlling terminal from now on
    ::dup2(tty, 0);
    ::dup2(out[1], 1);
    ::dup2(tty, 2);
    ::close(out[0]);
    ::close(out[1]);
    ::close(master);
    ::close(watcher);
    ::unsetenv("HANGDOOR_CONSOLE");
    ::setenv("HANGDOOR_SYSLOG_SOCKET", syslogPath.c_str(), 1);
    // The session is a sysop's: its leader, the shell, starts the program and waits for it.
    const pid_t program = ::fork();
    if (program > 0) {
      int status = 0;
      ::waitpid(program, &status, 0);
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
    }
    ::execl(binary, binary, arg, nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  run.output = platform::testing::ReadUntilClosed(out[0]);
  ::close(out[0]);
  ::waitpid(pid, &run.status, 0);
  run.terminal = platform::testing::ReadUntilClosed(master, 50);
  termios after{};
  ::tcgetattr(watcher, &after);
  run.modeKept = SameMode(before, after);
  ::close(watcher);
  ::close(master);
  return run;
}

TEST(ProgramInfo, HelpAndVersionAnswerOnStandardOutputAndTouchNothingElse) {
  struct Case {
    const char* binary;
    const char* arg;
    std::string expected;  // the start of the answer
  };
  const std::string version = std::string(" (Noosecraft) ") + NOOSE_VERSION + "\n";
  const Case cases[] = {
      {HANGDOOR_BINARY, "--help", "usage: hangdoor <node-config-file>"},
      {HANGDOOR_BINARY, "-h", "usage: hangdoor <node-config-file>"},
      {HANGDOOR_BINARY, "--version", "hangdoor" + version},
      {HANGDOOR_BINARY, "-V", "hangdoor" + version},
      {HANGWORDS_BINARY, "--help", "usage: hangwords build"},
      {HANGWORDS_BINARY, "-h", "usage: hangwords build"},
      {HANGWORDS_BINARY, "--version", "hangwords" + version},
      {HANGWORDS_BINARY, "-V", "hangwords" + version},
      {DOORCFG_BINARY, "--help", "usage: doorcfg\n"},
      {DOORCFG_BINARY, "-h", "usage: doorcfg\n"},
      {DOORCFG_BINARY, "--version", "doorcfg" + version},
      {DOORCFG_BINARY, "-V", "doorcfg" + version},
      {HANGTELNET_BINARY, "--help", "usage: hangtelnet [--port N]"},
      {HANGTELNET_BINARY, "-h", "usage: hangtelnet [--port N]"},
      {HANGTELNET_BINARY, "--version", "hangtelnet" + version},
      {HANGTELNET_BINARY, "-V", "hangtelnet" + version},
  };
  platform::testing::ScratchDirectory dir;
  platform::testing::SyslogSocket syslog((dir.Path() / "log").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.binary) + " " + c.arg);
    const ProgramRun run = RunOnTerminal(c.binary, c.arg, syslog.Path());
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.output.substr(0, c.expected.size()), c.expected) << run.output;
    EXPECT_EQ(run.terminal, "");
    EXPECT_TRUE(run.modeKept);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "PORTIX.ERR"));
    EXPECT_TRUE(syslog.Messages(20).empty());
  }
}

// What is not exactly one of the four words is still the door's command line: a configuration
// file named "--helpme" is looked for, and its absence is the error trap's as ever. The
// terminal is standard input too, so it may carry a caller and is no console; the sysop who
// started the door there reads the error on standard error.
TEST(ProgramInfo, AnythingElseKeepsItsMeaning) {
  platform::testing::ScratchDirectory dir;
  platform::testing::SyslogSocket syslog((dir.Path() / "log").string());
  const ProgramRun run = RunOnTerminal(HANGDOOR_BINARY, "--helpme", syslog.Path());
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.output, "");
  EXPECT_NE(run.terminal.find("hangdoor: error 53 (File not found) at location 0: node "
                              "configuration file \"--HELPME\""),
            std::string::npos)
      << run.terminal;
  EXPECT_TRUE(run.modeKept) << "and gives the terminal back";
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "PORTIX.ERR"));
}

// A local game at a terminal ends with its last screen readable on the terminal's own screen:
// after the alternate screen is left, the text of rows 1 to 23 follows, "Returning you to
// DOS" last.
TEST(LocalGame, LeavesItsLastScreenOnTheTerminal) {
  platform::testing::ScratchDirectory dir;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ::grantpt(master);
  ::unlockpt(master);
  const std::string name = ::ptsname(master);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int tty = ::open(name.c_str(), O_RDWR);
    ::dup2(tty, 0);
    ::dup2(tty, 1);
    ::close(master);
    ::unsetenv("HANGDOOR_CONSOLE");
    ::execl(HANGDOOR_BINARY, "hangdoor", "LOCAL", nullptr);
    ::_exit(127);
  }
  std::string shown;
  bool ended = false;
  int status = -1;
  // Until the child has opened its side, the master polls as hung up at once: the loop counts
  // time, not polls, and sleeps through a hang-up with nothing to read.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    const int polled = ::poll(&ready, 1, 50);
    if (polled > 0 && (ready.revents & POLLIN)) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
    } else if (polled > 0) {
      ::poll(nullptr, 0, 20);
    }
    if (shown.find("Ansi Music") != std::string::npos && status == -1) {
      ::kill(pid, SIGTERM);  // the local game ends as a hang-up ends it
      status = 0;
    }
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
  }
  for (;;) {  // what the door wrote last
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0 || !(ready.revents & POLLIN)) break;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(master);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::size_t left = shown.rfind("\x1B[?1049l");
  ASSERT_NE(left, std::string::npos) << "the alternate screen is left";
  const std::string after = shown.substr(left);
  EXPECT_NE(after.find("Returning you to DOS\r\n"), std::string::npos) << after;
  EXPECT_EQ(after.find("\x1B[?1049h"), std::string::npos);
}

}  // namespace
