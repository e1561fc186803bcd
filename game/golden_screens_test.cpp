// The game's whole screens, on the sysop's console and on the caller's terminal, for an ANSI
// colour caller and a plain one, against the golden files in game/testdata/golden: the
// welcome, a game from the category list through the play panel and the help pages to the
// top ten, each gallows picture, and the farewell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gallows.h"
#include "game/golden_test_call.h"
#include "game/player_file.h"
#include "game/run_game.h"
#include "game/screens.h"
#include "platform/system/errors.h"

namespace game {
namespace {

using testing::CallerKind;
using testing::GameCall;
using testing::GoldenPath;
using testing::kCallerKinds;
using testing::PromptScript;

std::string Golden(std::string_view screen, const CallerKind& kind) {
  return GoldenPath(screen, kind).string();
}

TEST(GoldenScreens, Welcome) {
  for (const CallerKind& kind : kCallerKinds) {
    GameCall play;
    testing::SetCallerKind(play, kind);
    PromptScript script(play, {{Golden("welcome", kind), "N\r"}});
    ShowWelcome(play.game);
    AskAnsiMusic(play.game);
    EXPECT_EQ(script.StepsLeft(), 0u) << kind.name;
  }
}

// A game of the one word GIBBET in the first of three categories: two right letters and two
// wrong ones, both help pages, then the quit with the top ten list.
TEST(GoldenScreens, Game) {
  for (const CallerKind& kind : kCallerKinds) {
    GameCall play;
    testing::SetCallerKind(play, kind);
    play.call.identity = {"NOSC", "Noosecraft", " v1.2"};
    play.call.caller.userName = "JOHN DOE";
    play.WriteFile("Categor.eis",
                   "Gallows Words  GALLOWS "
                   "Knots          KNOTS   "
                   "Outlaws        OUTLAWS ");
    play.WriteFile("GALLOWS.dat", "gibbet         ");
    play.WriteFile("NOSC.BUL",
                   "NOSC.BLT\r\n"
                   " 480 ,Jack Ketch\r\n"
                   " 315 ,Calamity Jane\r\n"
                   " 140 ,Ned Kelly\r\n"
                   " 90 ,Billy The Kid\r\n"
                   " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n"
                   " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n");
    FindPlayer(play.game);
    PromptScript script(play, {
                                  {Golden("category_list", kind), "1\r"},
                                  {"", "g\r"},
                                  {"", "x\r"},
                                  {"", "b\r"},
                                  {"", "z\r"},
                                  {Golden("play_panel", kind), "@\r"},
                                  {Golden("help_page_1", kind), "\r"},
                                  {Golden("help_page_2", kind), "\r"},
                                  {"", "!\r"},
                                  {"", "Y"},
                                  {Golden("top_ten", kind), "\r"},
                              });
    EXPECT_THROW(PlayGame(play.game), platform::ProgramExit) << kind.name;
    EXPECT_EQ(script.StepsLeft(), 0u) << kind.name;
    EXPECT_EQ(play.game.state.score, 120) << kind.name;
  }
}

// Each picture drawn on a fresh screen as the game draws it after 0 to 6 wrong letters; the
// hanged figure goes over the fifth picture and waits for ENTER.
TEST(GoldenScreens, GallowsStages) {
  for (const CallerKind& kind : kCallerKinds) {
    for (int wrong = 0; wrong <= 5; ++wrong) {
      GameCall play;
      testing::SetCallerKind(play, kind);
      play.game.state.wrongLettersLeft = static_cast<std::int16_t>(6 - wrong);
      EXPECT_FALSE(DrawGallows(play.game));
      testing::ExpectGoldenScreens(play, GoldenPath("gallows_" + std::to_string(wrong), kind));
    }
    GameCall play;
    testing::SetCallerKind(play, kind);
    PromptScript script(play, {{Golden("gallows_6", kind), "\r"}});
    play.game.state.wrongLettersLeft = 1;
    DrawGallows(play.game);
    play.game.state.wrongLettersLeft = 0;
    EXPECT_TRUE(DrawGallows(play.game));
    EXPECT_EQ(script.StepsLeft(), 0u) << kind.name;
  }
}

TEST(GoldenScreens, Farewell) {
  for (const CallerKind& kind : kCallerKinds) {
    GameCall play;
    testing::SetCallerKind(play, kind);
    ShowFarewell(play.game);
    testing::ExpectGoldenScreens(play, GoldenPath("farewell", kind));
  }
}

}  // namespace
}  // namespace game
