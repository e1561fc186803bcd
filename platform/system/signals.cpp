// The call's signal handling: SIGHUP and SIGTERM only set a flag (the handlers go in without
// SA_RESTART, so a wait in poll() returns at once and the door sees the flag at its next
// step); SIGPIPE is ignored so a vanished caller shows up as EPIPE from write(). Also the
// standard descriptors a program started with some of them closed must keep reserved.
#include "platform/system/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace platform {

namespace {

volatile std::sig_atomic_t hangupFlag = 0;

void OnHangupSignal(int) {
  hangupFlag = 1;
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
