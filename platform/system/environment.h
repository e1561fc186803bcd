// Environment variables (IRQ, PCBDRIVE, HANGDOOR_DRIVE_C, ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Looks up variables by name behind an interface, so callers need not depend on the process
// environment.
class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> Get(std::string_view name) const = 0;
  // The fallback serves only an absent variable; one that is set but empty comes back empty.
  std::string GetOr(std::string_view name, std::string_view fallback = {}) const {
    auto value = Get(name);
    return value ? *value : std::string(fallback);
  }
};

class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> Get(std::string_view name) const override;
};

}  // namespace platform
