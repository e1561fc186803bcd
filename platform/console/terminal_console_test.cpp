// The terminal console over a real pseudo-terminal: the mode and screen it takes and gives
// back (also at exit() and on abort), keys typed on the terminal, the size of an update,
// NO_COLOR, and when the console is headless.
#include "platform/console/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/fakes.h"

namespace platform {
namespace {

using testing::ManualClock;
using testing::MapEnvironment;

std::string Ext(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

// A pseudo-terminal: the console opens the slave by name; the test types and reads the
// screen on the master, and keeps its own slave descriptor to look at the mode.
class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    path_ = ::ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool Ok() const { return slave_ >= 0; }
  const std::string& Path() const { return path_; }
  int Slave() const { return slave_; }

  termios Mode() const {
    termios mode{};
    ::tcgetattr(slave_, &mode);
    return mode;
  }
  void Type(std::string_view bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything the terminal received so far: a marker is sent behind it on the same line and
  // the master read up to the marker.
  std::string Received() const {
    static constexpr std::string_view kMarker = "<end-of-output>";
    EXPECT_EQ(::write(slave_, kMarker.data(), kMarker.size()),
              static_cast<ssize_t>(kMarker.size()));
    std::string got;
    while (got.size() < kMarker.size() ||
           got.compare(got.size() - kMarker.size(), kMarker.size(), kMarker) != 0) {
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 5000) <= 0) {
        ADD_FAILURE() << "terminal output stopped";
        return got;
      }
      char bytes[4096];
      ssize_t n = ::read(master_, bytes, sizeof bytes);
      if (n <= 0) return got;
      got.append(bytes, static_cast<std::size_t>(n));
    }
    return got.substr(0, got.size() - kMarker.size());
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// The parameters of every SGR sequence in `bytes`.
std::vector<int> SgrParameters(const std::string& bytes) {
  std::vector<int> params;
  for (std::size_t at = bytes.find("\x1B["); at != std::string::npos;
       at = bytes.find("\x1B[", at + 1)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::string list = bytes.substr(at + 2, end - at - 2);
    std::size_t start = 0;
    while (start <= list.size()) {
      std::size_t semi = list.find(';', start);
      if (semi == std::string::npos) semi = list.size();
      params.push_back(semi > start ? std::stoi(list.substr(start, semi - start)) : 0);
      start = semi + 1;
    }
  }
  return params;
}

bool IsColour(int p) {
  return (p >= 30 && p <= 38) || (p >= 40 && p <= 48) || (p >= 90 && p <= 97) ||
         (p >= 100 && p <= 107);
}

class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.Ok());
    env.Set("HANGDOOR_CONSOLE", pty.Path());
    original = pty.Mode();
  }
  std::unique_ptr<Console> Open(int callerFd = -1) {
    return OpenLocalConsole(env, clock, callerFd);
  }
  // The next key once the terminal has delivered all of it.
  std::string WaitKey(Console& console) {
    for (int reads = 0; reads < 16; ++reads) {
      pollfd ready{console.PollFd(), POLLIN, 0};
      if (::poll(&ready, 1, 5000) <= 0) break;
      std::string key = console.ReadKey();
      if (!key.empty()) return key;
    }
    return {};
  }

  Pty pty;
  MapEnvironment env;
  ManualClock clock;
  termios original{};
};

TEST_F(TerminalConsoleTest, TakesRawModeAndTheAlternateScreenAndGivesThemBack) {
  auto console = Open();
  ASSERT_FALSE(console->Headless());
  termios raw = pty.Mode();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  std::string opened = pty.Received();
  EXPECT_EQ(opened.rfind("\x1B[?1049h", 0), 0u) << "alternate screen first";
  EXPECT_TRUE(Contains(opened, "\x1B[2J"));

  console.reset();
  EXPECT_TRUE(SameMode(pty.Mode(), original));
  std::string closed = pty.Received();
  EXPECT_TRUE(Contains(closed, "\x1B[?1049l"));
  EXPECT_TRUE(Contains(closed, "\x1B[?25h"));
}

TEST_F(TerminalConsoleTest, SuspendHandsTheTerminalBackAndResumeRepaints) {
  auto console = Open();
  console->Screen().Put(3, 5, 'Q', 0x07);
  console->Present();
  pty.Received();

  console->Suspend();
  EXPECT_TRUE(SameMode(pty.Mode(), original));
  EXPECT_EQ(console->PollFd(), -1);
  EXPECT_TRUE(Contains(pty.Received(), "\x1B[?1049l"));

  console->Resume();
  EXPECT_EQ(pty.Mode().c_lflag & (ICANON | ECHO), 0u);
  std::string repaint = pty.Received();
  EXPECT_EQ(repaint.rfind("\x1B[?1049h", 0), 0u);
  std::size_t cleared = repaint.find("\x1B[2J");
  ASSERT_NE(cleared, std::string::npos);
  EXPECT_NE(repaint.find('Q', cleared), std::string::npos) << "the screen drawn again";
}

