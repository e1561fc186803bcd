// The gallows pictures as code page 437 screen art, one constexpr table per stage, and the
// drawing of the picture that belongs to the number of wrong letters left. Inside a line a
// part between two "^" shows bright red and a part between two "}" bright white; both are
// colour-switch characters and take no place on screen, so every line fills 24 columns.
#include "game/gallows.h"

#include <span>
#include <string_view>

#include "doorkit/input.h"
#include "platform/system/fixed_text.h"
#include "screen/show_text.h"

namespace game {

namespace {

constexpr int kColumn = 54;
constexpr screen::TextStyle kArt = screen::Text(screen::kYellow, screen::kBlue);

// One line of a stage, printed on every row from firstRow to lastRow.
struct GallowsLine {
  int firstRow;
  int lastRow;
  platform::FixedText<40> text;
  bool colourCodes;
};

// Empty gallows and the counter panel.
constexpr GallowsLine kStage0[] = {
    //           ╔══╦══╦══╦══╗
    {2, 2, "          \xC9\xCD\xCD\xCB\xCD\xCD\xCB\xCD\xCD\xCB\xCD\xCD\xBB ", false},
    //           ╠══╩══╩══╩═╗║
    {3, 3, "          \xCC\xCD\xCD\xCA\xCD\xCD\xCA\xCD\xCD\xCA\xCD\xBB\xBA ", false},
    //        ╔══╩══╗       ║║
    {4, 4, "       \xC9\xCD\xCD\xCA\xCD\xCD\xBB       \xBA\xBA ", false},
    //        ║     ║       ║║
    {5, 7, "       \xBA     \xBA       \xBA\xBA ", false},
    //        ╚═════╝       ║║
    {8, 8, "       \xC8\xCD\xCD\xCD\xCD\xCD\xBC       \xBA\xBA ", false},
    //                      ║║
    {9, 18, "                     \xBA\xBA ", false},
    //  ╔═══════════════════╝║
    {19, 19,
     " \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\xBA ",
     false},
    //  ║  You Only Have: 6  ║
    {20, 20, " \xBA  You Only Have: 6  \xBA ", true},
    //  ║  Guesses Left!!    ║
    {21, 21, " \xBA  Guesses Left!!    \xBA ", true},
    //  ╚════════════════════╝
    {22, 22,
     " \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC ",
     false},
};

// The head.
constexpr GallowsLine kStage1[] = {
    //        ║^┌───┐^║       ║║
    {5, 5, "       \xBA^\xDA\xC4\xC4\xC4\xBF^\xBA       \xBA\xBA ", true},
    //        ║^│^}0 0}^│^║       ║║
    {6, 6, "       \xBA^\xB3^}0 0}^\xB3^\xBA       \xBA\xBA ", true},
    //        ║^│^}---}^│^║       ║║
    {7, 7, "       \xBA^\xB3^}---}^\xB3^\xBA       \xBA\xBA ", true},
    //        ╚^└┐ ┌┘^╝       ║║
    {8, 8, "       \xC8^\xC0\xBF \xDA\xD9^\xBC       \xBA\xBA ", true},
    //  ║      Guess #1      ║
    {20, 20, " \xBA      Guess #1      \xBA ", true},
    //  ║  Still got 5 Left  ║
    {21, 21, " \xBA  Still got 5 Left  \xBA ", true},
};

// The body.
constexpr GallowsLine kStage2[] = {
    //       ^───┘ └───^      ║║
    {9, 9, "      ^\xC4\xC4\xC4\xD9 \xC0\xC4\xC4\xC4^      \xBA\xBA ", true},
    //       ^┐^   }0}   ^┌^      ║║
    {10, 10, "      ^\xBF^   }0}   ^\xDA^      \xBA\xBA ", true},
    //       ^│^   }0}   ^│^      ║║
    {11, 13, "      ^\xB3^   }0}   ^\xB3^      \xBA\xBA ", true},
    //       ^│  ┌─┐  │^      ║║
    {14, 14, "      ^\xB3  \xDA\xC4\xBF  \xB3^      \xBA\xBA ", true},
    //  ║      Guess #2      ║
    {20, 20, " \xBA      Guess #2      \xBA ", true},
    //  ║    Only 4 to Go    ║
    {21, 21, " \xBA    Only 4 to Go    \xBA ", true},
};

// The first arm.
constexpr GallowsLine kStage3[] = {
    //    ^┌─────┘ └───^      ║║
    {9, 9, "   ^\xDA\xC4\xC4\xC4\xC4\xC4\xD9 \xC0\xC4\xC4\xC4^      \xBA\xBA ", true},
    //    ^│ ┌┐^   }0}   ^┌^      ║║
    {10, 10, "   ^\xB3 \xDA\xBF^   }0}   ^\xDA^      \xBA\xBA ", true},
    //    ^│ ││^   }0}   ^│^      ║║
    {11, 12, "   ^\xB3 \xB3\xB3^   }0}   ^\xB3^      \xBA\xBA ", true},
    //    ^└─┘│^   }0}   ^│^      ║║
    {13, 13, "   ^\xC0\xC4\xD9\xB3^   }0}   ^\xB3^      \xBA\xBA ", true},
    //       ^│  ┌─┐  │^      ║║
    {14, 14, "      ^\xB3  \xDA\xC4\xBF  \xB3^      \xBA\xBA ", true},
    //  ║      Guess #3      ║
    {20, 20, " \xBA      Guess #3      \xBA ", true},
    //  ║   Half way There   ║
    {21, 21, " \xBA   Half way There   \xBA ", true},
};

// The second arm.
constexpr GallowsLine kStage4[] = {
    //    ^┌─────┘ └─────┐^   ║║
    {9, 9, "   ^\xDA\xC4\xC4\xC4\xC4\xC4\xD9 \xC0\xC4\xC4\xC4\xC4\xC4\xBF^   \xBA\xBA ", true},
    //    ^│ ┌┐^   }0}   ^┌┐ │^   ║║
    {10, 10, "   ^\xB3 \xDA\xBF^   }0}   ^\xDA\xBF \xB3^   \xBA\xBA ", true},
    //    ^│ ││^   }0}   ^││ │^   ║║
    {11, 12, "   ^\xB3 \xB3\xB3^   }0}   ^\xB3\xB3 \xB3^   \xBA\xBA ", true},
    //    ^└─┘│^   }0}   ^│└─┘^   ║║
    {13, 13, "   ^\xC0\xC4\xD9\xB3^   }0}   ^\xB3\xC0\xC4\xD9^   \xBA\xBA ", true},
    //       ^│  ┌─┐  │^      ║║
    {14, 14, "      ^\xB3  \xDA\xC4\xBF  \xB3^      \xBA\xBA ", true},
    //  ║      Guess #4      ║
    {20, 20, " \xBA      Guess #4      \xBA ", true},
    //  ║  Got most of YOU!  ║
    {21, 21, " \xBA  Got most of YOU!  \xBA ", true},
};

// The first leg.
constexpr GallowsLine kStage5[] = {
    //       ^│  ┌─┐  │^      ║║
    {14, 14, "      ^\xB3  \xDA\xC4\xBF  \xB3^      \xBA\xBA ", true},
    //       ^│  │^           ║║
    {15, 16, "      ^\xB3  \xB3^           \xBA\xBA ", true},
    //    ^┌──┘  │^           ║║
    {17, 17, "   ^\xDA\xC4\xC4\xD9  \xB3^           \xBA\xBA ", true},
    //    ^└─────┘^           ║║
    {18, 18, "   ^\xC0\xC4\xC4\xC4\xC4\xC4\xD9^           \xBA\xBA ", true},
    //  ║      Guess #5      ║
    {20, 20, " \xBA      Guess #5      \xBA ", true},
    //  ║    Getting YOU!    ║
    {21, 21, " \xBA    Getting YOU!    \xBA ", true},
};

// Hanged: the dead face and both legs, drawn over the fifth picture.
constexpr GallowsLine kStage6[] = {
    //        ║^│^}- -}^│^║       ║║
    {6, 6, "       \xBA^\xB3^}- -}^\xB3^\xBA       \xBA\xBA ", true},
    //        ║^│^}...}^│^║       ║║
    {7, 7, "       \xBA^\xB3^}...}^\xB3^\xBA       \xBA\xBA ", true},
    //       ^│  ┌─┐  │^      ║║
    {14, 14, "      ^\xB3  \xDA\xC4\xBF  \xB3^      \xBA\xBA ", true},
    //       ^│  │ │  │^      ║║
    {15, 16, "      ^\xB3  \xB3 \xB3  \xB3^      \xBA\xBA ", true},
    //    ^┌──┘  │ │  └──┐^   ║║
    {17, 17, "   ^\xDA\xC4\xC4\xD9  \xB3 \xB3  \xC0\xC4\xC4\xBF^   \xBA\xBA ", true},
    //    ^└─────┘ └─────┘^   ║║
    {18, 18, "   ^\xC0\xC4\xC4\xC4\xC4\xC4\xD9 \xC0\xC4\xC4\xC4\xC4\xC4\xD9^   \xBA\xBA ", true},
    //  ║      Guess #6      ║
    {20, 20, " \xBA      Guess #6      \xBA ", true},
    //  ║    YOU ARE HUNG    ║
    {21, 21, " \xBA    YOU ARE HUNG    \xBA ", true},
};

constexpr std::span<const GallowsLine> kStages[] = {kStage0, kStage1, kStage2, kStage3,
                                                    kStage4, kStage5, kStage6};
constexpr int kHungStage = 6;

void DrawStage(Game& game, int stage) {
  for (const GallowsLine& line : kStages[stage]) {
    for (int row = line.firstRow; row <= line.lastRow; ++row) {
      const screen::TextStyle style = kArt.At(row, kColumn).Line();
      screen::ShowText(game.call.display, line.text, line.colourCodes ? style.Coded() : style);
    }
  }
}

}  // namespace

bool DrawGallows(Game& game) {
  const int left = game.state.wrongLettersLeft;
  if (left == 0) {
    DrawStage(game, kHungStage);
    screen::ShowText(game.call.display, "You are }DEAD}.. no points this game!",
                     InBox(screen::kYellow).At(21, 10).Blinking().Coded());
    doorkit::PressEnter(game.call);
    return true;
  }
  // Each wrong letter adds one stage: 5 left shows stages 0-1, 1 left stages 0-5.
  const int lastStage = (left >= 1 && left <= 5) ? 6 - left : 0;
  for (int stage = 0; stage <= lastStage; ++stage) DrawStage(game, stage);
  return false;
}

}  // namespace game
