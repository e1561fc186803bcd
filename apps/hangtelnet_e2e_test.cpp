// The real hangdoor started by hangtelnet as a BBS of today starts a native door: a DOOR32.SYS
// with comm type 2 and the caller's socket, here a loopback TCP connection from the test,
// which plays a telnet client (its negotiation at the start, answers to the door's offers)
// and reads its screen through a terminal emulator; once as a code page 437 caller, once as a
// caller on a UTF-8 terminal, who must see the very same screens.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/golden_screen.h"
#include "platform/testing/scratch_directory.h"
#include "platform/video/cp437_utf8.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kIac = '\xFF';

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// hangtelnet on a free loopback port, its standard output read by the test; its node
// directories under `temp` when one is given.
class Node {
 public:
  explicit Node(const std::filesystem::path& game, const char* charset,
                std::vector<std::string> more = {}, const std::filesystem::path& temp = {}) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    std::vector<std::string> args = {"hangtelnet",    "--port", "0",          "--hangdoor",
                                     HANGDOOR_BINARY, "--game", game.string()};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      if (charset) ::setenv("HANGDOOR_CHARSET", charset, 1);
      if (!temp.empty()) ::setenv("TMPDIR", temp.c_str(), 1);
      ::execv(HANGTELNET_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~Node() {
    if (pid_ > 0) {
      ::kill(pid_, SIGCONT);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }
  // Reads hangtelnet's output until it holds `text` (`times` times), or 20 seconds pass.
  bool Said(const std::string& text, std::size_t times = 1) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Count(output, text) < times && Clock::now() < deadline) {
      pollfd ready{out_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[512];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) break;
      output.append(buffer, static_cast<std::size_t>(n));
    }
    return Count(output, text) >= times;
  }
  int Port() {
    if (!Said(")\n")) return -1;
    return std::stoi(output.substr(output.find("127.0.0.1:") + 10));
  }
  std::filesystem::path NodesDir() {
    const std::size_t at = output.find("(nodes in ") + 10;
    return output.substr(at, output.find(')', at) - at);
  }
  void Signal(int number) { ::kill(pid_, number); }
  // Kills it outright, as nothing can be cleaned up after.
  void Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int Stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

  std::string output;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// A telnet client on a terminal: negotiation out of the data, the data on the screen.
class TelnetCaller {
 public:
  TelnetCaller(int port, bool utf8) : utf8_(utf8) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // What a telnet client sends first: it asks the server to echo and to suppress go-ahead,
    // and offers its window size and terminal type.
    Type("\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x1F\xFF\xFB\x18");
  }
  ~TelnetCaller() { HangUp(); }
  void Type(const std::string& keys) { (void)::send(fd_, keys.data(), keys.size(), MSG_NOSIGNAL); }
  void HangUp() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Reads until `text` appears after what earlier calls found, then types `keys`.
  bool At(const std::string& text, const std::string& keys) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (;;) {
      const std::size_t found = data.find(text, consumed_);
      if (found != std::string::npos) {
        consumed_ = found + text.size();
        Type(keys);
        return true;
      }
      if (Clock::now() >= deadline || !ReadSome()) {
        ADD_FAILURE() << "never saw \"" << text << "\" after: " << data.substr(consumed_);
        return false;
      }
    }
  }

  // Reads whatever comes for `ms`.
  void Settle(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until && ReadSome()) {
    }
  }

  std::string data;      // the door's bytes, telnet taken out, as the terminal shows them
  std::string commands;  // the door's telnet commands
  std::string raw;       // the bytes as they came, before the UTF-8 terminal decoded them
  platform::testing::CallerTerminal terminal;

 private:
  bool ReadSome() {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    std::string fresh;
    for (ssize_t i = 0; i < n; ++i) Take(buffer[i], fresh);
    raw += fresh;
    std::string shown;
    if (utf8_) {
      for (const char c : fresh) decoder_.Feed(static_cast<std::uint8_t>(c), shown);
    } else {
      shown = fresh;
    }
    data += shown;
    terminal.Feed(shown);
    if (data.find("\x1B[6n", answered_) != std::string::npos) {
      answered_ = data.size();
      Type("\x1B[1;1R");
    }
    return true;
  }
  void Take(char c, std::string& fresh) {
    if (commandLeft_ > 0) {
      commands += c;
      --commandLeft_;
    } else if (afterIac_) {
      afterIac_ = false;
      if (c == kIac) {
        fresh += c;
      } else {
        commands += kIac;
        commands += c;
        commandLeft_ = static_cast<unsigned char>(c) >= 0xFB ? 1 : 0;
      }
    } else if (c == kIac) {
      afterIac_ = true;
    } else {
      fresh += c;
    }
  }
  int fd_ = -1;
  bool utf8_;
  bool afterIac_ = false;
  int commandLeft_ = 0;
  std::size_t answered_ = 0;
  std::size_t consumed_ = 0;
  platform::Utf8ToCp437 decoder_;
};

