// hangtelnet: a telnet node on one machine, for trying a remote call without a BBS. It listens
// on a loopback port and, for each connection, does what a BBS of today does for a native
// door: it writes a DOOR32.SYS (comm type 2, the connection's socket descriptor) and a node
// configuration file in a node directory of its own, starts hangdoor on them with the socket
// inherited, and removes the node directory when the door has ended. `telnet localhost PORT`
// then plays as a caller would.
//
//   hangtelnet [--port N] [--hangdoor PATH] [--game DIR]
//   hangtelnet --help | --version
//
// --port 0 takes a free port. The port it listens on is printed on standard output. The game's
// files (Categor.eis, the word files, hang.usr, the top ten) are in --game, the current
// directory by default. SIGINT or SIGTERM ends it, and every door still running with it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

volatile sig_atomic_t stopRequested = 0;

void OnStop(int) {
  stopRequested = 1;
}

struct Options {
  int port = 2323;
  std::string hangdoor;
  std::filesystem::path game = ".";
};

constexpr char kUsage[] =
    "usage: hangtelnet [--port N] [--hangdoor PATH] [--game DIR]\n"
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
    "Start it with HANGDOOR_CHARSET=utf-8 for callers on a UTF-8 terminal (telnet in\n"
    "xterm and most terminal windows), or auto to let the door ask each terminal.\n"
    "Ctrl-C ends it and every call still running. See hangtelnet(1).\n";

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--port N] [--hangdoor PATH] [--game DIR]\n", program);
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

  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(options.port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
  if (listener < 0 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 8) != 0) {
    std::perror("hangtelnet: listen");
    return 1;
  }
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("hangtelnet." + std::to_string(::getpid()));
  std::printf("hangtelnet: listening on 127.0.0.1:%d (nodes in %s)\n", ntohs(address.sin_port),
              base.c_str());
  std::fflush(stdout);

  std::map<pid_t, int> nodes;  // running doors and their node numbers
  const auto reap = [&](int flags) {
    int status = 0;
    for (pid_t pid; (pid = ::waitpid(-1, &status, flags)) > 0;) {
      const auto it = nodes.find(pid);
      if (it == nodes.end()) continue;
      std::filesystem::remove_all(base / ("node" + std::to_string(it->second)), error);
      std::printf("hangtelnet: node %d ended\n", it->second);
      std::fflush(stdout);
      nodes.erase(it);
    }
  };
  while (!stopRequested) {
    pollfd ready{listener, POLLIN, 0};
    const int n = ::poll(&ready, 1, 500);  // wakes for a connection, or to reap a door
    reap(WNOHANG);
    if (n <= 0) continue;
    const int caller = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (caller < 0) continue;
    int node = 1;
    for (const auto& [pid, used] : nodes) {
      if (used >= node) node = used + 1;
    }
    const std::filesystem::path dir = base / ("node" + std::to_string(node));
    if (PrepareNode(dir, node, caller)) {
      const pid_t pid = StartDoor(options, dir, node, caller);
      if (pid > 0) {
        nodes[pid] = node;
        std::printf("hangtelnet: node %d started\n", node);
        std::fflush(stdout);
      } else {
        std::filesystem::remove_all(dir, error);
      }
    }
    ::close(caller);  // the door has its own copy; the call ends when the door closes it
  }
  ::close(listener);
  for (const auto& [pid, node] : nodes) ::kill(pid, SIGTERM);
  while (!nodes.empty()) reap(0);
  std::filesystem::remove_all(base, error);
  return 0;
}
