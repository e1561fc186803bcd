// The door's binding to the serial component: opening the caller's port as the start-up and
// the idle refresh do it, and carrier-loss trapping.
#pragma once

#include "doorkit/call.h"
#include "platform/files/file_system.h"

namespace doorkit {

// Opens comPort with the BBS's line settings and XON/XOFF plus RTS/CTS, by FOSSIL when /FD
// was given; tells the sysop when the FOSSIL driver does not answer, and carries on.
void OpenCallerPort(Call& call);

// While armed, the serial component's carrier-loss notification runs OnCarrierLost at the
// door's next step.
void ArmCarrierTrap(Call& call);
void DisarmCarrierTrap(Call& call);
// The door's next step: acts on a raised notification when the trap is armed.
void CheckCarrierTrap(Call& call);
// A wait for another node's lock that keeps watching the call: it sleeps on the caller's
// connection, so a hang-up or a stop signal ends the call through the carrier-loss road, and
// the time limit and the keyboard time-out end it with their messages (the drop file written
// back each time) instead of waiting on.
platform::LockWait CarrierWatchingWait(Call& call);

}  // namespace doorkit