std::string ScreenText(const platform::TextScreen& screen) {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += screen.RowText(row) + "\n";
  return text;
}

struct Played {
  std::string lettersScreen;  // the caller's screen at the letter prompt after two guesses
  std::string raw;
  std::string commands;
};

// A call of a few turns, hung up at the letter prompt.
Played PlayAndHangUp(const char* charset) {
  platform::testing::ScratchDirectory game;
  WriteFile(game.Path() / "Categor.eis", "Test Words     TEST    ");
  WriteFile(game.Path() / "TEST.dat", "cat            ");
  Node node(game.Path(), charset);
  const int port = node.Port();
  EXPECT_GT(port, 0) << node.output;
  Played played;
  {
    TelnetCaller caller(port, charset != nullptr);
    EXPECT_TRUE(node.Said("node 1 started"));
    EXPECT_TRUE(std::filesystem::exists(node.NodesDir() / "node1" / "DOOR32.SYS"));
    const std::string letter = "Guess a Letter? > ";
    EXPECT_TRUE(caller.At("Ansi Music (Y,N) > ", "n\r"));
    EXPECT_TRUE(caller.At("Please select a category? [Q=Quit] > ", "1\r"));
    // A cursor key and DEL from the caller's terminal change nothing.
    EXPECT_TRUE(caller.At(letter,
                          "\x1B[Ax\x7F"
                          "c\r"));
    EXPECT_TRUE(caller.At(letter, "z\r"));
    EXPECT_TRUE(caller.At(letter, ""));
    caller.Settle(500);  // the whole panel drawn
    played.lettersScreen = ScreenText(caller.terminal.Screen());
    played.raw = caller.raw;
    played.commands = caller.commands;
    caller.HangUp();
  }
  EXPECT_TRUE(node.Said("node 1 ended")) << node.output;
  EXPECT_FALSE(std::filesystem::exists(node.NodesDir() / "node1")) << "cleaned up";
  EXPECT_FALSE(std::filesystem::exists(game.Path() / "PORTIX.ERR"));
  const int status = node.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(std::filesystem::exists(node.NodesDir()));
  return played;
}

TEST(Hangtelnet, ADoor32TelnetCallPlaysAndTheUtf8CallerSeesTheSameScreens) {
  const Played cp437 = PlayAndHangUp(nullptr);
  EXPECT_EQ(cp437.commands.rfind("\xFF\xFB\x01\xFF\xFB\x03", 0), 0u) << "the door offers first";
  EXPECT_NE(cp437.lettersScreen.find("Guess a Letter? >"), std::string::npos)
      << cp437.lettersScreen;
  // C right, Z wrong; the X erased by DEL and the cursor key never guessed.
  EXPECT_NE(cp437.lettersScreen.find("Current Word is: > C.."), std::string::npos)
      << cp437.lettersScreen;
  EXPECT_NE(cp437.lettersScreen.find("A B . D E"), std::string::npos);
  EXPECT_NE(cp437.lettersScreen.find("W X Y ."), std::string::npos);
  bool box = false;
  for (const char c : cp437.lettersScreen) box |= static_cast<unsigned char>(c) >= 0xB3;
  EXPECT_TRUE(box) << "the game draws its box characters";

  const Played utf8 = PlayAndHangUp("utf-8");
  EXPECT_EQ(utf8.lettersScreen, cp437.lettersScreen);
  // Every byte above 127 belongs to a UTF-8 character: nothing decodes to less than it was.
  std::size_t high = 0;
  for (const char c : utf8.raw) high += static_cast<unsigned char>(c) >= 0x80;
  EXPECT_GT(high, 0u);
  EXPECT_NE(utf8.raw.find("\u2554"), std::string::npos) << "a box corner as UTF-8";
  EXPECT_EQ(utf8.raw.find("\xC9\xCD"), std::string::npos) << "no code page 437 box";
}

