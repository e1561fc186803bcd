// The real hangdoor program, run as a BBS runs a native door: the caller's connection on
// standard input and output (/FD, here one end of a socketpair), the sysop's console on a
// pseudo-terminal, a node configuration file and a DOOR.SYS in the working directory.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "doorkit/door_test_call.h"
#include "platform/files/file_system.h"
#include "platform/testing/scratch_directory.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The sysop's terminal as the console draws it: cursor positions, forward moves and clears of
// the renderer's output applied to 25 rows of 80 cells (every character outside ASCII shown as
// "?"); colours and the cursor's visibility are left out.
std::vector<std::string> ConsoleRows(const std::string& bytes) {
  std::vector<std::string> rows(25, std::string(80, ' '));
  int row = 1;
  int col = 1;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t j = i + 2;
      std::string params;
      while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) params += bytes[j++];
      if (j >= bytes.size()) break;
      const char final = bytes[j];
      i = j + 1;
      if (!params.empty() && params[0] == '?') continue;
      int p[2] = {0, 0};
      int n = 0;
      for (char ch : params) {
        if (ch == ';') {
          if (++n > 1) break;
        } else if (ch >= '0' && ch <= '9') {
          p[n] = p[n] * 10 + (ch - '0');
        }
      }
      if (final == 'H') {
        row = p[0] > 0 ? p[0] : 1;
        col = p[1] > 0 ? p[1] : 1;
      } else if (final == 'C') {
        col += p[0] > 0 ? p[0] : 1;
      } else if (final == 'J') {
        rows.assign(25, std::string(80, ' '));
      }
      continue;
    }
    if (b == 0x1B) {
      i += 2;
      continue;
    }
    const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (b >= 0x20) {
      if (row >= 1 && row <= 25 && col >= 1 && col <= 80) {
        rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] =
            b < 0x80 ? static_cast<char>(b) : '?';
      }
      ++col;
    }
    i += length;
  }
  return rows;
}

// One run of hangdoor with the test playing the caller.
class DoorProcess {
 public:
  // Runs `hangdoor <configFile> /FD`, or hangdoor with no arguments at all when configFile is
  // empty.
  explicit DoorProcess(const std::string& configFile) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller_ = pair[1];
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    const std::string console = ::ptsname(master_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pair[0], 0);
      ::dup2(pair[0], 1);
      ::close(pair[0]);
      ::close(pair[1]);
      ::close(master_);
      ::setsid();  // no controlling terminal: the console is the one named below
      ::setenv("HANGDOOR_CONSOLE", console.c_str(), 1);
      if (configFile.empty()) {
        ::execl(HANGDOOR_BINARY, "hangdoor", nullptr);
      } else {
        ::execl(HANGDOOR_BINARY, "hangdoor", configFile.c_str(), "/FD", nullptr);
      }
      ::_exit(127);
    }
    ::close(pair[0]);
  }
  ~DoorProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (caller_ >= 0) ::close(caller_);
    ::close(master_);
  }

  // Reads what the door sends (answering its ANSI probe) until `until` holds for the bytes
  // received so far, or 20 seconds pass.
  bool Expect(const std::function<bool(const std::string&)>& until) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      if (until(received)) return true;
      pollfd fds[2] = {{caller_, POLLIN, 0}, {master_, POLLIN, 0}};
      if (::poll(fds, 2, 100) <= 0) continue;
      char buffer[4096];
      if (fds[1].revents & POLLIN) ReadConsole();
      if (fds[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(caller_, buffer, sizeof buffer);
        if (n <= 0) return until(received);
        received.append(buffer, static_cast<std::size_t>(n));
        if (received.find("\x1B[6n", answeredUpTo_) != std::string::npos) {
          answeredUpTo_ = received.size();
          Type("\x1B[1;1R");
        }
      }
    }
    return false;
  }
  void Type(const std::string& keys) {
    (void)::send(caller_, keys.data(), keys.size(), MSG_NOSIGNAL);
  }
  // Keys pressed on the sysop's terminal, as the terminal sends them.
  void TypeOnConsole(const std::string& keys) { (void)::write(master_, keys.data(), keys.size()); }
  // Reads both sides until the sysop's screen satisfies `until`, or 20 seconds pass.
  bool ExpectConsole(const std::function<bool(const std::vector<std::string>&)>& until) {
    return Expect([&](const std::string&) { return until(ConsoleRows(console)); });
  }
  // Waits for `text` after what earlier calls found, then types `keys`.
  bool At(const std::string& text, const std::string& keys) {
    std::size_t found = std::string::npos;
    const bool seen = Expect([&](const std::string& r) {
      found = r.find(text, consumed_);
      return found != std::string::npos;
    });
    if (!seen) {
      ADD_FAILURE() << "never saw \"" << text << "\" after: " << received.substr(consumed_);
      return false;
    }
    consumed_ = found + text.size();
    Type(keys);
    return true;
  }
  // Reads what is left for the caller until the door's end of the connection is closed.
  void ReadToEnd() {
    (void)Expect([](const std::string&) { return false; });
  }
  void HangUp() {
    ::close(caller_);
    caller_ = -1;
  }
  // Waits for the door to end (draining its console meanwhile); its exit status.
  int Wait() {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (Clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return status;
      }
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN)) ReadConsole();
    }
    return -1;
  }

  std::string received;  // what the caller was sent
  std::string console;   // what the sysop's terminal was sent

 private:
  void ReadConsole() {
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) console.append(buffer, static_cast<std::size_t>(n));
  }
  pid_t pid_ = -1;
  int caller_ = -1;
  int master_ = -1;
  bool exited_ = false;
  std::size_t answeredUpTo_ = 0;
  std::size_t consumed_ = 0;
};

