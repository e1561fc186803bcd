// The door's command line.
#include "doorkit/command_line.h"

#include <vector>

#include "platform/system/dos_text.h"
#include "platform/system/text_number.h"

namespace doorkit {

namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = line.find_first_not_of(' ');
  while (at != std::string_view::npos) {
    const std::size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    at = end == std::string_view::npos ? end : line.find_first_not_of(' ', end);
  }
  return words;
}

bool Holds(std::string_view word, std::string_view part) {
  return word.find(part) != std::string_view::npos;
}

}  // namespace

CommandLine ParseCommandLine(std::string_view raw, const platform::Environment& env) {
  CommandLine line;
  const std::size_t start = raw.find_first_not_of(' ');
  if (start != std::string_view::npos) line.whole = std::string(raw.substr(start));
  line.firstWordAsTyped = line.whole.substr(0, line.whole.find(' '));
  line.whole = platform::UpperCase(line.whole);

  const std::vector<std::string_view> words = Words(line.whole);
  if (words.empty()) return line;
  line.firstWord = std::string(words[0]);
  line.local = words[0] == "LOCAL";

  // The switch words: every word after the path but the drop-file option and its path. Within
  // them the DOS forms read as they always did ("/12/FD", "*%IRQ%").
  std::vector<std::string_view> switches;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == kDropFileOption) {
      line.dropFile = i + 1 < words.size() ? std::string(words[++i]) : std::string();
    } else if (word.starts_with(kDropFileOption) && word[kDropFileOption.size()] == '=') {
      line.dropFile = std::string(word.substr(kDropFileOption.size() + 1));
    } else {
      switches.push_back(word);
    }
  }

  bool slash = false;
  bool star = false;
  bool irqVariable = false;
  std::optional<std::string_view> afterFirstSlash;
  for (const std::string_view word : switches) {
    if (const std::size_t at = word.find('/'); at != std::string_view::npos) {
      slash = true;
      // The two characters after the first "/": "/5" is line 5, "/FD" reads as 0.
      if (!afterFirstSlash) afterFirstSlash = word.substr(at + 1, 2);
    }
    star = star || Holds(word, "*");
    irqVariable = irqVariable || Holds(word, "%IRQ%");
    line.fossil = line.fossil || Holds(word, "/FD");
    line.local = line.local || Holds(word, "LOCAL");
  }
  if (irqVariable && (slash || star)) {
    line.irqNumber = platform::ToInt16(env.GetOr("IRQ"));
  } else if (afterFirstSlash) {
    line.irqNumber = platform::ToInt16(*afterFirstSlash);
  }
  // A "*" without "%IRQ%" and without "/" names no interrupt line: the standard one is used.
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
