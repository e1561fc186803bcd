// The main program of hangdoor: the order of everything the caller meets, and the game as a
// small state machine of category choice, words and commands.
#pragma once

#include <string_view>

#include "screen/call.h"

namespace game {

// Runs the whole call. Never returns normally: every path ends in the end of call or the
// error trap, which unwind as platform::ProgramExit.
[[noreturn]] void RunGame(screen::Call& call, std::string_view commandLine);

}  // namespace game
