// The sysop chat: F10 breaks into any prompt, both sides type on a cleared screen in light
// green, the sysop's ESC ends it, the chat's minutes are given back to the caller, and the
// caller finds the screen and the half-typed line as they were.
#pragma once

#include "doorkit/call.h"

namespace doorkit {

// Runs one chat from the key handling of an InputLine; returns to it when the chat is over.
void SysopChat(Call& call);

}  // namespace doorkit
