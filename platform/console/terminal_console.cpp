// The terminal console and the choice of console. One terminal at a time is armed for the
// emergency restore: exit() and the fatal signals put its old mode and main screen back
// before the process goes, so a crash never leaves the sysop's terminal raw and blank.
// SIGHUP and SIGTERM are not caught here: they end the call normally and the console's
// destructor restores the terminal on the way out.
#include "platform/console/terminal_console.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view kEnterAlternateScreen = "\x1B[?1049h";
// Default pen, cursor shown, main screen back.
constexpr char kLeave[] = "\x1B[0m\x1B[?25h\x1B[?1049l";
// Cursor home, whole screen erased.
constexpr std::string_view kClearMainScreen = "\x1B[H\x1B[2J";
// How long a frame may wait for a terminal that takes no output before it is given up.
constexpr int kWriteStallMs = 1000;

// The terminal to restore in an emergency. Written before `fd` is published, read from a
// signal handler, so only the lock-free atomic guards it.
struct ArmedTerminal {
  std::atomic<int> fd{-1};
  termios saved{};
};
ArmedTerminal armed;

void RestoreArmed() {
  int fd = armed.fd.exchange(-1);
  if (fd < 0) return;
  ssize_t ignored = ::write(fd, kLeave, sizeof kLeave - 1);
  (void)ignored;
  ::tcsetattr(fd, TCSANOW, &armed.saved);
}

// Faults and aborts, and the keyboard signals a sysop may send with kill (the raw terminal
// itself never raises them). SIGHUP and SIGTERM end the call in order instead.
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGINT, SIGQUIT};
struct sigaction previousActions[std::size(kFatalSignals)];

// Restores the terminal, then lets the signal do what it did before: a fault returns to the
// faulting instruction, which faults again under the old action; a sent signal (abort(),
// kill) is raised again and delivered when this handler returns.
void OnFatalSignal(int number, siginfo_t* info, void*) {
  int savedErrno = errno;
  RestoreArmed();
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    if (kFatalSignals[i] == number) ::sigaction(number, &previousActions[i], nullptr);
  }
  const bool fault = number == SIGSEGV || number == SIGBUS || number == SIGFPE;
  if (!fault || info == nullptr || info->si_code <= 0) ::raise(number);
  errno = savedErrno;
}

void InstallEmergencyRestore() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(RestoreArmed);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
      ::sigaction(kFatalSignals[i], &action, &previousActions[i]);
    }
  });
}

void Arm(int fd, const termios& saved) {
  armed.fd.store(-1);
  armed.saved = saved;
  armed.fd.store(fd);
}

void Disarm(int fd) {
  int expected = fd;
  armed.fd.compare_exchange_strong(expected, -1);
}

// The terminal line discipline out of the way: bytes in as typed (no echo, no line editing,
// no signals from Ctrl-C or Ctrl-Z, no CR to LF, no XON/XOFF), bytes out as sent, reads that
// never wait.
termios RawMode(termios mode) {
  mode.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  mode.c_oflag &= ~OPOST;
  mode.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// SIGWINCH: the handler's only work is to end the door's sleep in poll(), so the next frame,
// which looks at the terminal's size, comes at once. SA_RESTART keeps every other call going.
void OnWindowChange(int) {}

void InstallWindowChangeHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = OnWindowChange;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGWINCH, &action, nullptr);
  });
}

struct TerminalSize {
  int rows = TextScreen::kRows;
  int cols = TextScreen::kCols;
};

// A terminal that does not tell its size (a pseudo-terminal nobody sized) is taken as 80 x 25.
TerminalSize SizeOf(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
  return {size.ws_row, size.ws_col};
}

bool IsVirtualConsole(int fd) {
  char keyboardType = 0;
  return ::ioctl(fd, KDGKBTYPE, &keyboardType) == 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

}  // namespace

