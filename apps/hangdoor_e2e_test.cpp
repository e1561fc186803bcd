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

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "doorkit/door_test_call.h"
#include "platform/files/file_system.h"
#include "platform/testing/process_group.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/unreadable_file.h"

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
  // empty; with inputClosed, standard input is closed (the caller's side is on output only).
  explicit DoorProcess(const std::string& configFile, bool inputClosed = false) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller_ = pair[1];
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    const std::string consolePath = ::ptsname(master_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pair[0], 0);
      ::dup2(pair[0], 1);
      if (inputClosed) ::close(0);
      ::close(pair[0]);
      ::close(pair[1]);
      ::close(master_);
      ::setsid();  // no controlling terminal: the console is the one named below
      ::setenv("HANGDOOR_CONSOLE", consolePath.c_str(), 1);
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
  void Signal(int number) { ::kill(pid_, number); }
  // True when the door has not ended within `ms`.
  bool StillRunningAfter(int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        status_ = status;
        return false;
      }
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 20) > 0 && (ready.revents & POLLIN)) ReadConsole();
    }
    return true;
  }
  // Waits for the door to end (draining its console meanwhile); its exit status.
  int Wait() {
    if (exited_) return status_;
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
  int status_ = 0;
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

// The BBS stops a node with SIGTERM, SIGHUP or SIGINT: each is a request to end the call, so
// the door ends as on a lost carrier, exit code 0, the drop file written back and the
// sysop's terminal given its screen back.
TEST(Hangdoor, EveryStopSignalEndsTheCallWithTheDropFileWrittenBack) {
  for (const int number : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(::strsignal(number));
    platform::testing::ScratchDirectory dir;
    WriteFile(dir.Path() / "nosc1.cfg", "door.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
    std::string doorSys;
    for (const std::string& line : doorkit::testing::DoorSysLines()) doorSys += line + "\n";
    WriteFile(dir.Path() / "door.sys", doorSys);

    DoorProcess door("nosc1.cfg");
    ASSERT_TRUE(door.At("Ansi Music (Y,N) > ", "")) << door.received;
    door.Signal(number);
    const int status = door.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string written = ReadFile(dir.Path() / "door.sys");
    EXPECT_EQ(platform::SplitTextLines(written).size(), 52u);
    EXPECT_NE(written.find("JOHN DOE\r\n"), std::string::npos) << "written back";
    EXPECT_NE(door.console.find("\x1B[?1049l"), std::string::npos) << "main screen back";
  }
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

// The sysop is in the shell (F5) when the BBS stops the node or the caller hangs up: the
// shell and what it started are ended, even a shell that ignores the hang-up, and the call
// ends with exit code 0 and the drop file written back; nothing is left on the console.
TEST(Hangdoor, AStopOrAHangUpDuringTheShellEndsTheShellAndTheCall) {
  for (const bool hangUp : {false, true}) {
    SCOPED_TRACE(hangUp ? "caller hangs up" : "SIGTERM");
    platform::testing::ScratchDirectory dir;
    WriteFile(dir.Path() / "nosc1.cfg", "door.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
    WriteFile(dir.Path() / "door.sys",
              doorkit::testing::TextFile(doorkit::testing::DoorSysLines()));
    const std::filesystem::path marker = dir.Path() / "shell.pid";
    const std::filesystem::path command = dir.Path() / "command";
    WriteFile(command, "#!/bin/sh\ntrap '' HUP\necho $$ > " + marker.string() +
                           "\nsleep 30\necho finished >> " + marker.string() + "\n");
    std::filesystem::permissions(command, std::filesystem::perms::owner_all);
    ::setenv("COMSPEC", command.c_str(), 1);
    DoorProcess door("nosc1.cfg");
    ::unsetenv("COMSPEC");
    ASSERT_TRUE(door.At("Ansi Music (Y,N) > ", ""));
    door.TypeOnConsole("\x1B[15~");  // F5
    ASSERT_TRUE(door.Expect([&](const std::string&) { return !ReadFile(marker).empty(); }))
        << "the shell never started";
    if (hangUp) {
      door.HangUp();
    } else {
      door.Signal(SIGTERM);
    }
    const int status = door.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string shell = ReadFile(marker);
    EXPECT_EQ(shell.find("finished"), std::string::npos) << "the shell was not left to finish";
    const pid_t group = static_cast<pid_t>(std::atoi(shell.c_str()));
    ASSERT_GT(group, 1);
    EXPECT_TRUE(platform::testing::GroupGoneSoon(group)) << "the shell's group outlived the door";
    const std::string written = ReadFile(dir.Path() / "door.sys");
    EXPECT_EQ(platform::SplitTextLines(written).size(), 52u);
    EXPECT_NE(written.find("JOHN DOE\r\n"), std::string::npos) << "written back";
  }
}

// A PCBoard node: PCBOARD.SYS, PCBOARD.DAT beside it naming the user file, and the caller's
// record 2 of three. After the hang-up only the caller's record and PCBOARD.SYS's listed
// positions have changed.
TEST(Hangdoor, PcboardCallWritesBackTheUserRecordAndPcboardSys) {
  platform::testing::ScratchDirectory dir;
  WriteFile(dir.Path() / "nosc1.cfg", "pcboard.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
  auto put = [](std::string& r, std::size_t at, std::string_view bytes) {
    r.replace(at, bytes.size(), bytes);
  };
  std::string sys(128, ' ');
  put(sys, 0, "-1 0 0 0  0Y 19200 2400 ");
  sys[23] = 2;  // record 2
  sys[24] = 0;
  put(sys, 25, "JOHN");
  sys[52] = 0;
  sys[53] = 0;
  put(sys, 56, "00:00");
  sys[63] = static_cast<char>(150);
  sys[64] = 0;
  put(sys, 84, "JOHN DOE");
  sys[109] = 45;  // minutes left
  sys[110] = 0;
  sys[111] = 1;
  put(sys, 125, "1");
  WriteFile(dir.Path() / "pcboard.sys", sys);
  std::string dat;
  for (int line = 1; line <= 119; ++line) dat += (line == 29 ? "users" : "0") + std::string("\r\n");
  WriteFile(dir.Path() / "pcboard.dat", dat);
  std::string users = std::string(400, 'a') + std::string(400, 'b') + std::string(400, 'c');
  put(users, 400 + 25, "SPRINGFIELD             ");
  put(users, 400 + 87, "931220");
  users[400 + 107] = 110;
  users[400 + 110] = 23;
  WriteFile(dir.Path() / "users", users);

  DoorProcess door("nosc1.cfg");
  ASSERT_TRUE(door.Expect([](const std::string& r) {
    return r.find("Welcome to ") != std::string::npos;
  })) << door.received;
  door.HangUp();
  const int status = door.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "PORTIX.ERR"));

  // The user record goes back as read: nothing changed it during the call.
  EXPECT_EQ(ReadFile(dir.Path() / "users"), users);
  const std::string written = ReadFile(dir.Path() / "pcboard.sys");
  ASSERT_EQ(written.size(), 128u);
  for (std::size_t i = 0; i < 128; ++i) {
    if (i == 54 || i == 55 || i == 109 || i == 110) continue;  // minutes on and left
    EXPECT_EQ(written[i], sys[i]) << "offset " << i;
  }
  // Minutes on count from the logon at midnight; the minutes left from the door's start.
  const int on = static_cast<unsigned char>(written[54]) | written[55] << 8;
  const int left = static_cast<unsigned char>(written[109]) | written[110] << 8;
  EXPECT_GE(on, 0);
  EXPECT_TRUE(left == 45 || left == 44) << left;
}

// A DORINFO1.DEF call from a BBS that writes LF lines: the door hands it back with CR LF, the
// time left on line 12 with its leading blank.
TEST(Hangdoor, DorInfoCallIsHandedBackInItsOwnFormat) {
  platform::testing::ScratchDirectory dir;
  WriteFile(dir.Path() / "nosc1.cfg", "dorinfo1.def\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
  const std::vector<std::string> lines = {"THE TEST BBS",    "SAM", "SYSOP", "COM1",
                                          "2400 BAUD,N,8,1", "0",   "JOHN",  "DOE",
                                          "SPRINGFIELD",     "1",   "20",    "45"};
  std::string dorInfo;
  for (const std::string& line : lines) dorInfo += line + "\n";
  WriteFile(dir.Path() / "dorinfo1.def", dorInfo);

  DoorProcess door("nosc1.cfg");
  ASSERT_TRUE(door.Expect([](const std::string& r) {
    return r.find("Welcome to ") != std::string::npos;
  })) << door.received;
  door.HangUp();
  const int status = door.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "PORTIX.ERR"));

  const std::string written = ReadFile(dir.Path() / "dorinfo1.def");
  const std::vector<std::string> back = platform::SplitTextLines(written);
  ASSERT_EQ(back.size(), 12u) << written;
  EXPECT_NE(written.find("JOHN\r\nDOE\r\n"), std::string::npos) << "rewritten with CR LF";
  EXPECT_EQ(back[10], " 20");
  EXPECT_TRUE(back[11] == " 45" || back[11] == " 44") << back[11];
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(back[i], lines[i]) << i;
}

// The files of a call that plays the one word CAT, with a score file of one other player.
const std::string kOtherPlayer = "ANN" + std::string(22, ' ') + std::string("\x2C\x01\0\0", 4);

void WriteCallFiles(const std::filesystem::path& dir) {
  WriteFile(dir / "nosc1.cfg", "door.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
  WriteFile(dir / "door.sys", doorkit::testing::TextFile(doorkit::testing::DoorSysLines()));
  WriteFile(dir / "Categor.eis", "Test Words     TEST    ");
  WriteFile(dir / "TEST.dat", "cat            ");
  WriteFile(dir / "hang.usr", kOtherPlayer);
}

// Milliseconds from `since` to now.
long MsSince(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// A configuration file, drop file or word file that is a FIFO, a device or longer than its
// cap: the door neither blocks nor takes it in, but shows the error and logs its number; a
// SIGTERM while the error is shown ends the door within a second; nothing stored changes.
TEST(Hangdoor, FilesThatAreNoFilesOrTooBigEndThroughTheErrorTrap) {
  using Make = platform::testing::Unreadable;
  struct Case {
    const char* name;
    const char* file;
    Make make;
    int number;
  };
  const Case cases[] = {
      {"configuration file is a FIFO", "nosc1.cfg", Make::Fifo, 75},
      {"configuration file is /dev/zero", "nosc1.cfg", Make::DevZero, 75},
      {"configuration file over the cap", "nosc1.cfg", Make::TooBig, 7},
      {"drop file is a FIFO", "door.sys", Make::Fifo, 75},
      {"drop file is /dev/zero", "door.sys", Make::DevZero, 75},
      {"drop file over the cap", "door.sys", Make::TooBig, 7},
      {"word file is a FIFO", "TEST.dat", Make::Fifo, 75},
      {"word file is /dev/zero", "TEST.dat", Make::DevZero, 75},
      {"word file over the cap", "TEST.dat", Make::TooBig, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::ScratchDirectory dir;
    WriteCallFiles(dir.Path());
    const std::filesystem::path path = dir.Path() / c.file;
    const std::string asWritten = ReadFile(path);
    std::filesystem::remove(path);
    // 32,767 records of 15 bytes is the most a word file holds; text files stop at 32 kB.
    const std::string tooBig = asWritten + std::string(600'000, ' ');
    ASSERT_TRUE(platform::testing::PutUnreadable(path, c.make, tooBig));
    // Read only when it is a file: opening the FIFO would hold the test.
    const bool dropFileIsFile = std::filesystem::is_regular_file(dir.Path() / "door.sys");
    const std::string dropFile = dropFileIsFile ? ReadFile(dir.Path() / "door.sys") : "";

    DoorProcess door("nosc1.cfg");
    if (std::string_view(c.file) == "TEST.dat") {
      ASSERT_TRUE(door.At("Ansi Music (Y,N) > ", "n\r"));
      ASSERT_TRUE(door.At("Please select a category? [Q=Quit] > ", "1\r"));
    }
    const auto shownBy = Clock::now() + std::chrono::seconds(20);
    while (door.console.find("Aborting") == std::string::npos && Clock::now() < shownBy) {
      if (!door.StillRunningAfter(20)) break;
    }
    ASSERT_NE(door.console.find("Aborting"), std::string::npos) << "the error trap was shown";
    const auto signalled = Clock::now();
    door.Signal(SIGTERM);
    const int status = door.Wait();
    EXPECT_LT(MsSince(signalled), 1000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string logged = ReadFile(dir.Path() / "PORTIX.ERR");
    EXPECT_EQ(logged.rfind("Portix: ERROR #  " + std::to_string(c.number) + "  in Line", 0), 0u)
        << logged;
    EXPECT_EQ(ReadFile(dir.Path() / "hang.usr"), kOtherPlayer);
    if (dropFileIsFile) {
      EXPECT_EQ(ReadFile(dir.Path() / "door.sys"), dropFile) << "the error trap leaves it";
    }
  }
}

// Another node holds hang.usr's lock while this one saves its caller's score: the wait gives
// way within a second to SIGTERM and to the caller hanging up, through the carrier-loss road,
// so the drop file is written back; the score file is not touched.
TEST(Hangdoor, AWaitForAnotherNodesLockGivesWayToAHangUp) {
  for (const bool hangUp : {false, true}) {
    SCOPED_TRACE(hangUp ? "caller hangs up" : "SIGTERM");
    platform::testing::ScratchDirectory dir;
    WriteCallFiles(dir.Path());
    // LF line ends, as a Linux BBS might write it: the door writes it back with CR LF.
    std::string lfDoorSys;
    for (const std::string& line : doorkit::testing::DoorSysLines()) lfDoorSys += line + "\n";
    WriteFile(dir.Path() / "door.sys", lfDoorSys);
    const int held = ::open((dir.Path() / "hang.usr").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &whole), 0);

    DoorProcess door("nosc1.cfg");
    ASSERT_TRUE(door.At("Ansi Music (Y,N) > ", "n\r"));
    ASSERT_TRUE(door.At("Please select a category? [Q=Quit] > ", "1\r"));
    ASSERT_TRUE(door.At("Guess a Letter? > ", "!\r"));
    ASSERT_TRUE(door.StillRunningAfter(500)) << "the door waits for the lock";
    EXPECT_EQ(door.received.find("Would you like to see the Top Ten"), std::string::npos);
    const auto signalled = Clock::now();
    if (hangUp) {
      door.HangUp();
    } else {
      door.Signal(SIGTERM);
    }
    const int status = door.Wait();
    EXPECT_LT(MsSince(signalled), 1000);
    ::close(held);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string written = ReadFile(dir.Path() / "door.sys");
    EXPECT_EQ(platform::SplitTextLines(written).size(), 52u);
    EXPECT_NE(written.find("JOHN DOE\r\n"), std::string::npos) << "written back";
    EXPECT_EQ(ReadFile(dir.Path() / "hang.usr"), kOtherPlayer);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "PORTIX.ERR"));
  }
}

// A BBS that starts the door with /FD and standard input closed hands over no caller: the
// sysop is told on the console that the FOSSIL driver did not answer, and the call ends as a
// lost carrier, the drop file written back. The console is never taken for the caller.
TEST(Hangdoor, FDWithStandardInputClosedIsAFossilDriverThatDoesNotAnswer) {
  platform::testing::ScratchDirectory dir;
  WriteCallFiles(dir.Path());
  DoorProcess door("nosc1.cfg", true);
  const int status = door.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(door.console.find("Fossil driver not initialized!"), std::string::npos) << door.console;
  EXPECT_EQ(door.console.find("Ansi Music"), std::string::npos) << "no game on the console";
  const std::string written = ReadFile(dir.Path() / "door.sys");
  EXPECT_EQ(platform::SplitTextLines(written).size(), 52u);
  EXPECT_EQ(ReadFile(dir.Path() / "hang.usr"), kOtherPlayer);
}

// A stored score a right letter would take past 2,147,483,647: the error trap with 6
// "Overflow", and hang.usr keeps the score it had.
TEST(Hangdoor, AScoreThatWouldOverflowIsAnErrorAndNotStored) {
  platform::testing::ScratchDirectory dir;
  WriteCallFiles(dir.Path());
  const std::string nearTop =
      "JOHN DOE" + std::string(17, ' ') + std::string("\xFA\xFF\xFF\x7F", 4);  // 2,147,483,642
  WriteFile(dir.Path() / "hang.usr", kOtherPlayer + nearTop);
  DoorProcess door("nosc1.cfg");
  ASSERT_TRUE(door.At("Ansi Music (Y,N) > ", "n\r"));
  ASSERT_TRUE(door.At("Please select a category? [Q=Quit] > ", "1\r"));
  ASSERT_TRUE(door.At("Guess a Letter? > ", "c\r"));
  const int status = door.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string logged = ReadFile(dir.Path() / "PORTIX.ERR");
  EXPECT_EQ(logged.rfind("Portix: ERROR #  6  in Line", 0), 0u) << logged;
  EXPECT_EQ(ReadFile(dir.Path() / "hang.usr"), kOtherPlayer + nearTop);
  EXPECT_EQ(ReadFile(dir.Path() / "NOSC.BUL").find("-2147"), std::string::npos);
}

}  // namespace
