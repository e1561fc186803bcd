// Fixed waits of the door kit.
#include "doorkit/timing.h"

#include "platform/system/clock.h"

namespace doorkit {

void Pause(Call& call, int seconds) {
  if (seconds <= 0) return;
  call.machine.port.SendHeldOutput();  // what came before the pause is on the line during it
  call.machine.console.Present();
  platform::Pause(call.machine.clock, seconds);
}

}  // namespace doorkit