TEST(Hangdoor, RemoteCallIsGreetedAndHandsTheDropFileBackWhenTheCallerHangsUp) {
  platform::testing::ScratchDirectory dir;
  WriteFile(dir.Path() / "nosc1.cfg", "door.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
  // Written as a Linux BBS might, with LF line ends: the door writes it back with CR LF.
  std::vector<std::string> lines = doorkit::testing::DoorSysLines();
  lines[18] = "45";  // minutes left
  std::string doorSys;
  for (const std::string& line : lines) doorSys += line + "\n";
  WriteFile(dir.Path() / "door.sys", doorSys);

  DoorProcess door("nosc1.cfg");
  ASSERT_TRUE(door.Expect([](const std::string& r) {
    return r.find("Welcome to ") != std::string::npos;
  })) << door.received;
  door.HangUp();
  const int status = door.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::string written = ReadFile(dir.Path() / "door.sys");
  const std::vector<std::string> back = platform::SplitTextLines(written);
  ASSERT_EQ(back.size(), 52u) << written;
  EXPECT_NE(written.find("JOHN DOE\r\n"), std::string::npos) << "rewritten with CR LF";
  EXPECT_TRUE(back[18] == "45" || back[18] == "44") << back[18];
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "PORTIX.ERR"));
}

TEST(Hangdoor, AWholeGameOverARemoteCall) {
  platform::testing::ScratchDirectory dir;
  WriteFile(dir.Path() / "nosc1.cfg", "door.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
  WriteFile(dir.Path() / "door.sys", doorkit::testing::TextFile(doorkit::testing::DoorSysLines()));
  // One category of one word, so the game is known in advance.
  WriteFile(dir.Path() / "Categor.eis", "Test Words     TEST    ");
  WriteFile(dir.Path() / "TEST.dat", "cat            ");

  DoorProcess door("nosc1.cfg");
  const std::string letterPrompt = "Guess a Letter? > ";
  const std::string enter = "to Continue";
  ASSERT_TRUE(door.At("Ansi Music (Y,N) > ", "n\r"));
  ASSERT_TRUE(door.At("Please select a category? [Q=Quit] > ", "1\r"));
  ASSERT_TRUE(door.At(letterPrompt, "c\r"));
  ASSERT_TRUE(door.At(letterPrompt, "a\r"));
  ASSERT_TRUE(door.At(letterPrompt, "t\r"));
  ASSERT_TRUE(door.At("You got it, the word is > CAT", ""));
  ASSERT_TRUE(door.At(enter, "\r"));
  ASSERT_TRUE(door.At(letterPrompt, "$\r"));  // the next word: CAT again
  ASSERT_TRUE(door.At("What is the word? > ", "dog\r"));
  ASSERT_TRUE(door.At("Wrong Guess on that word!", ""));
  ASSERT_TRUE(door.At(enter, "\r"));
  ASSERT_TRUE(door.At(letterPrompt, "@\r"));
  ASSERT_TRUE(door.At(enter, "\r"));  // help, first page
  ASSERT_TRUE(door.At(enter, "\r"));  // second page
  ASSERT_TRUE(door.At(letterPrompt, "&\r"));
  ASSERT_TRUE(door.At("Top Ten", ""));
  ASSERT_TRUE(door.At(enter, "\r"));
  ASSERT_TRUE(door.At(letterPrompt, "!\r"));
  ASSERT_TRUE(door.At("Would you like to see the Top Ten List? [Y/n] > ", "y"));
  ASSERT_TRUE(door.At(enter, "\r"));
  ASSERT_TRUE(door.At("Thank you for using ", ""));
  const int status = door.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // 120 to start, +10 three times, +25 for the word, -5 for the wrong guess.
  const std::string scores = ReadFile(dir.Path() / "hang.usr");
  ASSERT_EQ(scores.size(), 29u);
  EXPECT_EQ(scores.substr(0, 25), "JOHN DOE" + std::string(17, ' '));
  EXPECT_EQ(static_cast<unsigned char>(scores[25]) | static_cast<unsigned char>(scores[26]) << 8,
            170);
  for (const char* name : {"NOSC.BUL", "NOSC.BLT", "NOSCG.BLT"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFile(dir.Path() / name);
    EXPECT_NE(bytes.find("John Doe"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("170"), std::string::npos);
  }
  const std::vector<std::string> back = platform::SplitTextLines(ReadFile(dir.Path() / "door.sys"));
  ASSERT_EQ(back.size(), 52u);
  EXPECT_TRUE(back[18] == "60" || back[18] == "59") << back[18];
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "PORTIX.ERR"));
}

// The sysop at the console: the status line on the console and never on the caller's side,
// Up giving five minutes, F8 ending the call with the drop file written back.
TEST(Hangdoor, TheSysopsStatusLineAndKeysOnTheConsole) {
  platform::testing::ScratchDirectory dir;
  WriteFile(dir.Path() / "nosc1.cfg", "door.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
  WriteFile(dir.Path() / "door.sys", doorkit::testing::TextFile(doorkit::testing::DoorSysLines()));

  DoorProcess door("nosc1.cfg");
  ASSERT_TRUE(door.At("Ansi Music (Y,N) > ", ""));
  // The console shows the call in rows 1 to 23 and the status line below it.
  std::string minutes;
  std::string screen;
  ASSERT_TRUE(door.ExpectConsole([&](const std::vector<std::string>& rows) {
    screen.clear();
    for (const std::string& row : rows) screen += row + "\n";
    minutes = rows[24].substr(69, 4);
    return screen.find("Ansi Music (Y,N) > ") != std::string::npos &&
           rows[24].substr(59, 9) == "HOME=Help" && rows[23].find("JOHN DOE") != std::string::npos;
  })) << screen;
  EXPECT_TRUE(minutes == "  60" || minutes == "  59") << minutes;

  door.TypeOnConsole("\x1B[A");  // Up
  ASSERT_TRUE(door.ExpectConsole([&](const std::vector<std::string>& rows) {
    minutes = rows[24].substr(69, 4);
    return minutes == "  65" || minutes == "  64";
  })) << minutes;

  door.TypeOnConsole("\x1B[19~");  // F8
  const int status = door.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  door.ReadToEnd();
  EXPECT_NE(door.received.find("Thank you for using"), std::string::npos);
  for (const char* sysopOnly : {"HOME=Help", "Times On=", "Sec(", "Noosecraft v1.2"}) {
    EXPECT_EQ(door.received.find(sysopOnly), std::string::npos) << sysopOnly;
  }

  const std::vector<std::string> back = platform::SplitTextLines(ReadFile(dir.Path() / "door.sys"));
  ASSERT_EQ(back.size(), 52u);
  EXPECT_TRUE(back[18] == "65" || back[18] == "64") << back[18];
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "PORTIX.ERR"));
}

