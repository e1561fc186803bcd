// The gallows to the right of the main box: seven pictures of screen art that fill up as the
// caller's wrong letters for the current word mount, with a panel underneath counting them,
// and the message that the caller has been hung.
#pragma once

#include "game/game.h"

namespace game {

// Draws the picture for the state's wrongLettersLeft into rows 2-22, columns 54-77, yellow
// on blue. From 6 down to 1 the picture is complete by itself (any other value draws like
// 6); at 0 the hanged figure goes over the fifth picture, the caller is told and must press
// ENTER, and the result is true: the caller is hung.
bool DrawGallows(Game& game);

}  // namespace game
