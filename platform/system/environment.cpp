// The process environment, read where the door needs it (IRQ, PCBDRIVE, COMSPEC, ...).
#include "platform/system/environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> ProcessEnvironment::Get(std::string_view name) const {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace platform
