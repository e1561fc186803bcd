// The records that live for one call, held in one context that the door kit and the game are
// handed explicitly: the program's identity, the door kit's own call-wide values, the caller
// record loaded from the drop file, the machine the call runs on, and the display the screen
// layer draws with. One Call is one run of hangdoor; tests build a Call on a machine of
// doubles and run a whole call in-process.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "doorkit/caller_keys.h"
#include "dropfiles/caller_record.h"
#include "platform/files/file_system.h"
#include "platform/machine.h"
#include "platform/serial/charset.h"
#include "platform/serial/serial_port.h"
#include "screen/display.h"
#include "screen/status_rows.h"

namespace doorkit {

struct ProgramIdentity {
  std::string programId;       // base name of the top-ten files, "NOSC"
  std::string productName;     // "Noosecraft"
  std::string productVersion;  // " v1.2", with its leading blank
};

// The door kit's call-wide values. Flags the drop files also carry hold -1/0; the kit's own
// flags (localMode, useFossil, ...) hold 1/0.
struct DoorState {
  std::int16_t localMode = 0;        // 1: no serial port, the console only
  std::int16_t useFossil = 0;        // 1: "/FD" on the command line
  std::int16_t irqNumber = 0;        // UART interrupt line; 0 lets the port use its standard one
  std::int16_t fossilStatus = 0;     // 0x1954 when the FOSSIL driver answered
  std::int16_t doorStartMinute = 0;  // hours * 60 + minutes when the door started
  std::int32_t lastActivity = 0;     // seconds of the day of the last accepted key
  std::int16_t timeAdjust = 0;       // minutes taken (+) or given (-) by the sysop and chat
  std::string commandLine;           // the command line, then its first word
  std::string crlf;                  // CR LF towards the caller
  std::string escChar;               // ESC
  std::string blank;                 // " "

  std::int16_t idleLimit = 0;  // keyboard time-out in seconds; below 60 means 300

  std::int16_t minutesInDoor = 0;  // time accounting of the last status refresh
  std::int16_t minutesOn = 0;
  std::int16_t minutesLeft = 0;
  std::int16_t helpLineShown = 0;
  std::int16_t chatActive = 0;

  // The caller's character set as the node chose it (HANGDOOR_CHARSET) and as the call uses it.
  platform::CharsetChoice charsetChoice = platform::CharsetChoice::kCp437;
  platform::CallerCharset callerCharset = platform::CallerCharset::kCp437;
};

struct Call {
  // The display reads the switches of this call; its clear screen redraws the status rows.
  explicit Call(platform::Machine& m);
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  platform::Machine& machine;
  ProgramIdentity identity;
  DoorState door;
  dropfiles::CallerRecord caller;
  screen::Display display;

  // The command line asked for a local game (LOCAL): no drop file was read, none is written.
  bool localCall = false;
  // The drop file's path came from the command line ("--drop-file"), not from line 1 of the
  // node configuration file.
  bool dropFileOnCommandLine = false;
  // The node configuration file, kept open from the start-up until the game has started (the
  // GTUSER.BBS loader reads its lines 5 and 6 after the first four).
  std::optional<platform::TextReader> configFile;
  // The carrier-loss handler, installed while carrier-loss trapping is armed. The door runs
  // it at its next step after the serial component raised the notification.
  std::function<void()> carrierLostHandler;
  // Set once the end of call or the error trap runs: nothing may start another ending.
  bool ending = false;
  // The caller's bytes on their way to InputLine.
  CallerKeys callerKeys;
  // The sysop's status line as last built, drawn again while its values stay the same.
  screen::KeptStatusRows statusRows;
};

}  // namespace doorkit
