// What one node costs: the real hangdoor run as a BBS runs a native door (`hangdoor nosc1.cfg
// /FD` in a node directory, the caller's connection on standard input and output, here one end
// of a socketpair), measured beside bare_door, a C program that does no more than write a byte,
// echo keys and exit on one, over the same kind of connection in the same run.
//
// Figures: start-up (exec to the first byte the caller receives), echo latency (a typed key to
// the first byte of its echo), idle CPU and wake-ups at a prompt (utime+stime from
// /proc/PID/stat, run time from /proc/PID/task/*/schedstat, voluntary context switches from
// /proc/PID/task/*/status), memory of the idle node (/proc/PID/smaps_rollup) and key to exit
// at the last prompt (the key sent to the process gone). Run by hand; see bench/README.md.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/sample_door_sys.h"

namespace {

namespace fs = std::filesystem;

using Nanos = std::int64_t;

Nanos Now() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return Nanos{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

double Ms(Nanos ns) {
  return static_cast<double>(ns) / 1e6;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "door_bench: %s\n", what.c_str());
  std::exit(1);
}

struct Options {
  std::string door = HANGDOOR_BINARY;
  std::string bare = BARE_DOOR_BINARY;
  std::string data = SAMPLE_DATA_DIR;
  double idleSeconds = 10;
  int startups = 20;
  int echoes = 200;
  int exits = 3;
  bool ptyConsole = false;
  std::string smapsFile;
  std::string telnet = HANGTELNET_BINARY;
  int rounds = 5;
  int cycles = 20;
  int games = 64;
  double crowdSeconds = 3;
  bool node = true;  // the start-up, echo, idle and memory figures
  bool play = true;  // the scripted game
};

void Usage() {
  std::printf(
      "usage: door_bench [--idle SECONDS] [--startups N] [--echoes N] [--exits N]\n"
      "                  [--console none|pty] [--smaps FILE] [--door PATH] [--bare PATH]\n"
      "                  [--data DIR]\n"
      "  --idle      time spent idle at the category prompt (default 10; keep it under 50,\n"
      "              where the door's idle refresh of the port begins)\n"
      "  --startups  start-ups timed, each stopped after its first byte (default 20)\n"
      "  --echoes    keys typed for the echo latency (default 200)\n"
      "  --exits     whole calls timed from the last prompt's key to the exit (default 3)\n"
      "  --console   the sysop's console: none (headless) or a pseudo-terminal (default none)\n"
      "  --smaps     write the idle door's /proc/PID/smaps to FILE, and to FILE.beside\n"
      "              with a second node idle beside it\n"
      "  --door, --bare, --data  the programs measured and the category files used\n"
      "  --rounds    scripted games of each program on each line, taken in turns (default 5)\n"
      "  --cycles    help, help, board screens played in each scripted game (default 20)\n"
      "  --games     games played at once for the screens-a-second figure (default 64)\n"
      "  --crowd     seconds those games are counted for (default 3)\n"
      "  --only      node or play: the node's figures or the scripted game's alone\n"
      "  --telnet    the hangtelnet the telnet game goes through\n");
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      Usage();
      std::exit(0);
    }
    if (i + 1 >= argc) Fail("missing value after " + flag);
    const std::string value = argv[++i];
    if (flag == "--idle") {
      options.idleSeconds = std::stod(value);
    } else if (flag == "--startups") {
      options.startups = std::max(1, std::stoi(value));
    } else if (flag == "--echoes") {
      options.echoes = std::max(2, std::stoi(value));
    } else if (flag == "--exits") {
      options.exits = std::max(1, std::stoi(value));
    } else if (flag == "--console") {
      if (value != "none" && value != "pty") Fail("--console takes none or pty");
      options.ptyConsole = value == "pty";
    } else if (flag == "--smaps") {
      options.smapsFile = value;
    } else if (flag == "--door") {
      options.door = value;
    } else if (flag == "--bare") {
      options.bare = value;
    } else if (flag == "--data") {
      options.data = value;
    } else if (flag == "--rounds") {
      options.rounds = std::max(1, std::stoi(value));
    } else if (flag == "--cycles") {
      options.cycles = std::max(1, std::stoi(value));
    } else if (flag == "--games") {
      options.games = std::max(1, std::stoi(value));
    } else if (flag == "--crowd") {
      options.crowdSeconds = std::stod(value);
    } else if (flag == "--telnet") {
      options.telnet = value;
    } else if (flag == "--only") {
      if (value != "node" && value != "play") Fail("--only takes node or play");
      options.node = value == "node";
      options.play = value == "play";
    } else {
      Usage();
      Fail("unknown option " + flag);
    }
  }
  return options;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A node directory: the configuration file, a DOOR.SYS for a caller with an hour left and the