void WriteGame(const std::filesystem::path& game) {
  WriteFile(game / "Categor.eis", "Test Words     TEST    ");
  WriteFile(game / "TEST.dat", "cat            ");
}

// Many callers dialling at once, each on a socket of its own that only listens.
class Burst {
 public:
  Burst(int port, int callers) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < callers; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      EXPECT_TRUE(rc == 0 || errno == EINPROGRESS) << std::strerror(errno);
      callers_.push_back({fd, false, false, {}});
    }
  }
  ~Burst() {
    for (const Caller& caller : callers_) ::close(caller.fd);
  }
  // How many connections are made within 20 seconds.
  int Connected() {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    int connected = 0;
    std::vector<bool> done(callers_.size(), false);
    while (connected < static_cast<int>(callers_.size()) && Clock::now() < deadline) {
      std::vector<pollfd> waiting;
      for (std::size_t i = 0; i < callers_.size(); ++i) {
        if (!done[i]) waiting.push_back({callers_[i].fd, POLLOUT, 0});
      }
      if (::poll(waiting.data(), waiting.size(), 100) <= 0) continue;
      for (std::size_t i = 0; i < callers_.size(); ++i) {
        for (const pollfd& ready : waiting) {
          if (ready.fd != callers_[i].fd || ready.revents == 0) continue;
          int error = 0;
          socklen_t length = sizeof error;
          ::getsockopt(ready.fd, SOL_SOCKET, SO_ERROR, &error, &length);
          done[i] = true;
          connected += error == 0;
        }
      }
    }
    return connected;
  }
  void TypeEverywhere(const std::string& keys) {
    for (const Caller& caller : callers_) {
      (void)::send(caller.fd, keys.data(), keys.size(), MSG_NOSIGNAL);
    }
  }
  // Reads, 20 seconds at most, until every caller has been hung up on or holds `answered`
  // at the start of what it got.
  void ReadUntilAnswered(const std::string& answered) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      std::vector<pollfd> waiting;
      for (const Caller& caller : callers_) {
        if (!caller.closed && !caller.answered) waiting.push_back({caller.fd, POLLIN, 0});
      }
      if (waiting.empty()) return;
      if (::poll(waiting.data(), waiting.size(), 100) <= 0) continue;
      for (Caller& caller : callers_) {
        for (const pollfd& ready : waiting) {
          if (ready.fd != caller.fd || ready.revents == 0) continue;
          char buffer[4096];
          const ssize_t n = ::recv(caller.fd, buffer, sizeof buffer, 0);
          if (n <= 0) {
            caller.closed = true;
          } else {
            caller.got.append(buffer, static_cast<std::size_t>(n));
            caller.answered = caller.got.rfind(answered, 0) == 0;
          }
        }
      }
    }
  }
  int Answered() const {
    int count = 0;
    for (const Caller& caller : callers_) count += caller.answered && !caller.closed;
    return count;
  }
  // Hung up on after being told `text`.
  int Refused(const std::string& text) const {
    int count = 0;
    for (const Caller& caller : callers_) {
      count += caller.closed && caller.got.find(text) != std::string::npos;
    }
    return count;
  }
  void HangUpAll() {
    for (Caller& caller : callers_) {
      ::close(caller.fd);
      caller.fd = -1;
    }
  }

 private:
  struct Caller {
    int fd;
    bool answered;
    bool closed;
    std::string got;
  };
  std::vector<Caller> callers_;
};