bool SameTerminal(int fd, int otherFd) {
  if (fd < 0 || otherFd < 0 || !::isatty(fd) || !::isatty(otherFd)) return false;
  // /dev/tty is the controlling terminal under a device number of its own, so a caller on
  // that very terminal (a door started by hand with /FD) is found through the session.
  const pid_t session = ::getsid(0);
  if (session > 0 && ::tcgetsid(fd) == session && ::tcgetsid(otherFd) == session) return true;
  struct stat mine {};
  struct stat other {};
  if (::fstat(fd, &mine) != 0 || ::fstat(otherFd, &other) != 0) return false;
  return S_ISCHR(mine.st_mode) && S_ISCHR(other.st_mode) && mine.st_rdev == other.st_rdev;
}

TerminalConsole::TerminalConsole(UniqueFd fd, Clock& clock, bool monochrome)
    : fd_(std::move(fd)), clock_(clock), monochrome_(monochrome) {
  InstallEmergencyRestore();
  InstallWindowChangeHandler();
  ::tcgetattr(fd_.Get(), &saved_);
  if (IsVirtualConsole(fd_.Get())) toneFd_ = fd_.Get();
  Take();
}

TerminalConsole::~TerminalConsole() {
  if (active_) GiveBack();
}

void TerminalConsole::Take() {
  termios raw = RawMode(saved_);
  ::tcsetattr(fd_.Get(), TCSANOW, &raw);
  Arm(fd_.Get(), saved_);
  active_ = true;
  decoder_ = KeyDecoder();
  havePrevious_ = false;
  narrowShown_ = false;
  WriteAll(kEnterAlternateScreen);
  Present();
}

void TerminalConsole::GiveBack() {
  WriteAll(kLeave);
  ::tcsetattr(fd_.Get(), TCSANOW, &saved_);
  Disarm(fd_.Get());
  active_ = false;
}

bool TerminalConsole::LeaveCallersTerminal(int callerFd) {
  if (left_ || !SameTerminal(fd_.Get(), callerFd)) return false;
  // The line's mode is the port's now: only the emergency restore is taken off.
  if (active_) Disarm(fd_.Get());
  active_ = false;
  left_ = true;
  toneFd_ = -1;
  return true;
}

void TerminalConsole::Suspend() {
  if (!active_) return;
  GiveBack();
  // The shell starts on a cleared screen, not on what the main screen held before the door.
  WriteAll(kClearMainScreen);
}

void TerminalConsole::Resume() {
  if (!active_ && !left_) Take();
}

std::string TerminalConsole::ReadKey() {
  std::int64_t now = clock_.MonotonicMs();
  if (!decoder_.HasKeys()) ReadAvailable(now);
  return decoder_.Next(now).value_or(std::string());
}

void TerminalConsole::ReadAvailable(std::int64_t nowMs) {
  if (!active_ || inputClosed_) return;
  pollfd ready{fd_.Get(), POLLIN, 0};
  if (::poll(&ready, 1, 0) <= 0) return;
  if (ready.revents & POLLIN) {
    char bytes[256];
    ssize_t n = ::read(fd_.Get(), bytes, sizeof bytes);
    if (n > 0) {
      decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)), nowMs);
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  } else if (!(ready.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    return;
  }
  inputClosed_ = true;  // hung up: waiting on it would wake at once forever
}

int TerminalConsole::PollFd() const {
  return active_ && !inputClosed_ ? fd_.Get() : -1;
}

int TerminalConsole::PendingKeyTimeoutMs() {
  if (decoder_.HasKeys()) return 0;
  auto deadline = decoder_.Deadline();
  if (!deadline) return -1;
  std::int64_t left = *deadline - clock_.MonotonicMs();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, KeyDecoder::kSequenceTimeoutMs));
}

