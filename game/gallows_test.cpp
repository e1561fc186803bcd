// The gallows pictures on the local screen, cell by cell against the stage tables.
#include "game/gallows.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/game_test_call.h"

namespace game {
namespace {

struct StageLine {
  int firstRow;
  int lastRow;
  const char* text;  // UTF-8 look-alikes of the code page 437 frame characters
};

// clang-format off
const std::vector<std::vector<StageLine>> kStages = {
    {  // stage 0
        {2, 2, "          ╔══╦══╦══╦══╗ "},
        {3, 3, "          ╠══╩══╩══╩═╗║ "},
        {4, 4, "       ╔══╩══╗       ║║ "},
        {5, 7, "       ║     ║       ║║ "},
        {8, 8, "       ╚═════╝       ║║ "},
        {9, 18, "                     ║║ "},
        {19, 19, " ╔═══════════════════╝║ "},
        {20, 20, " ║  You Only Have: 6  ║ "},
        {21, 21, " ║  Guesses Left!!    ║ "},
        {22, 22, " ╚════════════════════╝ "},
    },
    {  // stage 1
        {5, 5, "       ║^┌───┐^║       ║║ "},
        {6, 6, "       ║^│^}0 0}^│^║       ║║ "},
        {7, 7, "       ║^│^}---}^│^║       ║║ "},
        {8, 8, "       ╚^└┐ ┌┘^╝       ║║ "},
        {20, 20, " ║      Guess #1      ║ "},
        {21, 21, " ║  Still got 5 Left  ║ "},
    },
    {  // stage 2
        {9, 9, "      ^───┘ └───^      ║║ "},
        {10, 10, "      ^┐^   }0}   ^┌^      ║║ "},
        {11, 13, "      ^│^   }0}   ^│^      ║║ "},
        {14, 14, "      ^│  ┌─┐  │^      ║║ "},
        {20, 20, " ║      Guess #2      ║ "},
        {21, 21, " ║    Only 4 to Go    ║ "},
    },
    {  // stage 3
        {9, 9, "   ^┌─────┘ └───^      ║║ "},
        {10, 10, "   ^│ ┌┐^   }0}   ^┌^      ║║ "},
        {11, 12, "   ^│ ││^   }0}   ^│^      ║║ "},
        {13, 13, "   ^└─┘│^   }0}   ^│^      ║║ "},
        {14, 14, "      ^│  ┌─┐  │^      ║║ "},
        {20, 20, " ║      Guess #3      ║ "},
        {21, 21, " ║   Half way There   ║ "},
    },
    {  // stage 4
        {9, 9, "   ^┌─────┘ └─────┐^   ║║ "},
        {10, 10, "   ^│ ┌┐^   }0}   ^┌┐ │^   ║║ "},
        {11, 12, "   ^│ ││^   }0}   ^││ │^   ║║ "},
        {13, 13, "   ^└─┘│^   }0}   ^│└─┘^   ║║ "},
        {14, 14, "      ^│  ┌─┐  │^      ║║ "},
        {20, 20, " ║      Guess #4      ║ "},
        {21, 21, " ║  Got most of YOU!  ║ "},
    },
    {  // stage 5
        {14, 14, "      ^│  ┌─┐  │^      ║║ "},
        {15, 16, "      ^│  │^           ║║ "},
        {17, 17, "   ^┌──┘  │^           ║║ "},
        {18, 18, "   ^└─────┘^           ║║ "},
        {20, 20, " ║      Guess #5      ║ "},
        {21, 21, " ║    Getting YOU!    ║ "},
    },
    {  // stage 6
        {6, 6, "       ║^│^}- -}^│^║       ║║ "},
        {7, 7, "       ║^│^}...}^│^║       ║║ "},
        {14, 14, "      ^│  ┌─┐  │^      ║║ "},
        {15, 16, "      ^│  │ │  │^      ║║ "},
        {17, 17, "   ^┌──┘  │ │  └──┐^   ║║ "},
        {18, 18, "   ^└─────┘ └─────┘^   ║║ "},
        {20, 20, " ║      Guess #6      ║ "},
        {21, 21, " ║    YOU ARE HUNG    ║ "},
    },
};
// clang-format on

// One screen cell as the picture should leave it.
struct Expected {
  unsigned char ch = ' ';
  unsigned char attr = 0;
};
using Picture = std::map<std::pair<int, int>, Expected>;

unsigned char Cp437(char32_t c) {
  static const std::map<char32_t, unsigned char> kFrame = {
      {U'╔', 0xC9}, {U'╗', 0xBB}, {U'╚', 0xC8}, {U'╝', 0xBC}, {U'═', 0xCD},
      {U'║', 0xBA}, {U'╦', 0xCB}, {U'╩', 0xCA}, {U'╠', 0xCC}, {U'┌', 0xDA},
      {U'┐', 0xBF}, {U'└', 0xC0}, {U'┘', 0xD9}, {U'─', 0xC4}, {U'│', 0xB3}};
  if (c < 0x80) return static_cast<unsigned char>(c);
  return kFrame.at(c);
}

std::u32string Decode(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// Lays a stage over the picture: yellow on blue, "^...^" bright red, "}...}" bright white.
void Overlay(Picture& picture, int stage) {
  for (const StageLine& line : kStages[static_cast<std::size_t>(stage)]) {
    for (int row = line.firstRow; row <= line.lastRow; ++row) {
      int column = 54;
      unsigned char attr = 0x1E;
      for (char32_t c : Decode(line.text)) {
        if (c == U'^' || c == U'}') {
          const unsigned char code = c == U'^' ? 0x1C : 0x1F;
          attr = attr == code ? 0x1E : code;
          continue;
        }
        picture[{row, column++}] = {Cp437(c), attr};
      }
      EXPECT_EQ(column, 78) << "stage " << stage << " row " << row;
    }
  }
}

TEST(GallowsTest, ScreenShowsTheStagesForTheWrongLettersSoFar) {
  struct Case {
    const char* name;
    std::vector<int> lefts;  // wrongLettersLeft of each drawing, in order
    std::vector<int> stages;
    bool hung;
  };
  const Case cases[] = {
      {"no wrong letter", {6}, {0}, false},
      {"two wrong letters", {4}, {0, 1, 2}, false},
      {"six wrong letters", {1, 0}, {0, 1, 2, 3, 4, 5, 6}, true},
      {"new word after three", {3, 6}, {0}, false},
      {"out of range", {5, -1}, {0}, false},
  };
  for (const Case& c : cases) {
    testing::GameCall play;
    play.Type("\r");  // ENTER after the hung message
    bool hung = false;
    for (int left : c.lefts) {
      play.game.state.wrongLettersLeft = static_cast<std::int16_t>(left);
      hung = DrawGallows(play.game);
    }
    EXPECT_EQ(hung, c.hung) << c.name;

    Picture picture;
    for (int stage : c.stages) Overlay(picture, stage);
    for (int row = 2; row <= 22; ++row) {
      for (int column = 54; column <= 77; ++column) {
        const Expected want = picture.at({row, column});
        const platform::Cell got = play.At(row, column);
        EXPECT_EQ(got.ch, want.ch) << c.name << " at " << row << "," << column;
        EXPECT_EQ(got.attr, want.attr) << c.name << " at " << row << "," << column;
      }
    }
  }
}

TEST(GallowsTest, HangingTellsTheCallerAndWaitsForEnter) {
  testing::GameCall play;
  play.game.state.wrongLettersLeft = 0;
  play.Type("\r");
  EXPECT_TRUE(DrawGallows(play.game));
  const std::string message = "You are DEAD.. no points this game!";
  EXPECT_EQ(play.Text(21, 10, static_cast<int>(message.size())), message);
  for (int column = 10; column < 10 + static_cast<int>(message.size()); ++column) {
    const bool dead = column >= 18 && column < 22;
    // Yellow on red blinking; the colour-coded piece has a colour run of its own.
    EXPECT_EQ(play.At(21, column).attr, dead ? 0x4F : 0xCE) << column;
  }
  EXPECT_NE(play.Sent().find("ENTER"), std::string::npos);
}

}  // namespace
}  // namespace game
