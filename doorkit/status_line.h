// The sysop's status rows (24 and 25 of the local console) and the call's time accounting,
// which every refresh of the status line brings up to date.
#pragma once

#include "doorkit/call.h"

namespace doorkit {

// minutesInDoor, minutesOn and minutesLeft from the clock, the logon minute, the caller's
// allowance and the sysop's adjustment; a call that passed midnight counts on past 1440.
void UpdateTimeAccounting(Call& call);

// Brings the time accounting up to date, then draws the status rows when the local display
// is on. (The two rows themselves are not drawn yet: only the accounting runs.)
void DrawStatusLine(Call& call);

}  // namespace doorkit
