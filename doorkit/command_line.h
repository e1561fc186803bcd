// The door's command line: the node configuration file's path as the first word, "LOCAL"
// for a call at the console, "/FD" for the connection handed over by the BBS, the UART's
// interrupt line as "/" and a number or "%IRQ%" with the IRQ variable, and "--drop-file PATH"
// for a drop file the BBS writes where it chooses. The switches are words after the path (or
// LOCAL alone): a Unix path holds slashes and may hold "local" or "fd", and none of it is a
// switch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/environment.h"

namespace doorkit {

// The option that names the drop file; no DOS command line of a door began a word with "--".
inline constexpr std::string_view kDropFileOption = "--DROP-FILE";

struct CommandLine {
  std::string whole;             // leading blanks removed, upper case
  std::string firstWord;         // the configuration file's path, trimmed
  std::string firstWordAsTyped;  // the same as the BBS spelled it
  bool local = false;            // "LOCAL" alone, or in a word after the path
  bool fossil = false;           // "/FD" in a word after the path
  std::int16_t irqNumber = 0;
  // "--drop-file PATH" (or "--drop-file=PATH") after the path: the drop file to read instead of
  // the one line 1 of the configuration file names. Empty text when the option has no path.
  std::optional<std::string> dropFile;
};

CommandLine ParseCommandLine(std::string_view raw, const platform::Environment& env);

// The arguments of a program as one DOS command line: joined by single blanks.
std::string JoinArguments(int argc, const char* const* argv);

}  // namespace doorkit
