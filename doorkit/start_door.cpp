// The door's start-up and the ANSI probe.
#include "doorkit/start_door.h"

#include <cstdio>
#include <span>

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

// Where a DOOR32.SYS call that cannot use its socket reports from.
constexpr int kDoor32SysLocation = 32;
// How long the character-set question waits for its answer.
constexpr int kUtf8AnswerMs = 2000;
// A cursor report is a dozen bytes at most; a caller typing ahead may put a few keys before it.
constexpr std::size_t kAnswerReadLimit = 64;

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
  screen::BigText(call.machine.console.Screen(), "ERROR!",
                  {.fill = "#", .row = 8, .col = 20, .attr = screen::kErrorBanner});
  screen::ShowLocal(call.display, "No Configuration file has been specified!",
                    screen::kPlain.At(20, 20));
  Pause(call, 3);
  throw platform::ProgramExit{0};
}

// A file that cannot be opened or lacks a line goes to the error trap as ever, its message
// saying which file it was, where it is and what was wrong.
void ReadConfiguration(Call& call, const std::string& asTyped) {
  config::NodeConfig node;
  try {
    // The name as the BBS spelled it names the file on a Linux disk without a look through the
    // directory; DOS's upper-case form is found whatever its case.
    const bool typedIsThere =
        asTyped != call.door.commandLine && call.machine.files.Exists(asTyped);
    call.configFile.emplace(
        call.machine.files.OpenText(typedIsThere ? asTyped : call.door.commandLine));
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

// DOOR32.SYS comm type 2: the BBS left the caller's telnet socket open for the door, under the
// descriptor of line 2. The door speaks telnet on it itself, /FD or not. A BBS that hands over
// no socket (it writes -1) runs the door on standard input and output: with /FD the call goes
// on there.
void UseTelnetSocket(Call& call) {
  const std::int32_t fd = call.caller.commHandle;
  if (!call.machine.port.UseTelnetSocket(fd)) {
    if (call.door.useFossil == 1) {
      LogConnectionNote(call, "DOOR32.SYS names descriptor " + std::to_string(fd) +
                                  ", which is no open telnet socket: with /FD the caller is on "
                                  "standard input and output");
      return;
    }
    screen::ClearLocal(call.display);
    screen::BeepLocal(call.display);
    screen::ShowLocal(call.display,
                      "DOOR32.SYS: descriptor " + std::to_string(fd) + " is no open telnet socket!",
                      screen::kAlert.At(19, 10));
    WaitForLocalKey(call, 3);
    ReportError(call, platform::dos_error::kDeviceUnavailable, kDoor32SysLocation,
                "DOOR32.SYS " + DescribePath(call.machine, call.caller.dropFilePath) +
                    ": descriptor " + std::to_string(fd) + " (line 2) is no open telnet socket");
  }
  call.door.useFossil = 1;
}

// Reads what the caller sends until a whole cursor report is among it or `ms` pass. A line that
// sends kAnswerReadLimit bytes without a report is read no further: the rest of the time is
// slept out and what comes meanwhile stays in the port.
std::string ReadCursorAnswer(Call& call, std::int64_t ms) {
  platform::Machine& machine = call.machine;
  const std::int64_t deadline = machine.clock.MonotonicMs() + ms;
  std::string answer;
  for (;;) {
    while (answer.size() < kAnswerReadLimit && machine.port.BytesWaiting()) {
      answer += static_cast<char>(machine.port.ReadByte());
    }
    if (FindCursorReport(answer)) return answer;
    const std::int64_t left = deadline - machine.clock.MonotonicMs();
    if (left <= 0 || machine.port.CarrierLost() || machine.hangup.Signalled()) return answer;
    const platform::WaitFd line{answer.size() < kAnswerReadLimit ? machine.port.PollFd() : -1};
    machine.clock.Wait(std::span<const platform::WaitFd>(&line, line.fd >= 0 ? 1 : 0),
                       static_cast<int>(std::min<std::int64_t>(left, 100)));
  }
}

// HANGDOOR_CHARSET=auto, the terminal known to take ANSI: does it take UTF-8 too?
void DetectCharset(Call& call, const std::string& firstAnswer) {
  platform::SerialPort& port = call.machine.port;
  const std::optional<CursorReport> before = FindCursorReport(firstAnswer);
  if (!before) return;
  port.SendText(kUtf8Question);
  const std::string answer = ReadCursorAnswer(call, kUtf8AnswerMs);
  const std::optional<CursorReport> after = FindCursorReport(answer);
  port.SendText(EraseUtf8Question(*before));
  if (!after) {
    call.callerKeys.ExpectProbeAnswer();  // a late one is taken out like any sequence
    return;
  }
  if (TakesUtf8(*before, *after)) {
    call.door.callerCharset = platform::CallerCharset::kUtf8;
    port.SetCharset(call.door.callerCharset);
  }
}

}  // namespace

std::optional<CursorReport> FindCursorReport(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1B["); at != std::string_view::npos;
       at = bytes.find("\x1B[", at + 1)) {
    int numbers[2] = {0, 0};
    bool digits[2] = {false, false};
    int which = 0;
    for (std::size_t i = at + 2; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9' && numbers[which] < 10000) {
        numbers[which] = numbers[which] * 10 + (c - '0');
        digits[which] = true;
      } else if (c == ';' && which == 0 && digits[0]) {
        which = 1;
      } else if (c == 'R' && which == 1 && digits[1]) {
        return CursorReport{numbers[0], numbers[1]};
      } else {
        break;
      }
    }
  }
  return std::nullopt;
}

