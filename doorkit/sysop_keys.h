// The sysop's function and cursor keys, read from the local keyboard inside InputLine: time
// and security level, the BBS switches that go back into the drop file, the help line, the
// shell, the local display, the chat and the drop of the caller. Bytes from the caller never
// come here.
#pragma once

#include <cstdint>

#include "doorkit/call.h"

namespace doorkit {

// Handles the local key whose code is `keyCode` (KeyCode: first byte + 256 x second); a code
// the table does not hold does nothing. Returns true when the InputLine that read it must
// return at once, without its new line (ESC during a chat).
bool HandleSysopKey(Call& call, std::int32_t keyCode);

// Takes `minutes` from the caller (gives them when negative) through timeAdjust, which stays
// within its 16 bits however often the sysop presses a time key.
void AdjustTime(Call& call, int minutes);

// F5: the sysop's shell on the console's terminal, then the caller's screen given back.
void ShellToDos(Call& call);

// F9: the local display off (the console cleared) or on again (the status rows redrawn).
void ToggleLocalDisplay(Call& call);

}  // namespace doorkit
