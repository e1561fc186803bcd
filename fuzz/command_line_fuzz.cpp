// Feeds arbitrary bytes to the door's command-line reader; the first line of the input is the
// IRQ variable, the rest the command line. The whole line comes back upper case without
// leading blanks, its first word is the path, /FD and LOCAL are found in the words after it
// (LOCAL also as the path's whole word) and never inside the path.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/command_line.h"
#include "platform/system/environment.h"

namespace {

class OneVariable final : public platform::Environment {
 public:
  explicit OneVariable(std::string irq) : irq_(std::move(irq)) {}
  std::optional<std::string> Get(std::string_view name) const override {
    if (name == "IRQ") return irq_;
    return std::nullopt;
  }

 private:
  std::string irq_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t lf = bytes.find('\n');
  const OneVariable env(std::string(bytes.substr(0, lf == std::string_view::npos ? 0 : lf)));
  const std::string_view raw = lf == std::string_view::npos ? bytes : bytes.substr(lf + 1);
  const doorkit::CommandLine line = doorkit::ParseCommandLine(raw, env);
  for (char c : line.whole) {
    if (c >= 'a' && c <= 'z') __builtin_trap();
  }
  if (!line.whole.empty() && line.whole.front() == ' ') __builtin_trap();
  std::vector<std::string_view> words;
  const std::string_view whole(line.whole);
  for (std::size_t at = 0; at < whole.size();) {
    const std::size_t end = std::min(whole.find(' ', at), whole.size());
    if (end > at) words.push_back(whole.substr(at, end - at));
    at = end + 1;
  }
  if (line.firstWord != (words.empty() ? std::string_view() : words[0])) __builtin_trap();
  if (line.fossil && whole.find("/FD") == std::string::npos) __builtin_trap();
  if (line.local && whole.find("LOCAL") == std::string::npos) __builtin_trap();
  if (whole.find(doorkit::kDropFileOption) == std::string::npos) {
    bool fossil = false;
    bool local = !words.empty() && words[0] == "LOCAL";
    for (std::size_t i = 1; i < words.size(); ++i) {
      fossil = fossil || words[i].find("/FD") != std::string_view::npos;
      local = local || words[i].find("LOCAL") != std::string_view::npos;
    }
    if (line.fossil != fossil || line.local != local || line.dropFile) __builtin_trap();
  }
  const std::string argument(raw);
  const char* argv[] = {"hangdoor", argument.c_str()};
  if (doorkit::JoinArguments(2, argv) != argument.c_str()) __builtin_trap();
  return 0;
}
