// SIGHUP (the Unix form of a dropped carrier), SIGTERM and SIGINT (the BBS stopping the node)
// are turned into a flag that the door takes as carrier loss; SIGPIPE is ignored so a closed
// connection shows up as EPIPE on the next write.
#pragma once

namespace platform {

// SIGHUP and SIGTERM, and SIGPIPE ignored.
void InstallCallSignalHandlers();
// SIGINT too: it raises the same flag, so any of the three ends the door or the utility in
// order. Installed after the console is opened, whose emergency restore would otherwise take
// SIGINT as a fatal signal.
void InstallStopSignalHandlers();
// True once SIGHUP, SIGTERM or SIGINT arrived. The door and its waits ask the machine's Hangup
// (SignalHangup below) rather than this.
bool HangupSignalled();
// A descriptor that is readable once a stop signal arrived since the last DrainHangupWake
// (-1 before the handlers are in): every wait of the real clock watches it.
int HangupWakeFd();
void DrainHangupWake();
// For tests: raise or clear the flag as the handler would.
void SetHangupSignalled(bool value);

// The hang-up notification as one of the machine's services, so the door asks the machine
// it runs on rather than the process. The real one reports the flag of the handlers above.
class Hangup {
 public:
  virtual ~Hangup() = default;
  virtual bool Signalled() const = 0;
};

class SignalHangup final : public Hangup {
 public:
  bool Signalled() const override { return HangupSignalled(); }
};

// Which of standard input and output were open when the program started.
struct StandardStreams {
  bool input = false;
  bool output = false;
};
// Call first thing in main: notes which of descriptors 0 and 1 are open, then puts /dev/null
// on any of 0, 1 and 2 that is closed, so no file or terminal the program opens later lands
// there and is taken for the caller's connection or the program's output.
StandardStreams ReserveStandardDescriptors();

}  // namespace platform