std::string EraseUtf8Question(CursorReport askedAt) {
  const std::string home =
      "\x1B[" + std::to_string(askedAt.row) + ";" + std::to_string(askedAt.column) + "H";
  return home + "\x1B[0m  " + home;
}

bool TakesUtf8(CursorReport before, CursorReport after) {
  return after.row == before.row && after.column == before.column + 1;
}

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
    screen::ShowLocal(call.display, "", screen::kPlain.Line());
    screen::ShowLocal(call.display, "This program requires the use of DOS 3.x and above!!",
                      screen::kPlain.Line());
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

  display.MoveTo(1, 1);
  const CommandLine line = ParseCommandLine(commandLine, call.machine.env);
  call.localCall = line.local;
  door.irqNumber = line.irqNumber;
  door.useFossil = line.fossil ? 1 : 0;
  door.commandLine = line.firstWord;

  if (line.local) {
    SetLocalCallValues(call);
    door.localMode = 1;
  } else {
    if (door.commandLine.empty()) NoConfigurationFile(call);
    ReadConfiguration(call, line.firstWordAsTyped);
    if (line.dropFile) {
      call.caller.dropFilePath = *line.dropFile;
      call.dropFileOnCommandLine = true;
    }
    LoadDropFile(call);
  }

  dropfiles::CallerRecord& caller = call.caller;
  if (caller.firstName.empty()) {
    const std::size_t blank = caller.userName.find(' ');
    if (blank != std::string::npos) caller.firstName = caller.userName.substr(0, blank);
  }
  door.localMode = caller.baudRate == "LOCAL" ? 1 : 0;
  // A Linux BBS puts every session on the door's standard input and output, the sysop's own
  // logon too: with /FD a drop file that names no port (port 0, a local logon) is still a call
  // there, not a game shown on a console nobody may be watching.
  if (door.useFossil == 1 && !line.local && (door.localMode == 1 || caller.comPort == 0)) {
    door.localMode = 0;
    LogConnectionNote(call, "the drop file names port " + std::to_string(caller.comPort) +
                                " at speed \"" + caller.baudRate +
                                "\": with /FD the call runs on standard input and output");
  }
  DrawStatusLine(call);
  display.MoveTo(std::min(local.CursorRow(), 23), local.CursorCol());
  if (door.localMode == 1) {
    // A local call is played at the console. With no terminal there (a node run headless,
    // a drop file whose port or speed made it a local logon) nobody could ever type, and the
    // node would sit out the keyboard time-out.
    if (call.machine.console.Headless()) {
      std::string detail = "a local call and no console to play it at";
      if (!line.local) {
        detail += ": the drop file " + DescribePath(call.machine, caller.dropFilePath) +
                  " names port \"" + caller.comPortText + "\", speed \"" + caller.baudAsRead + "\"";
      }
      ReportError(call, platform::dos_error::kDeviceUnavailable, 0, detail);
    }
    return;
  }

  if (caller.dropFileType == dropfiles::DropFileType::Door32Sys &&
      caller.commType == static_cast<std::int16_t>(dropfiles::CommType::Telnet)) {
    UseTelnetSocket(call);
  }
  door.charsetChoice = platform::CharsetChoiceFrom(call.machine.env);
  if (door.charsetChoice == platform::CharsetChoice::kUtf8) {
    door.callerCharset = platform::CallerCharset::kUtf8;
    call.machine.port.SetCharset(door.callerCharset);
  }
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
  // Two seconds at most, over as soon as a whole report is in. The bytes read meanwhile are
  // looked at first, then whatever else is waiting, one byte at a time up to the first "[".
  call.machine.console.Present();
  const std::string heard = ReadCursorAnswer(call, platform::PauseLengthMs(2));
  std::size_t nextHeard = 0;
  const auto nextByte = [&]() -> std::optional<std::uint8_t> {
    if (nextHeard < heard.size()) return static_cast<std::uint8_t>(heard[nextHeard++]);
    if (port.BytesWaiting()) return port.ReadByte();
    return std::nullopt;
  };
  const bool askCharset = call.door.charsetChoice == platform::CharsetChoice::kAuto;
  std::string answer;
  std::uint8_t last = 0;
  while (const std::optional<std::uint8_t> byte = nextByte()) {
    last = *byte;
    answer += static_cast<char>(last);
    if (last == '[') {
      call.caller.ansiFlag = -1;
      if (askCharset) {
        while (const std::optional<std::uint8_t> rest = nextByte()) {
          answer += static_cast<char>(*rest);
        }
        DetectCharset(call, answer);
        return;
      }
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
