// Feeds arbitrary bytes from a caller to the serial component over a socketpair, as a BBS hands
// a native door its caller. XON and XOFF never arrive as input, every other byte arrives in
// order, and output is held exactly when the last flow byte was an XOFF.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial/stream_port.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/system/signals.h"

namespace {

class NoEnvironment final : public platform::Environment {
 public:
  std::optional<std::string> Get(std::string_view) const override { return std::nullopt; }
};

class NoHangup final : public platform::Hangup {
 public:
  bool Signalled() const override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
  {
    NoEnvironment env;
    platform::SystemClock clock;
    NoHangup hangup;
    platform::StreamPort port(env, clock, hangup, ends[0], ends[0]);
    std::int16_t status = 0;
    port.Open(1, status, 0, 0, 0, 3, true);
    if (::write(ends[1], data, size) != static_cast<ssize_t>(size)) __builtin_trap();

    std::string expected;
    bool paused = false;
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] == 19) {
        paused = true;
      } else if (data[i] == 17) {
        paused = false;
      } else {
        expected += static_cast<char>(data[i]);
      }
    }
    std::string got;
    while (port.BytesWaiting()) got += static_cast<char>(port.ReadByte());
    if (got != expected) __builtin_trap();
    port.SendText("x");
    if (port.OutputHeld() != paused) __builtin_trap();
    if (port.CarrierLossRaised()) __builtin_trap();
  }
  ::close(ends[0]);
  ::close(ends[1]);
  return 0;
}
