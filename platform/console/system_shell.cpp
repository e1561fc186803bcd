// fork/exec of the sysop's command interpreter. The child gets the console's terminal as
// standard input and output, default signal dispositions, an empty signal mask and no other
// descriptors of the door (the caller's connection, open files), then execs the program
// with argv[0] only; only async-signal-safe calls run between fork and exec.
#include "platform/console/system_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console/console.h"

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

[[noreturn]] void ExecInterpreter(const char* program, int terminalFd) {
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

// An interpreter with job control moves the terminal to its own process group; one that
// dies without handing it back would leave the door in the background.
void RestoreForeground(int terminalFd, pid_t foreground) {
  if (terminalFd < 0 || foreground <= 0 || tcgetpgrp(terminalFd) == foreground) return;
  SignalDisposition quietTtou(SIGTTOU, SIG_IGN);
  tcsetpgrp(terminalFd, foreground);
}

}  // namespace

std::string ShellProgram(const Environment& env) {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    if (auto value = env.Get(name); value && !value->empty()) return *value;
  }
  return "/bin/sh";
}

void SystemShell::Run(Console& console) {
  if (console.Headless()) return;
  const std::string program = ShellProgram(env_);
  SignalDisposition ignoreInterrupt(SIGINT, SIG_IGN);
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
  const pid_t child = fork();
  if (child == 0) ExecInterpreter(program.c_str(), terminalFd);
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (doorFlags >= 0) fcntl(terminalFd, F_SETFL, doorFlags);
  RestoreForeground(terminalFd, foreground);
  console.Resume();
}

}  // namespace platform
