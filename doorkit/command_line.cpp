// The door's command line.
#include "doorkit/command_line.h"

#include "platform/system/dos_text.h"
#include "platform/system/text_number.h"

namespace doorkit {

namespace {

std::int16_t Value(std::string_view text) {
  return platform::ToInt16(text);
}

}  // namespace

CommandLine ParseCommandLine(std::string_view raw, const platform::Environment& env) {
  CommandLine line;
  const std::size_t start = raw.find_first_not_of(' ');
  if (start != std::string_view::npos) line.whole = std::string(raw.substr(start));
  line.firstWordAsTyped = line.whole.substr(0, line.whole.find(' '));
  line.whole = platform::UpperCase(line.whole);
  const std::string& whole = line.whole;

  const std::size_t slash = whole.find('/');
  if (whole.find("%IRQ%") != std::string::npos &&
      (slash != std::string::npos || whole.find('*') != std::string::npos)) {
    line.irqNumber = Value(env.GetOr("IRQ"));
  } else if (slash != std::string::npos) {
    // The two characters after the first "/": "/5" is line 5, "/FD" reads as 0.
    line.irqNumber = Value(std::string_view(whole).substr(slash + 1, 2));
  }
  // A "*" without "%IRQ%" and without "/" names no interrupt line: the standard one is used.
  line.fossil = whole.find("/FD") != std::string::npos;
  line.local = whole.find("LOCAL") != std::string::npos;

  std::string first = whole.substr(0, whole.find(' '));
  const std::size_t end = first.find_last_not_of(' ');
  first.erase(end == std::string::npos ? 0 : end + 1);
  line.firstWord = std::move(first);
  return line;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace doorkit
