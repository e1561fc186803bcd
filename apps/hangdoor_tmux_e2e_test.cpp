// The real hangdoor program in a real terminal emulator: tmux, on a server of the test's own,
// plays the caller's terminal or the sysop's console. tmux answers the cursor position request
// itself, draws UTF-8, and lets the test resize the terminal and read what it shows.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "doorkit/door_test_call.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/syslog_socket.h"
#include "platform/video/renderer.h"

namespace {

using Rows = std::vector<std::u32string>;

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool OnPath(const std::string& program) {
  const std::string command = "command -v " + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// UTF-8 to code points, one a terminal cell (the test's texts have no wide characters).
std::u32string Decode(const std::string& bytes) {
  std::u32string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    char32_t ch = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length && i + k < bytes.size(); ++k) {
      ch = (ch << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    }
    out += ch;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::u32string Ascii(std::string_view text) {
  return std::u32string(text.begin(), text.end());
}

// A tmux server on a socket in the test's directory, with one session, "door".
class Tmux {
 public:
  explicit Tmux(const std::filesystem::path& dir) : socket_((dir / "tmux.sock").string()) {}
  ~Tmux() { Run({"kill-server"}); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Starts `command` (run by sh) in a terminal of `cols` x `rows`, in `dir`.
  bool Start(int cols, int rows, const std::filesystem::path& dir, const std::string& command) {
    return Run({"new-session", "-d", "-s", "door", "-x", std::to_string(cols), "-y",
                std::to_string(rows), "-c", dir.string(), command}) == 0 &&
           Run({"set-option", "-t", "door", "remain-on-exit", "on"}) == 0;
  }
  bool Resize(int cols, int rows) {
    return Run({"resize-window", "-t", "door", "-x", std::to_string(cols), "-y",
                std::to_string(rows)}) == 0;
  }
  // Keys as tmux's send-keys names them ("F5", "Enter") or literal text.
  void Keys(const std::string& key) { Run({"send-keys", "-t", "door", key}); }
  void Literal(const std::string& text) { Run({"send-keys", "-t", "door", "-l", text}); }

  // What the terminal shows, one string of code points a row.
  Rows Screen() {
    std::string text;
    Run({"capture-pane", "-p", "-t", "door"}, &text);
    Rows rows;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
      rows.push_back(Decode(text.substr(start, end - start)));
    }
    return rows;
  }
  // Reads the screen until `until` holds or 20 seconds pass; the last screen read.
  Rows WaitFor(const std::function<bool(const Rows&)>& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Rows rows = Screen();
    while (!until(rows) && std::chrono::steady_clock::now() < deadline) {
      ::poll(nullptr, 0, 100);
      rows = Screen();
    }
    return rows;
  }

 private:
  int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(pipeFds[1], 1);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
      std::vector<std::string> all = {"tmux", "-u", "-f", "/dev/null", "-S", socket_};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      argv.reserve(all.size() + 1);
      for (std::string& arg : all) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::execvp("tmux", argv.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
      if (out != nullptr) out->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string socket_;
};

// A node directory with its configuration file and a DOOR.SYS.
void WriteNode(const std::filesystem::path& dir) {
  WriteFile(dir / "nosc1.cfg", "door.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
  WriteFile(dir / "door.sys", doorkit::testing::TextFile(doorkit::testing::DoorSysLines()));
}

bool Contains(const Rows& rows, std::string_view text) {
  for (const std::u32string& row : rows) {
    if (row.find(Ascii(text)) != std::u32string::npos) return true;
  }
  return false;
}

// The columns of a row that are not blank.
std::vector<std::size_t> Inked(const std::u32string& row) {
  std::vector<std::size_t> columns;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] != U' ') columns.push_back(i);
  }
  return columns;
}

// HANGDOOR_CHARSET=auto settles the caller's character set by asking the terminal. A UTF-8
// terminal (tmux) and an 8-bit one (tmux behind luit in the C locale, which reads every byte
// as one ISO 8859-1 character) both show the title's block letters in the same columns, one
// glyph a cell: the UTF-8 caller the block itself, the 8-bit caller the character its
// terminal has for the block's one byte, code page 437's 0xDD.
TEST(HangdoorInTmux, AutoCharsetSuitsAUtf8AndAnEightBitCaller) {
  if (!OnPath("tmux") || !OnPath("luit")) GTEST_SKIP() << "needs tmux and luit";
  struct Case {
    const char* name;
    const char* terminal;  // what runs between tmux and the door
    char32_t block;        // how the terminal shows the block
  };
  const Case cases[] = {
      {"UTF-8 terminal", "", platform::Cp437ToUnicode(0xDD)},
      {"8-bit terminal", "env LC_ALL=C luit -- ", U'\u00DD'},
  };
  std::vector<std::vector<std::size_t>> columnsSeen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::ScratchDirectory dir;
    WriteNode(dir.Path());
    Tmux tmux(dir.Path());
    ASSERT_TRUE(tmux.Start(80, 25, dir.Path(),
                           std::string(c.terminal) +
                               "env HANGDOOR_CHARSET=auto HANGDOOR_CONSOLE=none " HANGDOOR_BINARY
                               " nosc1.cfg /FD"));
    const Rows rows = tmux.WaitFor([](const Rows& r) { return Contains(r, "Ansi Music (Y,N) >"); });
    ASSERT_TRUE(Contains(rows, "Ansi Music (Y,N) >")) << rows.size();
    ASSERT_GE(rows.size(), 6u);
    const std::u32string& letters = rows[5];  // row 6: the first row of NOOSE
    const std::vector<std::size_t> columns = Inked(letters);
    ASSERT_FALSE(columns.empty()) << "block letters shown";
    for (std::size_t col : columns) EXPECT_EQ(letters[col], c.block) << "column " << col;
    columnsSeen.push_back(columns);
  }
  ASSERT_EQ(columnsSeen.size(), 2u);
  EXPECT_EQ(columnsSeen[0], columnsSeen[1]);
}

// F5 on the door's own terminal: the shell starts on a cleared screen, not on what the
// terminal showed before the door started; after it the call's screen comes back.
TEST(HangdoorInTmux, TheShellStartsOnAClearedScreen) {
  if (!OnPath("tmux")) GTEST_SKIP() << "needs tmux";
  platform::testing::ScratchDirectory dir;
  Tmux tmux(dir.Path());
  ASSERT_TRUE(tmux.Start(80, 25, dir.Path(),
                         "printf 'OUTPUT FROM BEFORE\\n'; env -u HANGDOOR_CONSOLE COMSPEC=/bin/sh "
                         "PS1='shell> ' " HANGDOOR_BINARY " LOCAL"));
  Rows rows = tmux.WaitFor([](const Rows& r) { return Contains(r, "Welcome to"); });
  ASSERT_TRUE(Contains(rows, "Welcome to"));
  tmux.Keys("F5");
  rows = tmux.WaitFor([](const Rows& r) { return Contains(r, "shell>"); });
  ASSERT_TRUE(Contains(rows, "shell>"));
  EXPECT_FALSE(Contains(rows, "OUTPUT FROM BEFORE"));
  EXPECT_FALSE(Contains(rows, "Welcome to"));
  tmux.Literal("exit");
  tmux.Keys("Enter");
  rows = tmux.WaitFor([](const Rows& r) { return Contains(r, "I'm back"); });
  ASSERT_TRUE(Contains(rows, "I'm back"));
  tmux.Keys("Enter");
  rows = tmux.WaitFor([](const Rows& r) { return Contains(r, "Welcome to"); });
  EXPECT_TRUE(Contains(rows, "Welcome to")) << "the call's screen back";
}

// The sysop's console at 80 x 24, as most terminals open: the status rows on its last two rows
// with the call's window above them; resized taller, the screen is drawn anew at its full 25
// rows; narrower than 80 columns, one line says so, and so does the log.
TEST(HangdoorInTmux, TheConsoleFitsTheStatusRowsAndFollowsAResize) {
  if (!OnPath("tmux")) GTEST_SKIP() << "needs tmux";
  platform::testing::ScratchDirectory dir;
  platform::testing::SyslogSocket syslog((dir.Path() / "log").string());
  Tmux tmux(dir.Path());
  ASSERT_TRUE(tmux.Start(80, 24, dir.Path(),
                         "env -u HANGDOOR_CONSOLE HANGDOOR_SYSLOG_SOCKET=" + syslog.Path() +
                             " " HANGDOOR_BINARY " LOCAL"));
  // The status rows: the node and the caller on the upper, the help key on the lower.
  const auto statusAt = [](const Rows& r, std::size_t upper) {
    return r.size() > upper + 1 && r[upper].find(Ascii("1 (LOCAL) SysOp")) == 0 &&
           r[upper + 1].find(Ascii("HOME=Help")) == 59;
  };
  Rows rows =
      tmux.WaitFor([&](const Rows& r) { return statusAt(r, 22) && Contains(r, "Welcome"); });
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_TRUE(statusAt(rows, 22));
  EXPECT_TRUE(Contains(rows, "Welcome to Noosecraft"));
  EXPECT_TRUE(Contains(rows, "Ansi Music (Y,N) >"));

  ASSERT_TRUE(tmux.Resize(80, 30));
  rows = tmux.WaitFor([&](const Rows& r) { return r.size() == 30 && statusAt(r, 23); });
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_TRUE(statusAt(rows, 23));
  for (std::size_t row = 25; row < 30; ++row) EXPECT_TRUE(Inked(rows[row]).empty()) << row;

  ASSERT_TRUE(tmux.Resize(60, 24));
  rows = tmux.WaitFor([](const Rows& r) { return Contains(r, "Console too narrow"); });
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], Ascii("Console too narrow: 60 columns, the door's screen needs 80."));
  for (std::size_t row = 1; row < rows.size(); ++row) EXPECT_TRUE(Inked(rows[row]).empty()) << row;
  bool logged = false;
  for (const std::string& message : syslog.Messages(2000)) {
    logged = logged || message.find("console 60 columns wide, 80 needed") != std::string::npos;
  }
  EXPECT_TRUE(logged);

  ASSERT_TRUE(tmux.Resize(80, 24));
  rows = tmux.WaitFor([&](const Rows& r) { return statusAt(r, 22) && Contains(r, "Welcome"); });
  EXPECT_TRUE(statusAt(rows, 22));
  EXPECT_TRUE(Contains(rows, "Ansi Music (Y,N) >"));
}

}  // namespace
