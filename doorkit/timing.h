// Fixed waits of the door kit.
#pragma once

#include "doorkit/call.h"

namespace doorkit {

// Waits n seconds, each counted as 18 ticks of the PC timer; reads neither keyboard nor
// modem. The local screen is brought up to date first.
void Pause(Call& call, int seconds);

// Waits up to `seconds`, or until the sysop presses a key or SIGHUP or SIGTERM comes.
void WaitForLocalKey(Call& call, int seconds);

}  // namespace doorkit
