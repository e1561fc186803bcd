// The door's command line: the node configuration file's path as the first word, "LOCAL"
// for a call at the console, "/FD" for the connection handed over by the BBS, and the UART's
// interrupt line as "/" and a number or "%IRQ%" with the IRQ variable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/environment.h"

namespace doorkit {

struct CommandLine {
  std::string whole;             // leading blanks removed, upper case
  std::string firstWord;         // the configuration file's path, trimmed
  std::string firstWordAsTyped;  // the same as the BBS spelled it
  bool local = false;            // "LOCAL" anywhere
  bool fossil = false;           // "/FD" anywhere
  std::int16_t irqNumber = 0;
};

CommandLine ParseCommandLine(std::string_view raw, const platform::Environment& env);

// The arguments of a program as one DOS command line: joined by single blanks.
std::string JoinArguments(int argc, const char* const* argv);

}  // namespace doorkit
