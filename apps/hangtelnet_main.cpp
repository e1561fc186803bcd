// hangtelnet: a telnet node on one machine, for trying a remote call without a BBS. It listens
// on a loopback port and, for each connection, does what a BBS of today does for a native
// door: it writes a DOOR32.SYS (comm type 2, the connection's socket descriptor) and a node
// configuration file in a node directory of its own, starts hangdoor on them with the socket
// inherited, and removes the node directory when the door has ended. `telnet localhost PORT`
// then plays as a caller would.
//
//   hangtelnet [--port N] [--hangdoor PATH] [--game DIR] [--max-nodes N]
//   hangtelnet --help | --version
//
// --port 0 takes a free port. The port it listens on is printed on standard output. The game's
// files (Categor.eis, the word files, hang.usr, the top ten) are in --game, the current
// directory by default. At most --max-nodes doors (32 by default) run at once; a caller past
// them is told that every node is in use, and the connection is closed. SIGINT or SIGTERM ends
// it, and every door still running with it.
//
// The node directories are under the temporary directory, in hangtelnet.PID, which the running
// hangtelnet holds an flock(2) on. A hangtelnet that was killed outright leaves its directory
// behind unlocked; the next one to start removes it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/system/unique_fd.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void OnStop(int) {
  stopRequested = 1;
}

struct Options {
  int port = 2323;
  std::string hangdoor;
  std::filesystem::path game = ".";
  int maxNodes = 32;
};

constexpr char kUsage[] =
    "usage: hangtelnet [--port N] [--hangdoor PATH] [--game DIR] [--max-nodes N]\n"
    "       hangtelnet --help | --version\n"
    "\n"
    "A telnet node on this machine, for trying a call without a BBS: listens on\n"
    "127.0.0.1, and for each connection writes a DOOR32.SYS and a node configuration\n"
    "file in a node directory of its own and starts hangdoor on the connection.\n"
    "  --port N         the port to listen on (default 2323; 0 takes a free one)\n"
    "  --hangdoor PATH  the door to start (default: hangdoor beside this program, else\n"
    "                   the one on the PATH)\n"
    "  --game DIR       the door's directory, holding Categor.eis and the word files\n"
    "                   (default: the current directory)\n"
    "  --max-nodes N    calls at once, 1 to 999 (default 32); a caller past them is told\n"
    "                   all nodes are in use and hung up on\n"
    "Start it with HANGDOOR_CHARSET=utf-8 for callers on a UTF-8 terminal (telnet in\n"
    "xterm and most terminal windows), or auto to let the door ask each terminal.\n"
    "Ctrl-C ends it and every call still running. See hangtelnet(1).\n";

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--port N] [--hangdoor PATH] [--game DIR] [--max-nodes N]\n",
               program);
  return 2;
}

// --help and --version, answered on standard output before anything is opened.
bool AnswersInformationRequest(int argc, char** argv) {
  if (argc != 2) return false;
  const std::string arg = argv[1];
  if (arg == "--help" || arg == "-h") {
    std::fputs(kUsage, stdout);
    return true;
  }
  if (arg == "--version" || arg == "-V") {
    std::fputs("hangtelnet (Noosecraft) " NOOSE_VERSION "\n", stdout);
    return true;
  }
  return false;
}

// "hangtelnet.PID", and with `temporary` also "hangtelnet.PID.XXXXXX" (a directory being made).
bool IsNodeBaseName(std::string_view name, bool temporary, pid_t& pid) {
  constexpr std::string_view kPrefix = "hangtelnet.";
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  name.remove_prefix(kPrefix.size());
  const std::size_t digits = name.find_first_not_of("0123456789");
  const std::string_view number = name.substr(0, digits);
  if (number.empty() || number.size() > 9) return false;
  pid = static_cast<pid_t>(std::stol(std::string(number)));
  if (digits == std::string_view::npos) return true;
  return temporary && name.size() == digits + 7 && name[digits] == '.';
}

// Takes the lock a running hangtelnet holds on its node directory; none when it is held (or
// the directory is not one to take).
platform::UniqueFd LockNodeBase(const std::filesystem::path& dir) {
  platform::UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Valid() && ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) fd.Reset();
  return fd;
}

