// doorcfg, the sysop's utility that writes each node's configuration file: the full-screen
// run on the machine's console (the node question, the four fields, "Is This Correct?", the
// write and "Make a Configuration File for Another Node?"), and the write itself, shared with
// the form a script runs from the command line.
#pragma once

#include <string_view>

#include "doorcfg/doorcfg_form.h"
#include "platform/files/file_system.h"
#include "platform/machine.h"

namespace doorcfg {

// What doorcfg says after an error end, on a new line once the terminal is given back.
inline constexpr std::string_view kCouldNotCreate = "could not create config file";

// Runs the utility on machine.console until the sysop wants no other node (exit code 0), or
// until Esc, a stop signal (SIGHUP, SIGTERM, and SIGINT once InstallStopSignalHandlers is in)
// or a file that cannot be written ends it (exit code 1). The text screen is put back as it
// was found either way; the caller gives back the terminal and, on 1, says kCouldNotCreate.
int RunDoorcfg(platform::Machine& machine);

// Writes the node's file in the current directory: a new file beside any old one, renamed
// over it, so a failed write never leaves half a file. Throws platform::DosError.
void WriteNodeFile(const platform::FileSystem& files, const FieldTexts& fields);

}  // namespace doorcfg