// sample category files. Removed with everything the door wrote into it.
class NodeDirectory {
 public:
  explicit NodeDirectory(const Options& options) {
    std::string pattern = (fs::temp_directory_path() / "door-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp: " + std::string(strerror(errno)));
    path_ = pattern;
    WriteWhole(path_ / "nosc1.cfg", "door.sys\r\nThe Bench BBS\r\nSam\r\nSysop\r\n");
    std::string doorSys;
    for (std::string_view line : platform::testing::kSampleDoorSys) {
      doorSys.append(line).append("\r\n");
    }
    WriteWhole(path_ / "DOOR.SYS", doorSys);
    for (const fs::directory_entry& entry : fs::directory_iterator(options.data)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
  }
  ~NodeDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  NodeDirectory(const NodeDirectory&) = delete;
  NodeDirectory& operator=(const NodeDirectory&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// One program under measurement with the bench playing its caller (and, with a pseudo-terminal
// console, draining the sysop's screen so the door never waits on it).
class Node {
 public:
  Node(const Options& options, bool door) : door_(door) {
    if (door) directory_.emplace(options);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) Fail("socketpair");
    caller_ = pair[1];
    std::string consoleName = "none";
    if (door && options.ptyConsole) {
      console_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (console_ < 0 || ::grantpt(console_) != 0 || ::unlockpt(console_) != 0) Fail("pty");
      consoleName = ::ptsname(console_);
    }
    // The child sends the time it calls execve() down this pipe, which execve() then closes.
    int stamp[2];
    if (::pipe2(stamp, O_CLOEXEC) != 0) Fail("pipe2");
    const std::string program = door ? options.door : options.bare;
    const std::string workDir = door ? directory_->Path().string() : std::string(".");
    pid_ = ::fork();
    if (pid_ < 0) Fail("fork");
    if (pid_ == 0) {
      ::dup2(pair[0], 0);
      ::dup2(pair[0], 1);
      ::setsid();
      ::setenv("HANGDOOR_CONSOLE", consoleName.c_str(), 1);
      if (::chdir(workDir.c_str()) != 0) ::_exit(126);
      const Nanos execAt = Now();
      (void)!::write(stamp[1], &execAt, sizeof execAt);
      if (door) {
        ::execl(program.c_str(), "hangdoor", "nosc1.cfg", "/FD", nullptr);
      } else {
        ::execl(program.c_str(), "bare_door", nullptr);
      }
      ::_exit(127);
    }
    ::close(pair[0]);
    ::close(stamp[1]);
    if (::read(stamp[0], &execAt_, sizeof execAt_) != sizeof execAt_) Fail("no exec time");
    char extra = 0;
    if (::read(stamp[0], &extra, 1) != 0) Fail("exec failed");
    ::close(stamp[0]);
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidFd_ < 0) Fail("pidfd_open: " + std::string(strerror(errno)));
  }
  ~Node() {
    if (!exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(pidFd_);
    ::close(caller_);
    if (console_ >= 0) ::close(console_);
  }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  pid_t Pid() const { return pid_; }
  Nanos ExecAt() const { return execAt_; }
  Nanos FirstByteAt() const { return firstByteAt_; }
  Nanos ExitedAt() const { return exitedAt_; }
  const std::string& Received() const { return received_; }

  void Type(const std::string& keys) {
    if (::send(caller_, keys.data(), keys.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(keys.size())) {
      Fail("send to the node failed");
    }
  }

  // Serves the connection (answering the door's ANSI probe) and the console until `until`
  // holds, the program exits or `timeout` passes; whether `until` came to hold.
  bool Serve(const std::function<bool()>& until, Nanos timeout) {
    const Nanos deadline = Now() + timeout;
    for (;;) {
      if (until()) return true;
      const Nanos left = deadline - Now();
      if (left <= 0 || exited_) return false;
      pollfd fds[3] = {{caller_, POLLIN, 0}, {pidFd_, POLLIN, 0}, {console_, POLLIN, 0}};
      const int ready = ::poll(fds, console_ >= 0 ? 3 : 2, static_cast<int>(left / 1'000'000) + 1);
      const Nanos at = Now();
      if (ready <= 0) continue;
      if (fds[2].revents & POLLIN) {
        char buffer[4096];
        (void)!::read(console_, buffer, sizeof buffer);
      }
      if (fds[0].revents & (POLLIN | POLLHUP)) {
        char buffer[4096];
        const ssize_t n = ::read(caller_, buffer, sizeof buffer);
        if (n > 0) {
          if (firstByteAt_ == 0) firstByteAt_ = at;
          lastByteAt_ = at;
          received_.append(buffer, static_cast<std::size_t>(n));
          if (door_ && received_.find("\x1B[6n", probeAnsweredUpTo_) != std::string::npos) {
            probeAnsweredUpTo_ = received_.size();
            Type("\x1B[1;1R");
          }
        }
      }
      if (fds[1].revents & POLLIN) {
        exitedAt_ = at;
        ::waitpid(pid_, &status_, 0);
        exited_ = true;
      }
    }
  }

  // Serves the node for `seconds` whatever it does.
  void ServeFor(double seconds) {
    Serve([] { return false; }, static_cast<Nanos>(seconds * 1e9));
  }

  // Waits for `text` after everything an earlier Await found.
  void Await(const std::string& text) {
    std::size_t found = std::string::npos;
    const bool seen = Serve(
        [&] {
          found = received_.find(text, consumed_);
          return found != std::string::npos;
        },
        Nanos{20'000'000'000});
    if (!seen) Fail("never saw \"" + text + "\"");
    consumed_ = found + text.size();
  }

  // Types `key` and waits for the first byte of the answer, then for the answer to be
  // complete (a millisecond without more); the time to the first byte.
  Nanos Echo(const std::string& key) {
    const std::size_t before = received_.size();
    const Nanos sent = Now();
    Type(key);
    if (!Serve([&] { return received_.size() > before; }, Nanos{5'000'000'000})) {
      Fail("no echo");
    }
    const Nanos first = lastByteAt_ - sent;
    std::size_t size = received_.size();
    for (;;) {
      Serve([] { return false; }, Nanos{1'000'000});
      if (received_.size() == size) break;
      size = received_.size();
    }
    consumed_ = received_.size();
    return first;
  }

  // Waits for the program to end; false when it does not within 20 seconds.
  bool AwaitExit() {
    return Serve([&] { return exited_; }, Nanos{20'000'000'000});
  }

 private:
  bool door_;
  std::optional<NodeDirectory> directory_;
  pid_t pid_ = -1;
  int pidFd_ = -1;
  int caller_ = -1;
  int console_ = -1;
  int status_ = 0;
  bool exited_ = false;
  Nanos execAt_ = 0;
  Nanos firstByteAt_ = 0;
  Nanos lastByteAt_ = 0;
  Nanos exitedAt_ = 0;
  std::string received_;
  std::size_t probeAnsweredUpTo_ = 0;
  std::size_t consumed_ = 0;
};

// ---- /proc readings ----

struct CpuReading {
  Nanos at = 0;
  long ticks = 0;      // utime + stime of the whole process
  Nanos runTime = 0;   // time on a CPU, summed over the threads
  long voluntary = 0;  // voluntary context switches, summed over the threads
  long involuntary = 0;
};

long StatusField(const std::string& status, const std::string& name) {
  const std::size_t at = status.find(name + ":");
  return at == std::string::npos ? 0
                                 : std::strtol(status.c_str() + at + name.size() + 1, nullptr, 10);
}

CpuReading ReadCpu(pid_t pid) {
  CpuReading reading;
  reading.at = Now();
  const fs::path proc = "/proc/" + std::to_string(pid);
  // Fields 14 and 15 of stat, counted after the command name's closing parenthesis.
  const std::string stat = ReadWhole(proc / "stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) reading.ticks += std::stol(field);
  }
  for (const fs::directory_entry& task : fs::directory_iterator(proc / "task")) {
    const std::string status = ReadWhole(task.path() / "status");
    reading.voluntary += StatusField(status, "voluntary_ctxt_switches");
    reading.involuntary += StatusField(status, "nonvoluntary_ctxt_switches");
    reading.runTime += std::strtoll(ReadWhole(task.path() / "schedstat").c_str(), nullptr, 10);
  }
  return reading;
}

struct IdleFigures {
  double cpuPercentTicks = 0;  // from utime+stime
  double cpuPercent = 0;       // from the run time in nanoseconds
  double wakeUpsPerSecond = 0;
  double involuntaryPerSecond = 0;
};

IdleFigures IdleBetween(const CpuReading& a, const CpuReading& b) {
  const double seconds = static_cast<double>(b.at - a.at) / 1e9;
  IdleFigures idle;
  idle.cpuPercentTicks = 100.0 * static_cast<double>(b.ticks - a.ticks) /
                         static_cast<double>(::sysconf(_SC_CLK_TCK)) / seconds;
  idle.cpuPercent = 100.0 * static_cast<double>(b.runTime - a.runTime) / 1e9 / seconds;
  idle.wakeUpsPerSecond = static_cast<double>(b.voluntary - a.voluntary) / seconds;
  idle.involuntaryPerSecond = static_cast<double>(b.involuntary - a.involuntary) / seconds;
  return idle;
}

struct Memory {
  long rss = 0;  // kB
  long pss = 0;
  long privateKb = 0;
  long anonymous = 0;
};

Memory ReadMemory(pid_t pid) {
  const std::string rollup = ReadWhole("/proc/" + std::to_string(pid) + "/smaps_rollup");
  Memory memory;
  memory.rss = StatusField(rollup, "Rss");
  memory.pss = StatusField(rollup, "Pss");
  memory.privateKb = StatusField(rollup, "Private_Clean") + StatusField(rollup, "Private_Dirty");
  memory.anonymous = StatusField(rollup, "Anonymous");
  return memory;
}

// ---- the measurements ----

struct Figures {
  std::vector<Nanos> startups;
  std::vector<Nanos> echoes;
  std::vector<Nanos> exits;
  IdleFigures idle;
  Memory memory;
  Memory besideSecond;  // the same node with a second one idle at the same prompt
};

Nanos Percentile(std::vector<Nanos> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t index = std::min(
      values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
  return values[index];
}

// Waits until the node sits at its idle prompt: the door at the category list, having been
// told no to the music; the bare program right after its byte.
void ReachPrompt(Node& node, bool door) {
  if (!door) {
    node.Serve([&] { return !node.Received().empty(); }, Nanos{5'000'000'000});
    return;
  }
  node.Await("Ansi Music (Y,N) > ");
  node.Type("n\r");
  node.Await("Please select a category? [Q=Quit] > ");
}

// From the idle prompt to the last prompt: the door quits the list and is asked about the top
// ten; the bare program is already there.
void ReachLastPrompt(Node& node, bool door) {
  if (!door) return;
  node.Type("Q\r");
  node.Await("Would you like to see the Top Ten List? [Y/n] > ");
}

Nanos KeyToExit(Node& node) {
  const Nanos sent = Now();
  node.Type("n");
  if (!node.AwaitExit()) Fail("the node did not exit after its last key");
  return node.ExitedAt() - sent;
}

Figures Measure(const Options& options, bool door, bool writeSmaps) {
  Figures figures;
  for (int i = 0; i < options.startups; ++i) {
    Node node(options, door);
    if (!node.Serve([&] { return node.FirstByteAt() != 0; }, Nanos{5'000'000'000})) {
      Fail("no first byte");
    }
    figures.startups.push_back(node.FirstByteAt() - node.ExecAt());
  }
  for (int i = 0; i < options.exits; ++i) {
    Node node(options, door);
    ReachPrompt(node, door);
    if (i == 0) {
      node.ServeFor(0.5);  // let the prompt settle
      const CpuReading before = ReadCpu(node.Pid());
      node.ServeFor(options.idleSeconds);
      figures.idle = IdleBetween(before, ReadCpu(node.Pid()));
      figures.memory = ReadMemory(node.Pid());
      if (writeSmaps) {
        WriteWhole(options.smapsFile, ReadWhole("/proc/" + std::to_string(node.Pid()) + "/smaps"));
      }
      {
        // A BBS runs a node per line: with a second one idle, the program's own pages are
        // shared and what stays private is what each further node costs.
        Node second(options, door);
        ReachPrompt(second, door);
        second.ServeFor(0.3);
        figures.besideSecond = ReadMemory(node.Pid());
        if (writeSmaps) {
          WriteWhole(options.smapsFile + ".beside",
                     ReadWhole("/proc/" + std::to_string(node.Pid()) + "/smaps"));
        }
      }
      for (int k = 0; k < options.echoes; ++k) {
        figures.echoes.push_back(node.Echo(k % 2 == 0 ? "x" : "\b"));
      }
    }
    ReachLastPrompt(node, door);
    figures.exits.push_back(KeyToExit(node));
  }
  return figures;
}

void Row(const char* label, double bare, double door, const char* unit, const char* format) {
  char bareText[32];
  char doorText[32];
  char diffText[32];
  std::snprintf(bareText, sizeof bareText, format, bare);
  std::snprintf(doorText, sizeof doorText, format, door);
  std::snprintf(diffText, sizeof diffText, format, door - bare);
  std::printf("%-34s %12s %12s %12s  %s\n", label, bareText, doorText,
              (door - bare >= 0 ? "+" + std::string(diffText) : std::string(diffText)).c_str(),
              unit);
}

void Report(const Options& options, const Figures& bare, const Figures& door) {
  std::printf("door_bench: %s, console %s, idle %.1f s, %d start-ups, %d echoes, %d exits\n",
              options.door.c_str(), options.ptyConsole ? "pty" : "none", options.idleSeconds,
              options.startups, options.echoes, options.exits);
  std::printf("%-34s %12s %12s %12s\n", "", "bare C", "hangdoor", "difference");
  const auto ms = [](const std::vector<Nanos>& v, double f) { return Ms(Percentile(v, f)); };
  Row("start-up, exec to 1st byte, p50", ms(bare.startups, 0.5), ms(door.startups, 0.5), "ms",
      "%.3f");
  Row("start-up, exec to 1st byte, min", ms(bare.startups, 0), ms(door.startups, 0), "ms", "%.3f");
  Row("echo latency p50", ms(bare.echoes, 0.5), ms(door.echoes, 0.5), "ms", "%.3f");
  Row("echo latency p99", ms(bare.echoes, 0.99), ms(door.echoes, 0.99), "ms", "%.3f");
  Row("key to exit, p50", ms(bare.exits, 0.5), ms(door.exits, 0.5), "ms", "%.3f");
  Row("key to exit, min", ms(bare.exits, 0), ms(door.exits, 0), "ms", "%.3f");
  Row("idle CPU (run time)", bare.idle.cpuPercent, door.idle.cpuPercent, "% of a core", "%.4f");
  Row("idle CPU (utime+stime)", bare.idle.cpuPercentTicks, door.idle.cpuPercentTicks, "% of a core",
      "%.4f");
  Row("idle wake-ups (voluntary switches)", bare.idle.wakeUpsPerSecond, door.idle.wakeUpsPerSecond,
      "per second", "%.2f");
  Row("idle involuntary switches", bare.idle.involuntaryPerSecond, door.idle.involuntaryPerSecond,
      "per second", "%.2f");
  const auto kb = [](long v) { return static_cast<double>(v); };
  Row("RSS, idle node", kb(bare.memory.rss), kb(door.memory.rss), "kB", "%.0f");
  Row("PSS, idle node", kb(bare.memory.pss), kb(door.memory.pss), "kB", "%.0f");
  Row("private (clean + dirty), idle node", kb(bare.memory.privateKb), kb(door.memory.privateKb),
      "kB", "%.0f");
  Row("anonymous, idle node", kb(bare.memory.anonymous), kb(door.memory.anonymous), "kB", "%.0f");
  Row("PSS, beside a 2nd idle node", kb(bare.besideSecond.pss), kb(door.besideSecond.pss), "kB",
      "%.0f");
  Row("private, beside a 2nd idle node", kb(bare.besideSecond.privateKb),
      kb(door.besideSecond.privateKb), "kB", "%.0f");
}

// ---- a scripted game: hangdoor, and bare_door replaying the screens hangdoor sent ----

// One step of the caller's script: the keys typed, and the text that ends the screen they
// bring (empty: the program exits).
struct Step {
  std::string keys;
  std::string marker;
  enum Kind { kFirst, kMenu, kHelp, kTurn, kTopTen, kExit } kind;
};

// A call: the first screen, the category list, a category; then `cycles` times the two help
// pages and the board again; then quitting, and the top ten or no top ten.
std::vector<Step> GameScript(int cycles, bool topTen) {
  std::vector<Step> script = {{"", "Ansi Music (Y,N) > ", Step::kFirst},
                              {"n\r", "Please select a category? [Q=Quit] > ", Step::kMenu},
                              {"1\r", "Guess a Letter? > ", Step::kMenu}};
  for (int i = 0; i < cycles; ++i) {
    script.push_back({"@\r", "to Continue ", Step::kHelp});
    script.push_back({"\r", "to Continue ", Step::kHelp});
    script.push_back({"\r", "Guess a Letter? > ", Step::kTurn});
  }
  script.push_back({"!\r", "Top Ten List? [Y/n] > ", Step::kMenu});
  if (topTen) {
    script.push_back({"y", "to Continue ", Step::kTopTen});
    script.push_back({"\r", "", Step::kExit});
  } else {
    script.push_back({"n", "", Step::kExit});
  }
  return script;
}
constexpr std::size_t kFirstCycleStep = 3;
// The step of GameScript(cycles, true) that quits and brings the question about the list.
std::size_t TopTenQuestionStep(int cycles) {
  return GameScript(cycles, true).size() - 3;
}

struct Started {
  pid_t pid = -1;
  Nanos execAt = 0;
};

// Starts a program with `connection` as its standard input and output, in `dir`, headless.
Started Start(const std::vector<std::string>& args, int connection, const std::string& dir) {
  int stamp[2];
  if (::pipe2(stamp, O_CLOEXEC) != 0) Fail("pipe2");
  Started started;
  started.pid = ::fork();
  if (started.pid < 0) Fail("fork");
  if (started.pid == 0) {
    ::dup2(connection, 0);
    ::dup2(connection, 1);
    ::setsid();
    ::setenv("HANGDOOR_CONSOLE", "none", 1);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const Nanos execAt = Now();
    (void)!::write(stamp[1], &execAt, sizeof execAt);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(stamp[1]);
  if (::read(stamp[0], &started.execAt, sizeof started.execAt) != sizeof started.execAt) {
    Fail("no exec time");
  }
  ::close(stamp[0]);
  return started;
}

// The bench's end of one call: the caller's connection, and the program when the bench
// started it itself (a telnet call's door belongs to hangtelnet).
class Caller {
 public:
  Caller(int fd, Started program, bool answerProbe)
      : fd_(fd), program_(program), answerProbe_(answerProbe) {
    if (program_.pid > 0) {
      pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, program_.pid, 0));
      if (pidFd_ < 0) Fail("pidfd_open");
    }
  }
  ~Caller() {
    if (program_.pid > 0 && !exited_) {
      ::kill(program_.pid, SIGKILL);
      ::waitpid(program_.pid, nullptr, 0);
    }
    if (pidFd_ >= 0) ::close(pidFd_);
    ::close(fd_);
  }
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  int Fd() const { return fd_; }
  pid_t Pid() const { return program_.pid; }
  Nanos ExecAt() const { return program_.execAt; }
  bool Ended() const { return exited_ || (program_.pid <= 0 && closed_); }

  void Type(const std::string& keys) {
    if (!keys.empty() &&
        ::send(fd_, keys.data(), keys.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(keys.size())) {
      Fail("send to the node failed");
    }
  }

  // Reads what has come, waiting up to `ms`; the time of the read.
  Nanos Pump(int ms) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {pidFd_, POLLIN, 0}};
    ::poll(fds, pidFd_ >= 0 ? 2 : 1, ms);
    const Nanos at = Now();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) TakeBytes();
    if (pidFd_ >= 0 && (fds[1].revents & POLLIN) && !exited_) {
      ::waitpid(program_.pid, nullptr, 0);
      exited_ = true;
    }
    return at;
  }

  // Takes what the connection holds now.
  void TakeBytes() {
    char buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) closed_ = true;
    if (n <= 0) return;
    received_.append(buffer, static_cast<std::size_t>(n));
    if (answerProbe_ && received_.find("\x1B[6n", probeUpTo_) != std::string::npos) {
      probeUpTo_ = received_.size();
      Type("\x1B[1;1R");
    }
    // Only the last bytes can begin a probe that the next read completes.
    probeUpTo_ =
        std::max(probeUpTo_, received_.size() - std::min<std::size_t>(received_.size(), 3));
  }

  // The step's marker after what the last one found, moving past it.
  bool Seen(const Step& step) {
    if (step.marker.empty()) return Ended();
    const std::size_t found = received_.find(step.marker, consumed_);
    if (found == std::string::npos) return false;
    consumed_ = found + step.marker.size();
    return true;
  }

  // Types the step's keys and waits for its screen; the time from the keys to the read that
  // completed it.
  Nanos Play(const Step& step) {
    const Nanos sent = Now();
    Type(step.keys);
    const Nanos deadline = sent + Nanos{20'000'000'000};
    for (Nanos at = sent;;) {
      if (Seen(step)) return at - sent;
      if (Ended() || Now() > deadline) Fail("never saw \"" + step.marker + "\"");
      at = Pump(100);
    }
  }

  // Serves until nothing has come for `quietMs`; the bytes since the last Screen.
  std::string Screen(int quietMs) {
    for (std::size_t size = received_.size();;) {
      Pump(quietMs);
      if (received_.size() == size) break;
      size = received_.size();
    }
    std::string screen = received_.substr(screenStart_);
    screenStart_ = received_.size();
    consumed_ = received_.size();
    return screen;
  }
  std::size_t ReceivedSize() const { return received_.size(); }

 private:
  int fd_;
  int pidFd_ = -1;
  Started program_;
  bool answerProbe_;
  bool exited_ = false;
  bool closed_ = false;
  std::string received_;
  std::size_t consumed_ = 0;
  std::size_t probeUpTo_ = 0;
  std::size_t screenStart_ = 0;
};

std::pair<int, int> SocketPair() {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) Fail("socketpair");
  return {pair[0], pair[1]};
}

// A replay file for bare_door: every step's keys and the screen hangdoor answered them with.
void WriteReplay(const fs::path& path, const std::vector<Step>& script,
                 const std::vector<std::string>& screens) {
  std::string bytes;
  const auto put = [&](const std::string& piece) {
    const auto length = static_cast<std::uint32_t>(piece.size());
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes += piece;
  };
  for (std::size_t i = 0; i < script.size(); ++i) {
    put(script[i].keys);
    put(i < screens.size() ? screens[i] : std::string());
  }
  WriteWhole(path, bytes);
}

// The programs of the scripted game and what they need.
class Players {
 public:
  explicit Players(const Options& options) : options_(options), game_(options) {
    std::string pattern = (fs::temp_directory_path() / "door-bench-replay-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
    scratch_ = pattern;
    Record();
    StartTelnet();
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      Fail("listen");
    }
    barePort_ = ntohs(address.sin_port);
    fs::create_directory(BareFiles());
  }
  ~Players() {
    if (telnetPid_ > 0) {
      ::kill(telnetPid_, SIGTERM);
      ::waitpid(telnetPid_, nullptr, 0);
    }
    if (listener_ >= 0) ::close(listener_);
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  const std::vector<std::string>& Screens() const { return screens_; }

  // A call over a socketpair; `topTen` picks the replay that ends with the top ten. With
  // `filesFirst` the replay writes three files before it asks about the list, as hangdoor
  // writes its top-ten files there, in a directory of its own.
  std::unique_ptr<Caller> Local(bool door, bool topTen, bool crowd = false,
                                bool filesFirst = false) {
    auto [theirs, ours] = SocketPair();
    Started started;
    if (door) {
      nodes_.push_back(std::make_unique<NodeDirectory>(options_));
      started = Start({options_.door, "nosc1.cfg", "/FD"}, theirs, nodes_.back()->Path().string());
    } else {
      std::vector<std::string> args = {options_.bare, Replay(crowd ? 2 : topTen ? 1 : 0)};
      if (crowd) args.push_back(std::to_string(kFirstCycleStep));
      if (filesFirst) {
        args.push_back("-1");
        args.push_back(std::to_string(TopTenQuestionStep(options_.cycles)));
      }
      started = Start(args, theirs, filesFirst ? BareFiles() : ".");
    }
    ::close(theirs);
    return std::make_unique<Caller>(ours, started, door);
  }

  // A call over loopback TCP: through hangtelnet for the door, to bare_door on the accepted
  // socket for the replay.
  std::unique_ptr<Caller> Telnet(bool door) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(door ? telnetPort_ : barePort_));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      Fail("connect: " + std::string(strerror(errno)));
    }
    Started started;
    if (!door) {
      const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (accepted < 0) Fail("accept");
      started = Start({options_.bare, Replay(0)}, accepted, ".");
      ::close(accepted);
    }
    return std::make_unique<Caller>(fd, started, door);
  }

  void ForgetNodes() { nodes_.clear(); }

 private:
  std::string Replay(int which) const {
    return (scratch_ / ("replay" + std::to_string(which))).string();
  }
  std::string BareFiles() const { return (scratch_ / "files").string(); }

  // One call of hangdoor, every screen kept whole, for bare_door to replay.
  void Record() {
    const std::vector<Step> script = GameScript(options_.cycles, true);
    std::unique_ptr<Caller> call = Local(true, true);
    for (const Step& step : script) {
      call->Play(step);
      screens_.push_back(call->Screen(step.kind == Step::kTopTen ? 200 : 50));
    }
    nodes_.clear();
    WriteReplay(scratch_ / "replay1", script, screens_);
    const std::vector<Step> noTopTen = GameScript(options_.cycles, false);
    std::vector<std::string> noTopTenScreens(screens_.begin(),
                                             screens_.begin() + (noTopTen.size() - 1));
    noTopTenScreens.emplace_back();
    WriteReplay(scratch_ / "replay0", noTopTen, noTopTenScreens);
    const std::vector<Step> crowd = GameScript(1, false);
    WriteReplay(scratch_ / "replay2", std::vector<Step>(crowd.begin(), crowd.begin() + 6),
                std::vector<std::string>(screens_.begin(), screens_.begin() + 6));
  }

  void StartTelnet() {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) Fail("pipe2");
    telnetPid_ = ::fork();
    if (telnetPid_ == 0) {
      ::dup2(out[1], 1);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::setenv("HANGDOOR_CONSOLE", "none", 1);
      ::execl(options_.telnet.c_str(), "hangtelnet", "--port", "0", "--hangdoor",
              options_.door.c_str(), "--game", game_.Path().c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const std::size_t colon = line.find("127.0.0.1:");
    if (colon == std::string::npos) Fail("hangtelnet did not say its port: " + line);
    telnetPort_ = std::atoi(line.c_str() + colon + 10);
  }

  const Options& options_;
  NodeDirectory game_;
  fs::path scratch_;
  std::vector<std::string> screens_;
  std::vector<std::unique_ptr<NodeDirectory>> nodes_;
  pid_t telnetPid_ = -1;
  int telnetPort_ = 0;
  int listener_ = -1;
  int barePort_ = 0;
};

struct PlayFigures {
  std::vector<Nanos> firstScreen;
  std::vector<Nanos> turns;  // the board again, at the letter prompt
  std::vector<Nanos> helps;
  std::vector<Nanos> telnetTurns;
  std::vector<Nanos> telnetHelps;
  std::vector<Nanos> telnetExits;
  std::vector<double> cpuPerScreenMs;
  double helpBytes = 0;
  Nanos helpTime = 0;
  double topTenBytes = 0;
  Nanos topTenTime = 0;
  double crowdScreensPerSecond = 0;
};

// Plays one call through its script; what it measured goes into `figures`.
void PlayCall(Caller& call, const std::vector<Step>& script,
              const std::vector<std::string>& screens, bool telnet, PlayFigures& figures) {
  CpuReading before;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const Step& step = script[i];
    if (i == kFirstCycleStep && call.Pid() > 0) before = ReadCpu(call.Pid());
    const Nanos took = call.Play(step);
    if (step.kind == Step::kFirst && !telnet) figures.firstScreen.push_back(Now() - call.ExecAt());
    if (step.kind == Step::kTurn) (telnet ? figures.telnetTurns : figures.turns).push_back(took);
    if (step.kind == Step::kHelp) {
      (telnet ? figures.telnetHelps : figures.helps).push_back(took);
      if (!telnet) {
        figures.helpBytes += static_cast<double>(screens[i].size());
        figures.helpTime += took;
      }
    }
    if (step.kind == Step::kTopTen) {
      figures.topTenBytes += static_cast<double>(screens[i].size());
      figures.topTenTime += took;
    }
    if (step.kind == Step::kExit && telnet) figures.telnetExits.push_back(took);
    if (i + 1 < script.size() && script[i + 1].kind == Step::kMenu && i >= kFirstCycleStep &&
        call.Pid() > 0) {
      const CpuReading after = ReadCpu(call.Pid());
      const int screensPlayed = static_cast<int>(i + 1 - kFirstCycleStep);
      figures.cpuPerScreenMs.push_back(Ms(after.runTime - before.runTime) / screensPlayed);
    }
  }
  if (!call.Ended()) call.Play({"", "", Step::kExit});
}

// `games` calls at once, each at the letter prompt, going round help, help, board for
// `seconds`: the screens all of them got a second.
double Crowd(Players& players, bool door, int games, double seconds) {
  std::vector<std::unique_ptr<Caller>> calls;
  calls.reserve(static_cast<std::size_t>(std::max(games, 0)));
  for (int i = 0; i < games; ++i) calls.push_back(players.Local(door, false, true));
  const std::vector<Step> script = GameScript(1, false);
  std::vector<std::size_t> at(calls.size(), 0);
  std::vector<pollfd> fds(calls.size());
  long counted = 0;
  Nanos countFrom = 0;
  Nanos countUntil = 0;
  for (;;) {
    const bool allPlaying =
        std::all_of(at.begin(), at.end(), [](std::size_t s) { return s >= kFirstCycleStep; });
    if (allPlaying && countFrom == 0) {
      countFrom = Now();
      countUntil = countFrom + static_cast<Nanos>(seconds * 1e9);
    }
    if (countFrom != 0 && Now() >= countUntil) break;
    for (std::size_t i = 0; i < calls.size(); ++i) fds[i] = {calls[i]->Fd(), POLLIN, 0};
    if (::poll(fds.data(), fds.size(), 20'000) <= 0) Fail("the games stopped");
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      calls[i]->TakeBytes();
      if (calls[i]->Ended()) Fail("a game ended");
      while (calls[i]->Seen(script[at[i]])) {
        if (countFrom != 0 && at[i] >= kFirstCycleStep) ++counted;
        at[i] = at[i] + 1 == kFirstCycleStep + 3 ? kFirstCycleStep : at[i] + 1;
        calls[i]->Type(script[at[i]].keys);
      }
    }
  }
  const double rate = static_cast<double>(counted) / (static_cast<double>(Now() - countFrom) / 1e9);
  calls.clear();
  players.ForgetNodes();
  return rate;
}

void PlayRow(const char* label, double bare, double door, const char* unit, const char* format) {
  char bareText[32];
  char doorText[32];
  std::snprintf(bareText, sizeof bareText, format, bare);
  std::snprintf(doorText, sizeof doorText, format, door);
  std::printf("%-40s %12s %12s %9.2f  %s\n", label, bareText, doorText,
              bare > 0 ? door / bare : 0.0, unit);
}

void MeasurePlay(const Options& options) {
  Players players(options);
  PlayFigures figures[2];  // bare, door
  PlayFigures bareWritingFiles;
  const std::vector<Step> scripts[2] = {GameScript(options.cycles, false),
                                        GameScript(options.cycles, true)};
  for (int round = 0; round < options.rounds; ++round) {
    // Taken in turns, the first program changing every round, so both see the same machine.
    for (int k = 0; k < 2; ++k) {
      const bool door = (k + round) % 2 == 1;
      PlayFigures& f = figures[door ? 1 : 0];
      PlayCall(*players.Local(door, true), scripts[1], players.Screens(), false, f);
      PlayCall(*players.Telnet(door), scripts[0], players.Screens(), true, f);
      if (!door) {
        PlayCall(*players.Local(false, true, false, true), scripts[1], players.Screens(), false,
                 bareWritingFiles);
      }
      players.ForgetNodes();
    }
  }
  for (int k = 0; k < 2; ++k) {
    const bool door = (k + options.rounds) % 2 == 1;
    figures[door ? 1 : 0].crowdScreensPerSecond =
        Crowd(players, door, options.games, options.crowdSeconds);
  }
  const PlayFigures& bare = figures[0];
  const PlayFigures& door = figures[1];
  std::printf("\nscripted game: %d rounds of %d cycles (help, help, board), %d games at once\n",
              options.rounds, options.cycles, options.games);
  std::printf("%-40s %12s %12s %9s\n", "", "bare replay", "hangdoor", "ratio");
  const auto p50 = [](const std::vector<Nanos>& v) { return Ms(Percentile(v, 0.5)); };
  PlayRow("first screen, exec to its prompt, p50", p50(bare.firstScreen), p50(door.firstScreen),
          "ms", "%.3f");
  PlayRow("game turn (board again) p50", p50(bare.turns), p50(door.turns), "ms", "%.3f");
  PlayRow("help screen p50", p50(bare.helps), p50(door.helps), "ms", "%.3f");
  PlayRow("telnet game turn p50", p50(bare.telnetTurns), p50(door.telnetTurns), "ms", "%.3f");
  PlayRow("telnet help screen p50", p50(bare.telnetHelps), p50(door.telnetHelps), "ms", "%.3f");
  PlayRow("telnet key to exit p50", p50(bare.telnetExits), p50(door.telnetExits), "ms", "%.3f");
  std::vector<double> bareCpu = bare.cpuPerScreenMs;
  std::vector<double> doorCpu = door.cpuPerScreenMs;
  std::sort(bareCpu.begin(), bareCpu.end());
  std::sort(doorCpu.begin(), doorCpu.end());
  PlayRow("CPU per screen, median of calls", bareCpu[bareCpu.size() / 2],
          doorCpu[doorCpu.size() / 2], "ms", "%.4f");
  const auto mbps = [](double bytes, Nanos ns) {
    return ns > 0 ? bytes / 1e6 / (static_cast<double>(ns) / 1e9) : 0.0;
  };
  PlayRow("help screens to one caller", mbps(bare.helpBytes, bare.helpTime),
          mbps(door.helpBytes, door.helpTime), "MB/s", "%.2f");
  PlayRow("top ten to one caller", mbps(bare.topTenBytes, bare.topTenTime),
          mbps(door.topTenBytes, door.topTenTime), "MB/s", "%.2f");
  // The top ten is the screen after the door's one burst of file work, the rewrite of its
  // top-ten files, which leaves the next screen slower in any program: here beside a replay
  // that writes three files there too.
  PlayRow("  beside a replay writing 3 files first",
          mbps(bareWritingFiles.topTenBytes, bareWritingFiles.topTenTime),
          mbps(door.topTenBytes, door.topTenTime), "MB/s", "%.2f");
  PlayRow("games at once, screens a second", bare.crowdScreensPerSecond, door.crowdScreensPerSecond,
          "per second", "%.0f");
}
}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  ::signal(SIGPIPE, SIG_IGN);
  if (options.node) {
    const Figures bare = Measure(options, false, false);
    const Figures door = Measure(options, true, !options.smapsFile.empty());
    Report(options, bare, door);
  }
  if (options.play) MeasurePlay(options);
}