// Whether the process `pid` lives and is a hangtelnet (one that holds no lock, say).
bool IsRunningHangtelnet(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  return std::getline(comm, name) && name == "hangtelnet";
}

// Removes the node directories of hangtelnets that are no longer running: this user's, whose
// lock nobody holds and whose process is gone. One still being made (named with a suffix,
// locked just after) is left alone while the process that makes it lives.
void RemoveStaleNodeBases(const std::filesystem::path& temp) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(temp, error)) {
    const std::string name = entry.path().filename().string();
    pid_t pid = 0;
    if (!IsNodeBaseName(name, true, pid)) continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
      continue;
    }
    const bool finished = IsNodeBaseName(name, false, pid);
    if (finished ? IsRunningHangtelnet(pid) : (::kill(pid, 0) == 0 || errno != ESRCH)) continue;
    platform::UniqueFd lock = LockNodeBase(entry.path());
    if (!lock.Valid()) continue;
    std::filesystem::remove_all(entry.path(), error);
    lock.Reset();
    std::printf("hangtelnet: removed %s, left by a hangtelnet that is no longer running\n",
                entry.path().c_str());
  }
}

// This hangtelnet's node directory, made under another name and locked before it takes its
// own, so that no other hangtelnet ever finds it unlocked. The lock's descriptor in `lock`.
bool MakeNodeBase(const std::filesystem::path& base, platform::UniqueFd& lock) {
  std::string pattern = base.string() + ".XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  lock = LockNodeBase(pattern);
  std::error_code error;
  if (!lock.Valid() || ::rename(pattern.c_str(), base.c_str()) != 0) {
    std::filesystem::remove_all(pattern, error);
    lock.Reset();
    return false;
  }
  return true;
}

