// doorcfg's command line. With no arguments the full-screen utility runs; --help (-h) shows
// the usage and --version (-V) the version; with the five values the node's file is written
// straight away, for sysops who set up many nodes from a script. The values pass the same checks as
// the fields: none may be blank, the node takes digits only, the path is upper-cased as typing it
// would be, and no value may be longer than its field. A value arrives as UTF-8 and is stored in
// code page 437 as the form stores what is typed; one with a control character (a CR LF would
// split it over two lines of the file) or a character code page 437 lacks is refused, and so is
// an option given twice. Pure: the arguments in, what to do out.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "doorcfg/doorcfg_form.h"

namespace doorcfg {

struct DoorcfgCommand {
  enum class Mode { kInteractive, kHelp, kVersion, kWrite, kBad };
  Mode mode = Mode::kInteractive;
  FieldTexts fields;  // kWrite: the values, each padded to its field
  std::string error;  // kBad: what was wrong
};

// The arguments after the program's name.
DoorcfgCommand ParseDoorcfgCommand(std::span<const std::string_view> args);

std::string_view DoorcfgUsage();

}  // namespace doorcfg
