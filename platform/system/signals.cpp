// The call's signal handling: SIGHUP and SIGTERM only set a flag (the handlers go in without
// SA_RESTART, so a wait in poll() returns at once and the door sees the flag at its next
// step); SIGPIPE is ignored so a vanished caller shows up as EPIPE from write().
#include "platform/system/signals.h"

#include <signal.h>

#include <csignal>

namespace platform {

namespace {

volatile std::sig_atomic_t hangupFlag = 0;

void OnHangupSignal(int) {
  hangupFlag = 1;
}

}  // namespace

void InstallCallSignalHandlers() {
  struct sigaction hangup {};
  hangup.sa_handler = OnHangupSignal;
  sigemptyset(&hangup.sa_mask);
  hangup.sa_flags = 0;
  sigaction(SIGHUP, &hangup, nullptr);
  sigaction(SIGTERM, &hangup, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool HangupSignalled() {
  return hangupFlag != 0;
}

void SetHangupSignalled(bool value) {
  hangupFlag = value ? 1 : 0;
}

}  // namespace platform