struct TypedKey {
  std::string typed;
  std::string key;
};

TEST_F(TerminalConsoleTest, KeysTypedArriveAsPcKeys) {
  const TypedKey cases[] = {
      {"q", "q"},
      {"\r", "\r"},
      {"\x7F", "\b"},
      {"\x1B[A", Ext(0x48)},
      {"\x1BOP", Ext(0x3B)},
      {"\x1B[6~", Ext(0x51)},
      {"\x1B[[E", Ext(0x3F)},
      {"\x1Bx", Ext(0x2D)},
      {"\x03", "\x03"},
  };
  auto console = Open();
  ASSERT_GE(console->PollFd(), 0);
  for (const TypedKey& c : cases) {
    pty.Type(c.typed);
    EXPECT_EQ(WaitKey(*console), c.key) << ::testing::PrintToString(c.typed);
    EXPECT_EQ(console->ReadKey(), "");
  }
}

TEST_F(TerminalConsoleTest, LoneEscIsDecidedByTheClock) {
  auto console = Open();
  pty.Type("\x1B");
  pollfd ready{console->PollFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 5000), 1);
  EXPECT_EQ(console->ReadKey(), "");
  EXPECT_EQ(console->PendingKeyTimeoutMs(), 50);
  clock.AdvanceMs(49);
  EXPECT_EQ(console->ReadKey(), "");
  EXPECT_EQ(console->PendingKeyTimeoutMs(), 1);
  clock.AdvanceMs(1);
  EXPECT_EQ(console->ReadKey(), "\x1B");
  EXPECT_EQ(console->PendingKeyTimeoutMs(), -1);
}

TEST_F(TerminalConsoleTest, PresentSendsOnlyTheChangedCell) {
  auto console = Open();
  EXPECT_GT(pty.Received().size(), 2000u) << "the first frame draws every cell";
  console->Screen().Put(10, 40, 'X', 0x1E);
  console->Present();
  std::string update = pty.Received();
  EXPECT_LT(update.size(), 40u) << update;
  EXPECT_TRUE(Contains(update, "\x1B[10;40H"));
  EXPECT_TRUE(Contains(update, "X"));
  console->Present();
  EXPECT_EQ(pty.Received(), "");
}

TEST_F(TerminalConsoleTest, NoColorDrawsWithoutColours) {
  for (bool noColor : {false, true}) {
    if (noColor) env.Set("NO_COLOR", "1");
    auto console = Open();
    EXPECT_EQ(console->Monochrome(), noColor);
    console->Screen().Put(1, 1, 'A', 0x1E);
    console->Screen().Put(1, 2, 'B', 0xC2);
    console->Present();
    std::vector<int> params = SgrParameters(pty.Received());
    EXPECT_FALSE(params.empty());
    EXPECT_EQ(std::any_of(params.begin(), params.end(), IsColour), !noColor) << noColor;
    console.reset();
    pty.Received();
  }
}

TEST(MonochromeTerminal, NoColorOrATerminalWithoutColours) {
  const struct {
    const char* noColor;  // nullptr: unset
    const char* term;
    bool monochrome;
  } kCases[] = {
      {nullptr, "xterm-256color", false},
      {nullptr, "linux", false},
      {nullptr, "screen", false},
      {"", "xterm", false},
      {"1", "xterm", true},
      {nullptr, nullptr, true},
      {nullptr, "", true},
      {nullptr, "dumb", true},
      {nullptr, "vt100", true},
      {nullptr, "vt220", true},
      {nullptr, "linux-m", true},
      {nullptr, "xterm-mono", true},
      {nullptr, "vte", false},
  };
  for (const auto& c : kCases) {
    MapEnvironment env;
    if (c.noColor) env.Set("NO_COLOR", c.noColor);
    if (c.term) env.Set("TERM", c.term);
    EXPECT_EQ(MonochromeTerminal(env), c.monochrome)
        << (c.noColor ? c.noColor : "-") << " " << (c.term ? c.term : "-");
  }
}

