// The game's main box: rows 2-22, columns 2-53, a single frame white on red, filled with
// blanks white on red, no shadow; with a title in its top edge when one is named.
#include <string>

#include "game/game.h"
#include "screen/boxes.h"

namespace game {

void RedrawMainBox(Game& game, std::string_view title) {
  screen::Box box;
  box.top = 2;
  box.left = 2;
  box.bottom = 22;
  box.right = 53;
  box.style = 1;
  box.frameForeground = 15;
  box.frameBackground = 4;
  box.fillForeground = 15;
  box.fillBackground = 4;
  box.fillCharacter = ' ';
  box.title = std::string(title);
  box.titleForeground = 15;
  box.titleBackground = 4;
  screen::DrawBox(game.call.display, box);
}

}  // namespace game
