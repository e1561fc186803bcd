// The game's main box: a single frame white on red, filled with blanks white on red, no
// shadow; with a title in its top edge when one is named.
#include <string>

#include "game/game.h"
#include "screen/boxes.h"

namespace game {

void RedrawMainBox(Game& game, std::string_view title) {
  screen::Box box;
  box.top = kMainBox.top;
  box.left = kMainBox.left;
  box.bottom = kMainBox.bottom;
  box.right = kMainBox.right;
  box.style = 1;
  box.frameForeground = screen::kWhite;
  box.frameBackground = kBoxColour;
  box.fillForeground = screen::kWhite;
  box.fillBackground = kBoxColour;
  box.fillCharacter = ' ';
  box.title = std::string(title);
  box.titleForeground = screen::kWhite;
  box.titleBackground = kBoxColour;
  screen::DrawBox(game.call.display, box);
}

}  // namespace game
