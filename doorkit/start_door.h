// The door's start-up: the DOS check, the command line, the node configuration file and the
// drop file (or the values of a local call), the status line and the caller's port; and the
// ANSI probe the game runs right after it.
#pragma once

#include <string_view>

#include "doorkit/call.h"
#include "platform/machine.h"

namespace doorkit {

// The DOS version: a DOS that reports major version 0 is version 1.
platform::DosVersionInfo DosVersion(const Call& call);

// Starts the call. `commandLine` is the program's arguments as one DOS command line.
void StartDoor(Call& call, std::string_view commandLine);

// Asks the caller's terminal for its cursor position; an answer means it understands ANSI.
void DetectAnsi(Call& call);

}  // namespace doorkit
