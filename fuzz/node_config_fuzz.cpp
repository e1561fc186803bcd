// The node configuration file on arbitrary bytes: four lines or input past end, then the
// optional GTUSER.BBS lines, whose port and node are never below 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "config/node_config.h"
#include "platform/system/environment.h"
#include "platform/system/errors.h"

namespace {

// Upper-case values only, so the finished path never holds a small letter.
class FuzzEnvironment final : public platform::Environment {
 public:
  std::optional<std::string> Get(std::string_view name) const override {
    if (name == "PCBDRIVE") return "C:";
    if (name == "PCBDIR") return "\\PCB";
    if (name == "PCBNODE") return "%PCBNODE%";
    return std::nullopt;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const FuzzEnvironment env;
  platform::TextReader reader(bytes);
  try {
    config::NodeConfig nodeConfig = config::ReadNodeConfig(reader, env);
    config::ReadGtUserLines(reader, nodeConfig);
    if (nodeConfig.comPort < 1 || nodeConfig.nodeNumber < 1) std::abort();
    for (char c : nodeConfig.dropFilePath) {
      if (c >= 'a' && c <= 'z') std::abort();
    }
    if (nodeConfig.sysopName != nodeConfig.sysopFirst + " " + nodeConfig.sysopLast) std::abort();
  } catch (const platform::DosError& error) {
    if (error.Number() != platform::dos_error::kInputPastEnd) std::abort();
  }
  (void)config::NodeConfigLines(bytes);
  return 0;
}
