// The main program of hangdoor: the order of everything the caller meets, and the game as a
// small state machine of category choice, words and commands.
#pragma once

#include <string_view>

#include "doorkit/call.h"
#include "game/game.h"

namespace game {

// The game's state machine from the table set-up on: category choice, words and the command
// keys, until the caller quits or runs out of points and the call ends.
[[noreturn]] void PlayGame(Game& game);

// Runs the whole call. Never returns normally: every path ends in the end of call or the
// error trap, which unwind as platform::ProgramExit.
[[noreturn]] void RunGame(doorkit::Call& call, std::string_view commandLine);

}  // namespace game
