// The call's signal handling: SIGHUP, SIGTERM and SIGINT only set a flag (the handlers go in
// without SA_RESTART, so a wait in poll() returns at once, and they wake a pipe the waits
// watch, so one that arrives just before a poll() wakes it too; the door sees the flag at its
// next step); SIGPIPE is ignored so a vanished caller shows up as EPIPE from write(). Also the
// standard descriptors a program started with some of them closed must keep reserved.
#include "platform/system/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {

namespace {

volatile std::sig_atomic_t hangupFlag = 0;
// Both ends of a pipe the handler writes a byte to, so a wait that began just after the flag
// was last looked at still wakes: a signal between the look and the poll() is not lost.
int wakePipe[2] = {-1, -1};

void OnHangupSignal(int) {
  const int savedErrno = errno;
  hangupFlag = 1;
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void CatchAsHangup(int number) {
  struct sigaction hangup {};
  hangup.sa_handler = OnHangupSignal;
  sigemptyset(&hangup.sa_mask);
  hangup.sa_flags = 0;
  sigaction(number, &hangup, nullptr);
}

}  // namespace

void InstallCallSignalHandlers() {
  if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  CatchAsHangup(SIGHUP);
  CatchAsHangup(SIGTERM);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void InstallStopSignalHandlers() {
  InstallCallSignalHandlers();
  CatchAsHangup(SIGINT);
}

int HangupWakeFd() {
  return wakePipe[0];
}

void DrainHangupWake() {
  char bytes[64];
  if (wakePipe[0] < 0) return;
  while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool HangupSignalled() {
  return hangupFlag != 0;
}

void SetHangupSignalled(bool value) {
  hangupFlag = value ? 1 : 0;
}

StandardStreams ReserveStandardDescriptors() {
  StandardStreams found;
  found.input = ::fcntl(0, F_GETFD) != -1;
  found.output = ::fcntl(1, F_GETFD) != -1;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    // The lowest free descriptor is this one; anything else is closed again.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
  return found;
}

}  // namespace platform
