// The sysop's function and cursor keys, read from the local keyboard inside InputLine.
#pragma once

#include <cstdint>

#include "doorkit/call.h"

namespace doorkit {

// Handles the local key whose code is `keyCode` (KeyCode: first byte + 256 x second).
// Returns true when the InputLine that read it must return at once, without its new line.
// (The sysop keys are not handled yet: every key is ignored.)
bool HandleSysopKey(Call& call, std::int32_t keyCode);

}  // namespace doorkit