TEST(Hangdoor, NoArgumentsShowsTheMessageOnTheConsoleOnlyAndExitsZero) {
  platform::testing::ScratchDirectory dir;
  DoorProcess door("");
  const int status = door.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(door.console.find("No Configuration file has been specified!"), std::string::npos);
  door.ReadToEnd();
  EXPECT_EQ(door.received, "") << "nothing for a caller";
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "PORTIX.ERR"));
}

// A sysop trying the door by hand from a BBS's door menu entry, "LOCAL /FD" typed on the
// terminal itself: a local call has no caller, so that terminal is the console and shows it.
TEST(Hangdoor, LocalCallWithFDOnItsOwnTerminalIsShownThere) {
  platform::testing::ScratchDirectory dir;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ::grantpt(master);
  ::unlockpt(master);
  const std::string terminal = ::ptsname(master);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int tty = ::open(terminal.c_str(), O_RDWR);  // becomes the controlling terminal
    ::dup2(tty, 0);
    ::dup2(tty, 1);
    ::close(master);
    ::unsetenv("HANGDOOR_CONSOLE");
    ::execl(HANGDOOR_BINARY, "hangdoor", "LOCAL", "/FD", nullptr);
    ::_exit(127);
  }
  std::string shown;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (shown.find("Welcome") == std::string::npos && Clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_NE(shown.find("Welcome"), std::string::npos) << shown;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(master);
}

}  // namespace
