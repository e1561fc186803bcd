// The real hangdoor started the way BBS packages that run native doors in "stdio" mode start
// it: on a pseudo-terminal of its own that is its controlling terminal, standard input, output
// and error at once, with the caller on the other side. Whatever the menu entry says (with or
// without /FD, DOOR.SYS or DOOR32.SYS), the caller never sees the sysop's status rows and the
// caller's F5 never starts the sysop's shell. Also the sysop at a shell, who reads on standard
// error why a start failed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "doorkit/door_test_call.h"
#include "platform/testing/scratch_directory.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// What only the sysop's rows 24 and 25 show.
constexpr const char* kStatusRowTexts[] = {"HOME=Help", "Times On=", "Sec(", "F5=Shell"};

// A pseudo-terminal pair: the master is the far side (the BBS relaying the caller, or the
// sysop's terminal window).
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = ::ptsname(master);
  }
  ~Pty() {
    if (master >= 0) ::close(master);
  }
  int master = -1;
  std::string slave;
};

// How the door is started.
struct Start {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  // The pseudo-terminal is standard input, output and error (else they are /dev/null).
  bool stdioOnTerminal = true;
  // The door leads the terminal's session, as a BBS's forkpty makes it; otherwise a shell
  // leads it and starts the door, as at a sysop's prompt.
  bool leadsSession = true;
  // The COM port of the call (HANGDOOR_COM1) is the pseudo-terminal itself.
  bool portOnTerminal = false;
};