void TerminalConsole::Present() {
  if (!active_) return;
  if (stalled_) {
    pollfd room{fd_.Get(), POLLOUT, 0};
    if (::poll(&room, 1, 0) <= 0 || !(room.revents & POLLOUT)) return;
    stalled_ = false;
  }
  const TerminalSize size = SizeOf(fd_.Get());
  if (size.rows != rows_ || size.cols != cols_) {
    rows_ = size.rows;
    cols_ = size.cols;
    havePrevious_ = false;
    narrowShown_ = false;
  }
  if (cols_ < TextScreen::kCols) {
    if (log_ != nullptr && !narrowLogged_) {
      log_->Write(LogLevel::kWarning, "console " + std::to_string(cols_) + " columns wide, " +
                                          std::to_string(TextScreen::kCols) +
                                          " needed: the call is not shown on it");
      narrowLogged_ = true;
    }
    std::string bytes;
    if (!narrowShown_) bytes = "\x1B[?25l\x1B[0m\x1B[2J\x1B[H" + NarrowConsoleLine(cols_);
    if (screen_.TakeBells() > 0) bytes += '\a';
    if (WriteAll(bytes)) narrowShown_ = true;
    havePrevious_ = false;
    return;
  }
  narrowLogged_ = false;
  firstWindowRow_ = FollowCursor(firstWindowRow_, rows_, screen_.CursorRow());
  Frame now = FitFrame(CaptureFrame(screen_), rows_, firstWindowRow_);
  std::string bytes =
      RenderFrame(havePrevious_ ? &previous_ : nullptr, now, RenderOptions{.colour = !monochrome_});
  if (screen_.TakeBells() > 0) bytes += '\a';
  // A frame the terminal did not take in full leaves it showing something unknown: the next
  // frame is drawn whole.
  havePrevious_ = WriteAll(bytes);
  previous_ = now;
}

bool TerminalConsole::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_.Get(), bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd room{fd_.Get(), POLLOUT, 0};
      if (::poll(&room, 1, kWriteStallMs) <= 0) {
        stalled_ = true;  // frames wait until the terminal reads again
        return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

std::unique_ptr<Console> OpenLocalConsole(const Environment& env, Clock& clock,
                                          std::initializer_list<int> callerFds) {
  bool monochrome = !env.GetOr("NO_COLOR").empty();
  std::string path = env.GetOr("HANGDOOR_CONSOLE");
  if (EqualsNoCase(path, "none")) return std::make_unique<HeadlessConsole>(monochrome);
  if (path.empty()) path = "/dev/tty";
  // Non-blocking: a serial terminal without carrier must not hold up the open, and a
  // terminal that stops reading must not hold up the door.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) return std::make_unique<HeadlessConsole>(monochrome);
  // Standard input, output and error belong to the caller's line and the program; a console
  // opened onto one of them (a door started with it closed) would be mistaken for the caller.
  if (fd.Get() <= 2) {
    fd.Reset(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 3));
    if (!fd.Valid()) return std::make_unique<HeadlessConsole>(monochrome);
  }
  const int terminal = fd.Get();
  const bool callers = std::any_of(callerFds.begin(), callerFds.end(), [terminal](int callerFd) {
    return SameTerminal(terminal, callerFd);
  });
  if (!::isatty(terminal) || callers) return std::make_unique<HeadlessConsole>(monochrome);
  return std::make_unique<TerminalConsole>(std::move(fd), clock, monochrome);
}

bool MonochromeTerminal(const Environment& env) {
  if (!env.GetOr("NO_COLOR").empty()) return true;
  const std::string term = env.GetOr("TERM");
  const auto endsWith = [&](std::string_view tail) {
    return term.size() >= tail.size() &&
           term.compare(term.size() - tail.size(), tail.size(), tail) == 0;
  };
  return term.empty() || term == "dumb" || endsWith("-m") || endsWith("-mono") ||
         (term.size() > 2 && term.compare(0, 2, "vt") == 0 && term[2] >= '0' && term[2] <= '9');
}

std::unique_ptr<Console> OpenControllingTerminal(const Environment& env, Clock& clock) {
  UniqueFd fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid() || !::isatty(fd.Get())) return nullptr;
  return std::make_unique<TerminalConsole>(std::move(fd), clock, MonochromeTerminal(env));
}

}  // namespace platform