// Tells a caller past the last node that there is no room, and hangs up. What the caller sent
// is read first, so that the connection closes without a reset that could overtake the text.
void Refuse(platform::UniqueFd caller, int maxNodes) {
  const std::string text =
      "\r\nAll " + std::to_string(maxNodes) + " nodes are in use. Please call again later.\r\n";
  (void)::send(caller.Get(), text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(caller.Get(), SHUT_WR);
  char buffer[512];
  for (int i = 0; i < 16 && ::recv(caller.Get(), buffer, sizeof buffer, MSG_DONTWAIT) > 0; ++i) {
  }
}

// hangdoor beside this program, else the one on the PATH.
std::string DefaultHangdoor(const char* argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path beside =
      (error ? std::filesystem::path(argv0) : self).parent_path() / "hangdoor";
  if (::access(beside.c_str(), X_OK) == 0) return beside.string();
  return "hangdoor";
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// The node's directory with its DOOR32.SYS and noscN.cfg.
bool PrepareNode(const std::filesystem::path& dir, int node, int socketFd) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return false;
  const std::string n = std::to_string(node);
  const std::string door32 = "2\r\n" + std::to_string(socketFd) + "\r\n38400\r\nhangtelnet\r\n" +
                             n + "\r\nGuest " + n + "\r\nGuest" + n + "\r\n10\r\n60\r\n1\r\n" + n +
                             "\r\n";
  return WriteFile(dir / "DOOR32.SYS", door32) &&
         WriteFile(dir / ("nosc" + n + ".cfg"),
                   (dir / "DOOR32.SYS").string() + "\r\nhangtelnet\r\nLocal\r\nSysop\r\n");
}

pid_t StartDoor(const Options& options, const std::filesystem::path& dir, int node, int socketFd) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The door: its caller is the socket only; standard input is nothing, the console none.
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) ::dup2(null, 0);
  ::fcntl(socketFd, F_SETFD, 0);  // inherited by hangdoor
  ::setenv("HANGDOOR_CONSOLE", "none", 1);
  if (::chdir(options.game.c_str()) != 0) ::_exit(127);
  const std::string config = (dir / ("nosc" + std::to_string(node) + ".cfg")).string();
  ::execlp(options.hangdoor.c_str(), "hangdoor", config.c_str(), static_cast<char*>(nullptr));
  std::perror("hangtelnet: hangdoor");
  ::_exit(127);
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswersInformationRequest(argc, argv)) return 0;
  Options options;
  options.hangdoor = DefaultHangdoor(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage(argv[0]);
    if (arg == "--port") {
      options.port = std::atoi(argv[++i]);
    } else if (arg == "--hangdoor") {
      options.hangdoor = argv[++i];
    } else if (arg == "--game") {
      options.game = argv[++i];
    } else if (arg == "--max-nodes") {
      options.maxNodes = std::atoi(argv[++i]);
      if (options.maxNodes < 1 || options.maxNodes > 999) return Usage(argv[0]);
    } else {
      return Usage(argv[0]);
    }
  }
  std::error_code error;
  options.game = std::filesystem::absolute(options.game, error);

  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGINT, &stop, nullptr);
  ::sigaction(SIGTERM, &stop, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  platform::UniqueFd listening(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const int listener = listening.Get();
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(options.port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
  // The longest queue of connections the system allows (Linux cuts the backlog to
  // net.core.somaxconn), so that a burst of callers waits to be answered instead of being
  // dropped.
  if (listener < 0 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, INT_MAX) != 0) {
    std::perror("hangtelnet: listen");
    return 1;
  }
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) {
    std::fprintf(stderr, "hangtelnet: no temporary directory: %s\n", error.message().c_str());
    return 1;
  }
  RemoveStaleNodeBases(temp);
  const std::filesystem::path base = temp / ("hangtelnet." + std::to_string(::getpid()));
  platform::UniqueFd baseLock;  // held until the node directory is gone
  if (!MakeNodeBase(base, baseLock)) {
    std::fprintf(stderr, "hangtelnet: cannot make %s: %s\n", base.c_str(), std::strerror(errno));
    return 1;
  }
  std::printf("hangtelnet: listening on 127.0.0.1:%d (nodes in %s)\n", ntohs(address.sin_port),
              base.c_str());
  std::fflush(stdout);

  std::map<pid_t, int> nodes;  // running doors and their node numbers
  std::set<int> used;
  const auto reap = [&](int flags) {
    int status = 0;
    for (pid_t pid; (pid = ::waitpid(-1, &status, flags)) > 0;) {
      const auto it = nodes.find(pid);
      if (it == nodes.end()) continue;
      std::filesystem::remove_all(base / ("node" + std::to_string(it->second)), error);
      std::printf("hangtelnet: node %d ended\n", it->second);
      std::fflush(stdout);
      used.erase(it->second);
      nodes.erase(it);
    }
  };
  // Every connection waiting is taken at each wake; the bound lets the loop reap between
  // bursts that never stop.
  constexpr int kAcceptsPerWake = 1024;
  while (!stopRequested) {
    pollfd ready{listener, POLLIN, 0};
    const int n = ::poll(&ready, 1, 500);  // wakes for a connection, or to reap a door
    reap(WNOHANG);
    if (n <= 0) continue;
    for (int accepted = 0; accepted < kAcceptsPerWake && !stopRequested; ++accepted) {
      // The door gets its own copy; the call ends when the door closes that.
      platform::UniqueFd caller(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
      if (!caller.Valid()) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // Out of descriptors or memory: the connection stays queued, and the loop sleeps a
        // little rather than wake for it again at once.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          ::poll(nullptr, 0, 100);
        }
        break;  // the queue is empty
      }
      reap(WNOHANG);  // a door that has just ended gives its node back
      if (static_cast<int>(nodes.size()) >= options.maxNodes) {
        Refuse(std::move(caller), options.maxNodes);
        std::printf("hangtelnet: a caller refused, all %d nodes in use\n", options.maxNodes);
        std::fflush(stdout);
        continue;
      }
      int node = 1;
      while (used.count(node) != 0) ++node;  // the lowest free node, at most maxNodes
      const std::filesystem::path dir = base / ("node" + std::to_string(node));
      if (PrepareNode(dir, node, caller.Get())) {
        const pid_t pid = StartDoor(options, dir, node, caller.Get());
        if (pid > 0) {
          nodes[pid] = node;
          used.insert(node);
          std::printf("hangtelnet: node %d started\n", node);
          std::fflush(stdout);
        } else {
          std::filesystem::remove_all(dir, error);
        }
      }
    }
  }
  listening.Reset();
  for (const auto& [pid, node] : nodes) ::kill(pid, SIGTERM);
  while (!nodes.empty()) reap(0);
  std::filesystem::remove_all(base, error);
  return 0;
}