class HostedDoor {
 public:
  HostedDoor(const fs::path& dir, const Start& start) {
    EXPECT_GE(line_.master, 0);
    pid_ = ::fork();
    if (pid_ == 0) Child(dir, start);
  }
  ~HostedDoor() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Reads the terminal's far side, answering the ANSI probe, until `until` holds or 20 seconds
  // pass.
  bool Expect(const std::function<bool(const std::string&)>& until) {
    return Read(line_.master, received, answered_, until);
  }
  bool At(const std::string& text, const std::string& keys) {
    const std::size_t from = consumed_;
    const bool seen = Expect([&](const std::string& r) {
      const std::size_t found = r.find(text, from);
      if (found != std::string::npos) consumed_ = found + text.size();
      return found != std::string::npos;
    });
    if (!seen) {
      ADD_FAILURE() << "never saw \"" << text << "\" after: " << received.substr(from);
      return false;
    }
    Type(keys);
    return true;
  }
  void Type(const std::string& keys) {
    const ssize_t n = ::write(line_.master, keys.data(), keys.size());
    EXPECT_EQ(n, static_cast<ssize_t>(keys.size()));
  }
  // The BBS or the sysop closes its side: the terminal hangs up.
  void HangUp() {
    ::close(line_.master);
    line_.master = -1;
  }
  // The door's exit status, or -1 when it has not ended within 20 seconds.
  int Wait() {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (Clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return status;
      }
      if (line_.master >= 0) {
        pollfd ready{line_.master, POLLIN, 0};
        if (::poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN)) {
          char buffer[4096];
          const ssize_t n = ::read(line_.master, buffer, sizeof buffer);
          if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
        }
      } else {
        ::poll(nullptr, 0, 50);
      }
    }
    return -1;
  }
  const std::string& Slave() const { return line_.slave; }

  static bool Read(int fd, std::string& got, std::size_t& answered,
                   const std::function<bool(const std::string&)>& until) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      if (until(got)) return true;
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return until(got);
      got.append(buffer, static_cast<std::size_t>(n));
      if (got.find("\x1B[6n", answered) != std::string::npos) {
        answered = got.size();
        const ssize_t w = ::write(fd, "\x1B[1;1R", 6);
        (void)w;
      }
    }
    return false;
  }

  std::string received;  // what the far side of the door's terminal was sent

 private:
  [[noreturn]] void Child(const fs::path& dir, const Start& start) {
    ::setsid();
    const int tty = ::open(line_.slave.c_str(), O_RDWR);  // the session's controlling terminal
    if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    const int stdio = start.stdioOnTerminal ? tty : null;
    ::dup2(stdio, 0);
    ::dup2(stdio, 1);
    ::dup2(stdio, 2);
    ::close(line_.master);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::unsetenv("HANGDOOR_CONSOLE");
    for (const auto& [name, value] : start.env) ::setenv(name.c_str(), value.c_str(), 1);
    if (start.portOnTerminal) ::setenv("HANGDOOR_COM1", line_.slave.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>("hangdoor")};
    for (const std::string& arg : start.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (!start.leadsSession) {
      // The shell leads the session and waits for the door it started.
      const pid_t door = ::fork();
      if (door > 0) {
        int status = 0;
        ::waitpid(door, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
      }
    }
    ::execv(HANGDOOR_BINARY, argv.data());
    ::_exit(127);
  }

  Pty line_;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::size_t answered_ = 0;
  std::size_t consumed_ = 0;
};

// The node's directory: the game's files, a "shell" that leaves a mark when it runs, and the
// drop files of the two kinds such a BBS writes.
struct Node {
  Node() {
    WriteFile(Path() / "Categor.eis", "Test Words     TEST    ");
    WriteFile(Path() / "TEST.dat", "cat            ");
    WriteFile(Shell(), "#!/bin/sh\ntouch " + Mark().string() + "\n");
    ::chmod(Shell().c_str(), 0755);
    WriteFile(Path() / "DOOR.SYS", doorkit::testing::TextFile(doorkit::testing::DoorSysLines()));
    // Comm type 2 with no socket handed over: the handle is -1.
    WriteFile(Path() / "DOOR32.SYS",
              "2\r\n-1\r\n57600\r\nENiGMA 1/2\r\n1\r\nJohn Doe\r\njdoe\r\n20\r\n60\r\n1\r\n1\r\n");
  }
  fs::path Path() const { return dir.Path(); }
  fs::path Shell() const { return dir.Path() / "shell.sh"; }
  fs::path Mark() const { return dir.Path() / "shell-ran"; }
  fs::path Config(const std::string& dropFile, const std::string& at = "nosc1.cfg") const {
    WriteFile(Path() / at, dropFile + "\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
    return Path() / at;
  }
  platform::testing::ScratchDirectory dir;
};

// The caller presses F5 at the first prompt, goes on to the category list, quits and hangs
// up; the door ends with exit code 0.
void PressF5ThenQuit(HostedDoor& door) {
  ASSERT_TRUE(door.At("Ansi Music (Y,N) > ", "\x1B[15~"));  // F5
  door.Type("n\r");
  ASSERT_TRUE(door.At("Please select a category? [Q=Quit] > ", "q\r"));
  door.HangUp();
  const int status = door.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

void ExpectNoStatusRows(const std::string& received) {
  for (const char* text : kStatusRowTexts) {
    EXPECT_EQ(received.find(text), std::string::npos) << text << " in: " << received;
  }
}

// The caller plays on the door's own terminal: the greeting, F5 typed at the music prompt,
// the category menu after it. Nothing of the sysop's shows, and no shell ran.
TEST(PtyHost, TheCallerOnTheDoorsTerminalNeverReachesTheSysopsConsole) {
  const struct {
    const char* name;
    std::string dropFile;  // line 1 of the configuration file
    std::string configAt;  // where the configuration file is, in the node's directory
    std::vector<std::string> switches;
  } cases[] = {
      {"DOOR.SYS with /FD", "DOOR.SYS", "usr/local/etc/nosc1.cfg", {"/FD"}},
      {"DOOR32.SYS with handle -1 and /FD", "DOOR32.SYS", "srv/fdoors/nosc1.cfg", {"/fd"}},
      {"DOOR.SYS named on the command line",
       "MISSING/DOOR.SYS",
       "nosc1.cfg",
       {"/FD", "--drop-file", "node1/DOOR.SYS"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    if (c.dropFile == "MISSING/DOOR.SYS") {
      WriteFile(node.Path() / "node1/DOOR.SYS", ReadFile(node.Path() / "DOOR.SYS"));
      fs::remove(node.Path() / "DOOR.SYS");
    }
    Start start;
    start.args = {node.Config(c.dropFile, c.configAt).string()};
    start.args.insert(start.args.end(), c.switches.begin(), c.switches.end());
    start.env = {{"COMSPEC", node.Shell().string()}};
    HostedDoor door(node.Path(), start);
    ASSERT_NO_FATAL_FAILURE(PressF5ThenQuit(door));
    EXPECT_NE(door.received.find("Welcome to "), std::string::npos);
    ExpectNoStatusRows(door.received);
    EXPECT_FALSE(fs::exists(node.Mark())) << "the caller's F5 started the shell";
    EXPECT_FALSE(fs::exists(node.Path() / "PORTIX.ERR")) << ReadFile(node.Path() / "PORTIX.ERR");
  }
}

// Without /FD the door opens the COM port itself (here a second terminal, the modem's), and
// the door's own terminal, which carries the caller on such a BBS, is still no console: the
// far side of it never gets a status row and its F5 runs nothing. DOOR32.SYS with no socket
// and no /FD ends through the error trap, which tells the caller nothing.
TEST(PtyHost, WithoutFDTheDoorsTerminalIsNoConsoleEither) {
  for (const bool door32 : {false, true}) {
    SCOPED_TRACE(door32 ? "DOOR32.SYS" : "DOOR.SYS");
    Node node;
    Pty modem;
    Start start;
    start.args = {node.Config(door32 ? "DOOR32.SYS" : "DOOR.SYS").string()};
    start.env = {{"COMSPEC", node.Shell().string()}, {"HANGDOOR_COM1", modem.slave}};
    HostedDoor door(node.Path(), start);
    if (!door32) {
      std::string onModem;
      std::size_t answered = 0;
      ASSERT_TRUE(HostedDoor::Read(modem.master, onModem, answered, [](const std::string& r) {
        return r.find("Ansi Music (Y,N) > ") != std::string::npos;
      })) << onModem;
      door.Type("\x1B[15~");  // F5 on the door's terminal
      ASSERT_EQ(::write(modem.master, "n\r", 2), 2);
      ASSERT_TRUE(HostedDoor::Read(modem.master, onModem, answered, [](const std::string& r) {
        return r.find("Please select a category? [Q=Quit] > ") != std::string::npos;
      })) << onModem;
      ExpectNoStatusRows(onModem);
      ::close(modem.master);  // the modem's caller hangs up
      modem.master = -1;
    }
    const int status = door.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectNoStatusRows(door.received);
    for (const char* text : {"telnet socket", "Device unavailable", "error 68"}) {
      EXPECT_EQ(door.received.find(text), std::string::npos) << text << ": " << door.received;
    }
    EXPECT_FALSE(fs::exists(node.Mark())) << "F5 on the door's terminal started the shell";
    EXPECT_EQ(ReadFile(node.Path() / "PORTIX.ERR").rfind("Portix: ERROR #  68  in Line 32 ", 0),
              door32 ? 0u : std::string::npos);
  }
}

// The COM port named for the call is the door's controlling terminal itself, standard input
// and output being elsewhere: once the door has opened it as the caller's line, the console
// lets it go. The caller plays there and sees no status row; the caller's F5 is no sysop key.
TEST(PtyHost, AConsoleOnThePortsDeviceLetsItGo) {
  Node node;
  Start start;
  start.stdioOnTerminal = false;
  start.portOnTerminal = true;
  start.args = {node.Config("DOOR.SYS").string()};
  start.env = {{"COMSPEC", node.Shell().string()}};
  HostedDoor door(node.Path(), start);
  ASSERT_NO_FATAL_FAILURE(PressF5ThenQuit(door));
  ExpectNoStatusRows(door.received);
  EXPECT_FALSE(fs::exists(node.Mark())) << "the caller's F5 started the shell";
}

// A start that ends through the error trap: the reason goes to standard error for a sysop who
// started the door at a shell, never onto the caller's line (the terminal under /FD, or a
// terminal the door leads as a BBS's pseudo-terminal).
TEST(PtyHost, AFailedStartTellsTheSysopAtAShellOnStandardError) {
  const struct {
    const char* name;
    bool fd;
    bool leadsSession;
    bool told;
  } cases[] = {
      {"a sysop at a shell", false, false, true},
      {"a sysop at a shell with /FD: the terminal is the caller", true, false, false},
      {"a BBS's pseudo-terminal", false, true, false},
      {"a BBS's pseudo-terminal with /FD", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    Start start;
    start.args = {"C:\\BBS\\NOSC1.CFG"};
    if (c.fd) start.args.push_back("/FD");
    start.leadsSession = c.leadsSession;
    start.env = {{"HANGDOOR_DRIVE_D", "/srv"}};
    HostedDoor door(node.Path(), start);
    const int status = door.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadFile(node.Path() / "PORTIX.ERR").find("ERROR #  76 "), std::string::npos);
    const bool told = door.received.find("HANGDOOR_DRIVE_C is not set") != std::string::npos;
    EXPECT_EQ(told, c.told) << door.received;
    if (c.told) {
      EXPECT_NE(door.received.find("hangdoor: error 76 (Path not found) at location 0: node "
                                   "configuration file \"C:\\BBS\\NOSC1.CFG\""),
                std::string::npos)
          << door.received;
    }
  }
}

}  // namespace
