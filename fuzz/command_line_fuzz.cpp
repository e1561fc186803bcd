// Feeds arbitrary bytes to the door's command-line reader; the first line of the input is the
// IRQ variable, the rest the command line. The whole line comes back upper case without
// leading blanks, its first word is part of it, and /FD and LOCAL are found wherever they are.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
  if (line.fossil != (line.whole.find("/FD") != std::string::npos)) __builtin_trap();
  if (line.local != (line.whole.find("LOCAL") != std::string::npos)) __builtin_trap();
  const std::string argument(raw);
  const char* argv[] = {"hangdoor", argument.c_str()};
  if (doorkit::JoinArguments(2, argv) != argument.c_str()) __builtin_trap();
  return 0;
}
