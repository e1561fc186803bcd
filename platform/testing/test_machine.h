// A whole machine of doubles for running calls in-process: a settable clock, a map
// environment, the real file system (relative paths from the test's working directory), a
// scripted console, the real serial component over a descriptor the test holds the other end
// of (a socketpair, as a BBS hands a native door its caller), and a recording speaker,
// shell and log.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include "platform/files/file_system.h"
#include "platform/machine.h"
#include "platform/serial/stream_port.h"
#include "platform/testing/fakes.h"

namespace platform::testing {

struct TestMachine {
  // callerFd: the door's end of the caller's connection, used for both directions; -1 when
  // the test makes no remote call.
  explicit TestMachine(int callerFd = -1)
      : files(env), port(env, clock, hangup, callerFd, callerFd) {}

  ManualClock clock;
  MapEnvironment env;
  FileSystem files;
  ScriptedConsole console;
  ManualHangup hangup;
  StreamPort port;
  RecordingSpeaker speaker;
  RecordingShell shell;
  RecordingLog log;
  CountingMemory memory;
  Machine machine{clock, env, files, console, port, speaker, shell, hangup, log, memory};
};

// A connected pair of stream sockets: [0] for the door, [1] for the test playing the caller.
// SOCK_SEQPACKET keeps every send of the door a record of its own, so a test can count them.
struct CallerLine {
  explicit CallerLine(int type = SOCK_STREAM) { ::socketpair(AF_UNIX, type, 0, fds); }
  ~CallerLine() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;
  int door() const { return fds[0]; }
  int caller() const { return fds[1]; }
  // Everything the door has sent so far, without waiting.
  std::string Received();
  // Sends bytes as the caller's keys.
  void Type(std::string_view bytes);
  // The caller hangs up.
  void HangUp() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

}  // namespace platform::testing
