// The gallows pictures on both screens against the golden screens of the stages, and the
// hanging.
#include "game/gallows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_test_call.h"
#include "game/golden_test_call.h"

namespace game {
namespace {

// Each sequence of drawings leaves both screens as the golden picture of one stage: a count
// of wrong letters draws its picture whole over whatever stood there, and a count out of range
// draws the empty gallows.
TEST(GallowsTest, ScreenShowsTheStagesForTheWrongLettersSoFar) {
  struct Case {
    const char* name;
    std::vector<int> lefts;  // wrongLettersLeft of each drawing, in order
    int wrongLetters;        // the stage whose golden screens the drawings leave
    bool hung;
  };
  const Case cases[] = {
      {"no wrong letter", {6}, 0, false},
      {"two wrong letters", {4}, 2, false},
      {"one wrong letter after another", {6, 5, 4, 3, 2, 1}, 5, false},
      {"six wrong letters", {1, 0}, 6, true},
      {"new word after three", {3, 6}, 0, false},
      {"out of range", {5, -1}, 0, false},
      {"out of range above", {2, 7}, 0, false},
  };
  const testing::CallerKind& ansi = testing::kCallerKinds[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::GameCall play;
    testing::SetCallerKind(play, ansi);
    const std::string golden =
        testing::GoldenPath("gallows_" + std::to_string(c.wrongLetters), ansi).string();
    // The hung picture is pinned while the door waits for ENTER.
    testing::PromptScript script(play, {{c.hung ? golden : "", "\r"}});
    bool hung = false;
    for (int left : c.lefts) {
      play.game.state.wrongLettersLeft = static_cast<std::int16_t>(left);
      hung = DrawGallows(play.game);
    }
    EXPECT_EQ(hung, c.hung);
    EXPECT_EQ(script.StepsLeft(), c.hung ? 0u : 1u) << "ENTER asked for only when hung";
    if (!c.hung) testing::ExpectGoldenScreens(play, golden);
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
