// fork/exec of the sysop's command interpreter. The child gets the console's terminal as
// standard input and output, default signal dispositions, an empty signal mask and no other
// descriptors of the door (the caller's connection, open files), then execs the program
// with argv[0] only; only async-signal-safe calls run between fork and exec.
#include "platform/console/system_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/console/console.h"
#include "platform/system/signals.h"
#include "platform/system/unique_fd.h"

namespace platform {

namespace {

// Sets one signal's disposition and puts the old one back on the way out.
class SignalDisposition {
 public:
  SignalDisposition(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_, &action, &old_);
  }
  ~SignalDisposition() { sigaction(signal_, &old_, nullptr); }
  SignalDisposition(const SignalDisposition&) = delete;
  SignalDisposition& operator=(const SignalDisposition&) = delete;

 private:
  int signal_;
  struct sigaction old_ {};
};

[[noreturn]] void ExecInterpreter(const char* program, int terminalFd, bool takeForeground) {
  // A group of its own, so that it and whatever it starts can be ended together; it takes
  // the terminal's foreground before it runs, so its first read is never stopped as one
  // from the background.
  setpgid(0, 0);
  if (takeForeground) {
    struct sigaction quiet {};
    quiet.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &quiet, nullptr);
    tcsetpgrp(terminalFd, getpid());
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  if (terminalFd >= 0) {
    dup2(terminalFd, STDIN_FILENO);
    int flags = fcntl(terminalFd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) {
      dup2(terminalFd, STDOUT_FILENO);
      dup2(terminalFd, STDERR_FILENO);
    }
  }
  if (close_range(3, ~0U, 0) != 0) {
    for (long fd = 3, last = sysconf(_SC_OPEN_MAX); fd < last; ++fd) close(static_cast<int>(fd));
  }

  char* const argv[] = {const_cast<char*>(program), nullptr};
  execv(program, argv);
  _exit(127);
}

std::int64_t MonotonicNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

// An interpreter with job control moves the terminal to its own process group; one that
// dies without handing it back would leave the door in the background.
void RestoreForeground(int terminalFd, pid_t foreground) {
  if (terminalFd < 0 || foreground <= 0 || tcgetpgrp(terminalFd) == foreground) return;
  SignalDisposition quietTtou(SIGTTOU, SIG_IGN);
  tcsetpgrp(terminalFd, foreground);
}

// How often the door asks whether the call must end while the sysop is in the shell.
constexpr int kShellCheckMs = 250;

// The running interpreter: its process and, where the kernel has them, a pidfd of it (else -1).
struct Interpreter {
  pid_t pid = -1;
  int pidFd = -1;
};

// Sleeps until the interpreter ends (its pidfd becomes readable), a stop signal wakes the
// wait, or the next check is due; true when the interpreter has ended and been reaped.
bool WaitedForExit(const Interpreter& interpreter, int ms) {
  const pid_t child = interpreter.pid;
  pollfd fds[2] = {{interpreter.pidFd, POLLIN, 0}, {HangupWakeFd(), POLLIN, 0}};
  const int ready = poll(fds, 2, ms);
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) DrainHangupWake();
  int status = 0;
  const pid_t got = waitpid(child, &status, WNOHANG);
  return got == child || (got < 0 && errno == ECHILD);
}

// The interpreter and every process of its group: asked to hang up, and killed when they
// have not gone after the grace.
void EndInterpreter(const Interpreter& interpreter) {
  const pid_t child = interpreter.pid;
  // Its own group as a rule; the interpreter alone if the group could not be made.
  const pid_t target = getpgid(child) == child ? -child : child;
  kill(target, SIGHUP);
  kill(target, SIGCONT);  // a stopped one must run to take the hang-up
  const std::int64_t graceEnd = MonotonicNowMs() + SystemShell::kShellGraceMs;
  for (std::int64_t left = SystemShell::kShellGraceMs; left > 0;
       left = graceEnd - MonotonicNowMs()) {
    const int slice = static_cast<int>(
        interpreter.pidFd < 0 ? std::min<std::int64_t>(left, kShellCheckMs) : left);
    if (WaitedForExit(interpreter, slice)) {
      if (target < 0) kill(target, SIGKILL);  // what it started and left behind in its group
      return;
    }
  }
  kill(target, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void WaitForInterpreter(pid_t child, const ShellMustEnd& mustEnd) {
  // A descriptor that is readable once the interpreter has ended; without one (a kernel
  // before 5.3) the checks alone wake the wait.
  const UniqueFd owned(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
  const Interpreter interpreter{.pid = child, .pidFd = owned.Get()};
  for (;;) {
    if (WaitedForExit(interpreter, mustEnd || interpreter.pidFd < 0 ? kShellCheckMs : -1)) {
      break;
    }
    if (mustEnd && mustEnd()) {
      EndInterpreter(interpreter);
      break;
    }
  }
}

}  // namespace

std::string ShellProgram(const Environment& env) {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    if (auto value = env.Get(name); value && !value->empty()) return *value;
  }
  return "/bin/sh";
}

void SystemShell::Run(Console& console, const ShellMustEnd& mustEnd) {
  if (console.Headless()) return;
  const std::string program = ShellProgram(env_);
  // A program without a handler of its own would die of a Ctrl-\ or Ctrl-C sent to it
  // meanwhile. The door's own stop handler stays: the BBS can still stop the node.
  struct sigaction interrupt {};
  sigaction(SIGINT, nullptr, &interrupt);
  std::optional<SignalDisposition> ignoreInterrupt;
  if (interrupt.sa_handler == SIG_DFL) ignoreInterrupt.emplace(SIGINT, SIG_IGN);
  SignalDisposition ignoreQuit(SIGQUIT, SIG_IGN);

  // The descriptor is asked for while the console still holds the terminal: a suspended
  // console reports none.
  const int terminalFd = console.PollFd();
  console.Suspend();
  const pid_t foreground = terminalFd >= 0 ? tcgetpgrp(terminalFd) : -1;
  // The door reads its console without blocking; the interpreter shares that open terminal
  // and expects reads that wait, so the flag is off while it runs.
  const int doorFlags = terminalFd >= 0 ? fcntl(terminalFd, F_GETFL) : -1;
  if (doorFlags >= 0) fcntl(terminalFd, F_SETFL, doorFlags & ~O_NONBLOCK);
  const bool takeForeground = terminalFd >= 0 && foreground > 0 && foreground == getpgrp();
  const pid_t child = fork();
  if (child == 0) ExecInterpreter(program.c_str(), terminalFd, takeForeground);
  if (child > 0) {
    setpgid(child, child);  // also here: the group exists whichever of the two runs first
    WaitForInterpreter(child, mustEnd);
  }
  if (doorFlags >= 0) fcntl(terminalFd, F_SETFL, doorFlags);
  RestoreForeground(terminalFd, foreground);
  console.Resume();
}

}  // namespace platform
