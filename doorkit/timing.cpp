// Fixed waits of the door kit.
#include "doorkit/timing.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/system/clock.h"

namespace doorkit {

void Pause(Call& call, int seconds) {
  // Zero or less returns at once, with held output still unsent and the screen not refreshed.
  if (seconds <= 0) return;
  call.machine.port.SendHeldOutput();  // what came before the pause is on the line during it
  call.machine.console.Present();
  platform::Pause(call.machine.clock, call.machine.hangup, seconds);
}

void WaitForLocalKey(Call& call, int seconds) {
  platform::Machine& machine = call.machine;
  // Widening before the multiplication keeps a large count of seconds from overflowing int.
  const std::int64_t deadline = machine.clock.MonotonicMs() + std::int64_t{seconds} * 1000;
  machine.port.SendHeldOutput();
  for (;;) {
    // Tested before the deadline, so a key already waiting is consumed even when seconds is 0.
    if (!machine.console.ReadKey().empty() || machine.hangup.Signalled()) return;
    const std::int64_t left = deadline - machine.clock.MonotonicMs();
    if (left <= 0) return;
    machine.console.Present();
    platform::WaitFd fd{machine.console.PollFd()};
    // A negative descriptor gives an empty span. Sleeps last at most 100 ms, so 250 ms left means
    // 100, 100 and 50.
    machine.clock.Wait(std::span<const platform::WaitFd>(&fd, fd.fd >= 0 ? 1 : 0),
                       static_cast<int>(std::min<std::int64_t>(left, 100)));
  }
}

}  // namespace doorkit
