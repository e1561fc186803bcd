// The machine a call runs on: every platform service the door uses, passed explicitly.
// `log` is the sysop's log (syslog in the programs).
// The programs build one from the real services; tests build one from doubles.
#pragma once

#include "platform/console/console.h"
#include "platform/console/shell.h"
#include "platform/files/file_system.h"
#include "platform/serial/serial_port.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/system/log.h"
#include "platform/system/memory.h"
#include "platform/system/signals.h"
#include "platform/system/speaker.h"

namespace platform {

struct DosVersionInfo {
  int major = 5;
  int minor = 0;
};

struct Machine {
  Clock& clock;
  Environment& env;
  FileSystem& files;
  Console& console;
  SerialPort& port;
  Speaker& speaker;
  Shell& shell;
  Hangup& hangup;
  Log& log;
  Memory& memory;
  DosVersionInfo dosVersion{};
};

}  // namespace platform