TEST_F(TerminalConsoleTest, HeadlessWithoutATerminalOrOnTheCallersTerminal) {
  Pty other;
  ASSERT_TRUE(other.Ok());
  struct Case {
    const char* console;
    int callerFd;
    bool headless;
  };
  const Case cases[] = {
      {"none", -1, true},
      {"NONE", -1, true},
      {"/dev/null", -1, true},
      {"/nonexistent/tty", -1, true},
      {nullptr, pty.Slave(), true},     // the caller's own line
      {nullptr, other.Slave(), false},  // a caller on another terminal
      {nullptr, -1, false},
  };
  for (const Case& c : cases) {
    env.Set("HANGDOOR_CONSOLE", c.console ? c.console : pty.Path());
    auto console = Open(c.callerFd);
    SCOPED_TRACE(std::string(c.console ? c.console : "pty") + " caller " +
                 std::to_string(c.callerFd));
    EXPECT_EQ(console->Headless(), c.headless);
    if (c.headless) {
      console->Screen().Put(1, 1, 'Z', 0x07);
      console->Present();
      EXPECT_EQ(console->PollFd(), -1);
      EXPECT_EQ(console->ReadKey(), "");
      EXPECT_EQ(console->Screen().At(1, 1).ch, 'Z');
      EXPECT_TRUE(SameMode(pty.Mode(), original));
      EXPECT_EQ(pty.Received(), "") << "nothing drawn on the terminal";
    }
    console.reset();
    pty.Received();
  }
}

TEST_F(TerminalConsoleTest, TheControllingTerminalAsTheCallersLineIsHeadless) {
  // A door started by hand with /FD: /dev/tty and the caller's line are one terminal.
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const int line = ::open(pty.Path().c_str(), O_RDWR);  // becomes the controlling terminal
    if (line < 0 || ::tcgetsid(line) != ::getsid(0)) ::_exit(2);
    env.Unset("HANGDOOR_CONSOLE");
    const bool sameHeadless = OpenLocalConsole(env, clock, line)->Headless();
    const bool otherHeadless = OpenLocalConsole(env, clock, -1)->Headless();
    ::_exit(sameHeadless && !otherHeadless ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Standard input and output both may carry the caller: a console on either one is headless.
TEST_F(TerminalConsoleTest, HeadlessOnAnyOfTheCallersDescriptors) {
  Pty other;
  ASSERT_TRUE(other.Ok());
  EXPECT_TRUE(OpenLocalConsole(env, clock, {other.Slave(), pty.Slave()})->Headless());
  EXPECT_TRUE(OpenLocalConsole(env, clock, {pty.Slave(), -1})->Headless());
  EXPECT_FALSE(OpenLocalConsole(env, clock, {-1, other.Slave()})->Headless());
  pty.Received();
}

// The caller's line opened on the console's own terminal (a COM port that is that device): the
// console lets the terminal go as it stands, with the line's mode, and draws and reads nothing
// from then on, not even after a shell's Resume or at its end.
TEST_F(TerminalConsoleTest, LeavesTheTerminalTheCallersLineWasOpenedOn) {
  Pty other;
  ASSERT_TRUE(other.Ok());
  auto console = Open();
  ASSERT_FALSE(console->Headless());
  EXPECT_FALSE(console->LeaveCallersTerminal(other.Slave()));
  EXPECT_FALSE(console->LeaveCallersTerminal(-1));
  EXPECT_FALSE(console->Headless());
  pty.Received();

  termios line = pty.Mode();  // the port sets the line up its own way
  line.c_iflag |= IXON | IXOFF;
  ASSERT_EQ(::tcsetattr(pty.Slave(), TCSANOW, &line), 0);
  EXPECT_TRUE(console->LeaveCallersTerminal(pty.Slave()));
  EXPECT_TRUE(console->Headless());
  EXPECT_EQ(console->PollFd(), -1);
  pty.Type("\x1B[15~");
  EXPECT_EQ(console->ReadKey(), "");
  console->Screen().Put(24, 1, 'S', 0x70);
  console->Present();
  console->Suspend();
  console->Resume();
  console.reset();
  EXPECT_EQ(pty.Received(), "") << "nothing drawn or given back on the caller's line";
  EXPECT_TRUE(SameMode(pty.Mode(), line)) << "the line's mode is left as the port set it";
}

// Keeps an abandoned console reachable, so a leak checker does not count it.
Console* abandoned = nullptr;

TEST_F(TerminalConsoleTest, ExitAbortAndKeyboardSignalsGiveTheTerminalBack) {
  // 0 is a normal exit; the signals are an abort and what a sysop's kill -INT or -QUIT sends.
  for (int end : {0, SIGABRT, SIGINT, SIGQUIT}) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      abandoned = Open().release();
      if (abandoned->Headless()) ::_exit(99);
      if (end == 0) std::exit(3);
      rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      if (end == SIGABRT) std::abort();
      ::kill(::getpid(), end);
      ::_exit(4);  // the signal was caught and swallowed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (end == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == end) << end << ": " << status;
    }
    EXPECT_TRUE(SameMode(pty.Mode(), original)) << end;
    std::string seen = pty.Received();
    EXPECT_TRUE(Contains(seen, "\x1B[?1049h")) << end;
    EXPECT_TRUE(Contains(seen.substr(seen.find("\x1B[?1049h")), "\x1B[?1049l")) << end;
  }
}

}  // namespace
}  // namespace platform
