// The game's fixed screens and its two tunes: the welcome screen with the title in block
// letters, the question whether the caller's terminal plays ANSI music, the two help pages
// behind "@", the farewell screen after a quit, and the playing of a tune on the local
// speaker or as ANSI music to the caller.
#pragma once

#include <string_view>

#include "game/game.h"

namespace game {

// The tunes in the music-macro language of ANSI music, played after a right and after a
// wrong guess.
inline constexpr std::string_view kSuccessTune = "MBT160O3L8CDEDCDL4ECC";
inline constexpr std::string_view kFailTune = "MBO2L8EFO0L6A";

// Sets the game's successTune and failTune.
void SetTunes(Game& game);

// Clears to black, greets the caller and draws the title "NOOSE" / "CRAFT" in block letters.
void ShowWelcome(Game& game);

// Asks whether the caller's terminal plays ANSI music; only a plain "Y" or "y" says yes.
void AskAnsiMusic(Game& game);

// A local call plays the tune on the console's speaker whatever the caller answered; a
// remote call sends it as ANSI music only to a caller who said yes.
void PlayTune(Game& game, std::string_view tune);

// The two help pages, each waiting for ENTER, then the main box again with its title.
void ShowHelp(Game& game);

// The maker's name, slogan and contact lines on a black screen.
void ShowFarewell(Game& game);

}  // namespace game
