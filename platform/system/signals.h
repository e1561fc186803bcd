// SIGHUP (the Unix form of a dropped carrier) and SIGTERM (the BBS shutting the node down)
// are turned into a flag that the serial component reports as carrier loss; SIGPIPE is
// ignored so a closed connection shows up as EPIPE on the next write.
#pragma once

namespace platform {

void InstallCallSignalHandlers();
// True once SIGHUP or SIGTERM arrived.
bool HangupSignalled();
// For tests: raise or clear the flag as the handler would.
void SetHangupSignalled(bool value);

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
