// The door's start-up and the ANSI probe.
#include "doorkit/start_door.h"

#include <cstdio>

#include "config/node_config.h"
#include "doorkit/command_line.h"
#include "doorkit/drop_file_io.h"
#include "doorkit/end_call.h"
#include "doorkit/port.h"
#include "doorkit/status_line.h"
#include "doorkit/sysop_log.h"
#include "doorkit/timing.h"
#include "platform/system/clock.h"
#include "platform/system/errors.h"
#include "screen/local_screen.h"
#include "screen/show_text.h"

namespace doorkit {

namespace {

void SetLocalCallValues(Call& call) {
  dropfiles::CallerRecord& caller = call.caller;
  const platform::LocalTime now = call.machine.clock.Now();
  caller.userName = "SysOp";
  caller.firstName = "SysOp";
  caller.minutesAllowed = 999;
  caller.timesOn = 1;
  caller.bbsName = "Local";
  caller.comPort = 1;
  caller.nodeNumber = 1;
  caller.localDisplay = -1;
  caller.logonTimeText = platform::ClockText(now).substr(0, 5);
  caller.logonMinute = static_cast<std::int16_t>(now.hour * 60 + now.minute);
  char date[16];
  std::snprintf(date, sizeof date, "%02d%02d%02d", now.month % 100, now.day % 100, now.year % 100);
  caller.lastCallDate = date;
  caller.baudRate = "LOCAL";
  caller.lockedRate = "LOCAL";
  caller.ansiFlag = -1;
  caller.colourFlag = -1;
}

[[noreturn]] void NoConfigurationFile(Call& call) {
  LogRefused(call, "no node configuration file named on the command line");
  screen::ClearLocal(call.display);
  screen::BeepLocal(call.display);
  screen::BigText(call.machine.console.Screen(), "ERROR!", "#", 8, 20, 0xCF);
  screen::ShowLocal(call.display, 20, 20, "No Configuration file has been specified!",
                    screen::kWhite, screen::kBlack, false);
  Pause(call, 3);
  throw platform::ProgramExit{0};
}

// A file that cannot be opened or lacks a line goes to the error trap as ever, its message
// saying which file it was, where it is and what was wrong.
void ReadConfiguration(Call& call) {
  config::NodeConfig node;
  try {
    call.configFile.emplace(call.machine.files.OpenText(call.door.commandLine));
    node = config::ReadNodeConfig(*call.configFile, call.machine.env);
  } catch (const platform::DosError& error) {
    std::string reason = error.what();
    if (error.Number() == platform::dos_error::kInputPastEnd) {
      reason =
          "fewer than the 4 lines it needs (drop-file path, BBS name, sysop's first and "
          "last name)";
    }
    throw platform::DosError(error.Number(), error.Location(),
                             "node configuration file " +
                                 DescribePath(call.machine, call.door.commandLine) + ": " + reason);
  }
  call.caller.dropFilePath = node.dropFilePath;
  call.caller.bbsName = node.bbsName;
  call.caller.sysopName = node.sysopName;
}

}  // namespace

platform::DosVersionInfo DosVersion(const Call& call) {
  platform::DosVersionInfo version = call.machine.dosVersion;
  if (version.major == 0) version.major = 1;
  return version;
}

void StartDoor(Call& call, std::string_view commandLine) {
  DoorState& door = call.door;
  screen::Display& display = call.display;
  platform::TextScreen& local = display.Local();
  local.SetWindow(1, 23);

  if (DosVersion(call).major < 3) {
    screen::BeepLocal(call.display);
    screen::ClearLocal(call.display);
    screen::ShowLocal(call.display, 0, 0, "", screen::kWhite, screen::kBlack, true);
    screen::ShowLocal(call.display, 0, 0, "This program requires the use of DOS 3.x and above!!",
                      screen::kWhite, screen::kBlack, true);
    screen::BeepLocal(call.display);
    Pause(call, 3);
    EndCall(call, "N");
  }

  door.timeAdjust = 0;
  door.crlf = "\r\n";
  door.escChar = "\x1B";
  door.blank = " ";
  const platform::LocalTime now = call.machine.clock.Now();
  door.doorStartMinute = static_cast<std::int16_t>(now.hour * 60 + now.minute);
  door.lastActivity = platform::SecondsSinceMidnight(now);

  display.cursorRow = 1;
  display.cursorCol = 1;
  const CommandLine line = ParseCommandLine(commandLine, call.machine.env);
  call.commandArgs = line.whole;
  door.irqNumber = line.irqNumber;
  door.useFossil = line.fossil ? 1 : 0;
  door.commandLine = line.firstWord;

  if (line.local) {
    SetLocalCallValues(call);
    door.localMode = 1;
  } else {
    if (door.commandLine.empty()) NoConfigurationFile(call);
    ReadConfiguration(call);
    LoadDropFile(call);
  }

  dropfiles::CallerRecord& caller = call.caller;
  if (caller.firstName.empty()) {
    const std::size_t blank = caller.userName.find(' ');
    if (blank != std::string::npos) caller.firstName = caller.userName.substr(0, blank);
  }
  door.localMode = caller.baudRate == "LOCAL" ? 1 : 0;
  DrawStatusLine(call);
  display.cursorRow = static_cast<std::int16_t>(std::min(local.CursorRow(), 23));
  display.cursorCol = static_cast<std::int16_t>(local.CursorCol());
  if (door.localMode == 1) return;

  OpenCallerPort(call);
  ArmCarrierTrap(call);
}

void DetectAnsi(Call& call) {
  if (call.door.localMode == 1) {
    call.caller.ansiFlag = -1;
    return;
  }
  platform::SerialPort& port = call.machine.port;
  port.FlushInput();
  port.SendText(" ");
  port.SendText("\x1B[6n");
  Pause(call, 2);
  std::uint8_t last = 0;
  while (port.BytesWaiting()) {
    last = port.ReadByte();
    if (last == '[') {
      call.caller.ansiFlag = -1;
      port.FlushInput();
      return;
    }
  }
  // No answer yet: one that comes later is no caller's typing.
  if (last == 0x1B) {
    call.callerKeys.ProbeAnswerBegun();
  } else {
    call.callerKeys.ExpectProbeAnswer();
  }
}

}  // namespace doorkit