TEST(Hangtelnet, EveryCallerOfABurstIsAnsweredAndThosePastTheLastNodeAreToldSo) {
  platform::testing::ScratchDirectory game;
  WriteGame(game.Path());
  platform::testing::ScratchDirectory temp;  // for what the node killed at the end leaves
  Node node(game.Path(), nullptr, {"--max-nodes", "3"}, temp.Path());
  const int port = node.Port();
  ASSERT_GT(port, 0) << node.output;
  constexpr int kCallers = 40;
  // The burst comes while hangtelnet takes no calls, so all of it has to wait in the queue.
  node.Signal(SIGSTOP);
  Burst burst(port, kCallers);
  EXPECT_EQ(burst.Connected(), kCallers) << "the queue holds the whole burst";
  burst.TypeEverywhere("\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x1F\xFF\xFB\x18");
  node.Signal(SIGCONT);
  // A door answers with its telnet offers; a caller past the last node is told and hung up on.
  burst.ReadUntilAnswered("\xFF\xFB\x01");
  EXPECT_EQ(burst.Answered(), 3);
  EXPECT_EQ(burst.Refused("All 3 nodes are in use. Please call again later."), kCallers - 3);
  EXPECT_TRUE(node.Said("node 3 started")) << node.output;
  EXPECT_EQ(Count(node.output, "started"), 3u) << node.output;

  // The nodes come free when their callers hang up, and the next caller gets the first one.
  burst.HangUpAll();
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(node.Said("node " + std::to_string(n) + " ended")) << node.output;
  }
  TelnetCaller next(port, false);
  EXPECT_TRUE(next.At("Ansi Music (Y,N) > ", ""));
  EXPECT_TRUE(node.Said("node 1 started", 2)) << node.output;
  EXPECT_EQ(Count(node.output, "refused"), static_cast<std::size_t>(kCallers - 3));
}

TEST(Hangtelnet, TheNodeDirectoriesOfAKilledHangtelnetGoWhenTheNextStartsAndNoOthers) {
  platform::testing::ScratchDirectory game;
  WriteGame(game.Path());
  platform::testing::ScratchDirectory temp;
  std::filesystem::path left;
  {
    Node killed(game.Path(), nullptr, {}, temp.Path());
    TelnetCaller caller(killed.Port(), false);
    EXPECT_TRUE(killed.Said("node 1 started"));
    EXPECT_TRUE(caller.At("Ansi Music (Y,N) > ", ""));
    left = killed.NodesDir();
    killed.Kill();
  }
  ASSERT_TRUE(std::filesystem::exists(left / "node1" / "DOOR32.SYS")) << left;
  std::filesystem::create_directory(temp.Path() / "hangtelnet.notes");
  Node running(game.Path(), nullptr, {}, temp.Path());
  const int runningPort = running.Port();
  ASSERT_GT(runningPort, 0) << running.output;
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_NE(running.output.find("removed " + left.string()), std::string::npos) << running.output;
  EXPECT_TRUE(std::filesystem::exists(temp.Path() / "hangtelnet.notes"));

  Node next(game.Path(), nullptr, {}, temp.Path());
  ASSERT_GT(next.Port(), 0) << next.output;
  EXPECT_TRUE(std::filesystem::exists(running.NodesDir()));
  EXPECT_EQ(next.output.find("removed"), std::string::npos) << next.output;
  // The one still running goes on taking calls in its own directory.
  TelnetCaller caller(runningPort, false);
  EXPECT_TRUE(running.Said("node 1 started"));
  EXPECT_TRUE(caller.At("Ansi Music (Y,N) > ", ""));
  EXPECT_TRUE(std::filesystem::exists(running.NodesDir() / "node1" / "DOOR32.SYS"));
}

}  // namespace
