// The sysop's status rows (24 and 25 of the local console) and the call's time accounting,
// which every refresh of the status line brings up to date. The rows are built by the screen
// layer from the values gathered here.
#pragma once

#include "doorkit/call.h"
#include "screen/status_rows.h"

namespace doorkit {

// minutesInDoor, minutesOn and minutesLeft from the clock, the logon minute, the caller's
// allowance and the sysop's adjustment; a call that passed midnight counts on past 1440.
// Minutes left stay within 0 to 32767 however much time the sysop gave.
void UpdateTimeAccounting(Call& call);

// What the status line and the help line show of this call.
screen::StatusLineValues StatusLineValuesOf(Call& call);
screen::HelpLineValues HelpLineValuesOf(const Call& call);

// Brings the time accounting up to date, then, when the local display is on, draws the status
// line (and so replaces a help line that was shown).
void DrawStatusLine(Call& call);

// Switches rows 24 and 25 between the status line and the help line of the sysop's keys.
// With the local display off only the switch flips, so the next toggle draws the status line.
void ToggleStatusHelp(Call& call);

}  // namespace doorkit
