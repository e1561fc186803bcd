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

}  // namespace platform
