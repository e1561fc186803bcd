// Reading and writing the drop file.
#include "doorkit/drop_file_io.h"

#include <algorithm>

#include "config/node_config.h"
#include "doorkit/end_call.h"
#include "doorkit/timing.h"
#include "dropfiles/door_sys.h"
#include "dropfiles/drop_file_name.h"
#include "platform/files/file_system.h"
#include "platform/system/errors.h"
#include "platform/system/signals.h"
#include "screen/local_screen.h"
#include "screen/show_text.h"

namespace doorkit {

namespace {

// Location numbers the readers report to the error trap.
constexpr int kDoorSysLocation = 30;

// Runs a reader's file access, so that a failure reaches the error trap with the reader's
// location number.
template <typename Action>
void AtLocation(int location, Action action) {
  try {
    action();
  } catch (const platform::DosError& error) {
    if (error.Location() != 0) throw;
    throw platform::DosError(error.Number(), location, error.what());
  }
}

void ReadDoorSysFile(screen::Call& call, const std::string& path) {
  call.caller.dropFileType = dropfiles::DropFileType::DoorSys;
  CheckDropFile(call, path, kDoorSysLocation);
  AtLocation(kDoorSysLocation, [&] {
    const std::vector<std::string> lines =
        platform::SplitTextLines(call.machine.files.ReadAll(path));
    dropfiles::ReadDoorSys(lines, call.machine.clock.Now(), call.caller);
  });
}

[[noreturn]] void ConfigurationError(screen::Call& call) {
  screen::BeepLocal(call);
  screen::ShowLocal(call, 0, 0, "", 15, 0, true);
  screen::ShowLocal(call, 0, 0,
                    "Configuration error!  You must specify the path to one of the following:", 15,
                    0, true);
  screen::ShowLocal(call, 0, 0, "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,", 15,
                    0, true);
  screen::ShowLocal(call, 0, 0, "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, or TRIBBS.SYS.",
                    15, 0, true);
  Pause(call, 3);
  throw platform::ProgramExit{0};
}

// A format this door recognises but does not read yet.
[[noreturn]] void NotReadYet(screen::Call& call) {
  screen::BeepLocal(call);
  screen::ShowLocal(call, 0, 0, "", 15, 0, true);
  screen::ShowLocal(call, 0, 0,
                    "This drop-file format is not supported yet: " + call.caller.dropFilePath, 15,
                    0, true);
  Pause(call, 3);
  throw platform::ProgramExit{0};
}

}  // namespace

void WaitForLocalKey(screen::Call& call, int seconds) {
  platform::Machine& machine = call.machine;
  const std::int64_t deadline = machine.clock.MonotonicMs() + std::int64_t{seconds} * 1000;
  for (;;) {
    if (!machine.console.ReadKey().empty() || platform::HangupSignalled()) return;
    const std::int64_t left = deadline - machine.clock.MonotonicMs();
    if (left <= 0) return;
    machine.console.Present();
    platform::WaitFd fd{machine.console.PollFd()};
    machine.clock.Wait(std::span<const platform::WaitFd>(&fd, fd.fd >= 0 ? 1 : 0),
                       static_cast<int>(std::min<std::int64_t>(left, 100)));
  }
}

void CheckDropFile(screen::Call& call, const std::string& path, int location) {
  bool exists = false;
  try {
    exists = call.machine.files.Exists(path);
  } catch (const platform::DosError&) {
    exists = false;  // an unmapped drive or a missing directory: no such file either
  }
  if (exists) return;
  screen::ClearLocal(call);
  screen::BeepLocal(call);
  screen::ShowLocal(call, 19, 20, "Error reading System File!!", 12, 0, false);
  WaitForLocalKey(call, 3);
  ReportError(call, platform::dos_error::kFileNotFound, location);
}

void LoadDropFile(screen::Call& call) {
  dropfiles::CallerRecord& caller = call.caller;
  switch (dropfiles::RecogniseDropFile(caller.dropFilePath)) {
    case dropfiles::DropFileType::None:
      ConfigurationError(call);
    case dropfiles::DropFileType::DoorSys:
      ReadDoorSysFile(call, caller.dropFilePath);
      return;
    default:
      NotReadYet(call);
  }
}

void SaveDropFile(screen::Call& call) {
  const dropfiles::WriteBackValues times{call.door.minutesLeft, call.door.minutesOn,
                                         call.door.timeAdjust, call.door.localMode == 1};
  switch (call.caller.dropFileType) {
    case dropfiles::DropFileType::DoorSys:
      call.machine.files.WriteAll(call.caller.dropFilePath,
                                  dropfiles::WriteDoorSys(call.caller, times));
      return;
    case dropfiles::DropFileType::ChainTxt:
    case dropfiles::DropFileType::GtUserBbs:
      return;  // never written back
    case dropfiles::DropFileType::None: {
      platform::TextScreen& local = call.machine.console.Screen();
      screen::BeepLocal(call);
      screen::ClearLocal(call);
      screen::BigText(local, "ERROR!", "#", 8, 20, 0xCF);
      screen::ShowLocal(call, 20, 20, "Error writing System File!!", 15, 0, false);
      Pause(call, 4);
      return;
    }
    default:
      return;  // the other formats are not read yet, so never reach the end of a call
  }
}

}  // namespace doorkit
