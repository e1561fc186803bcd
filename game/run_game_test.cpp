// The game's state machine driven by a caller's keys from the table set-up to the end of the
// call: the command keys, the order of the zero-points and hung checks, and the score stored.
#include "game/run_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/game_test_call.h"
#include "game/player_file.h"
#include "platform/system/errors.h"

namespace game {
namespace {

// One category of the one word CAT, so every draw is known in advance.
struct Game1 {
  Game1() {
    play.WriteFile("Categor.eis", "Test Words     TEST    ");
    play.WriteFile("TEST.dat", "cat            ");
    // Clear of the status refresh at :30 for the few seconds a game pauses.
    play.machine.clock.Set({1993, 1, 2, 14, 5, 1, 0});
    play.call.caller.userName = "JOHN DOE";
    play.machine.clock.onWait = [this] {
      play.Sent();  // keeps the caller's side of the line drained
      if (onWait) onWait();
    };
  }

  // Plays from the table set-up until the call ends; false when it never did.
  bool Run(std::int32_t score, std::string_view keys) {
    FindPlayer(play.game);
    play.game.state.score = score;
    play.Type(keys);
    try {
      PlayGame(play.game);
    } catch (const platform::ProgramExit&) {
      return true;
    }
    return false;
  }

  int Count(std::string_view text) {
    const std::string& sent = play.Sent();
    int count = 0;
    for (std::size_t at = sent.find(text); at != std::string::npos; at = sent.find(text, at + 1)) {
      ++count;
    }
    return count;
  }

  std::int32_t StoredScore() {
    return DecodePlayerRecord(play.machine.files.ReadAll(kPlayerFileName)).score;
  }

  testing::GameCall play;
  std::function<void()> onWait;
};

constexpr std::string_view kCategoryPrompt = "Please select a category? [Q=Quit] > ";
constexpr std::string_view kLetterPrompt = "Guess a Letter? > ";
constexpr std::string_view kHung = "no points this game!";
constexpr std::string_view kNoPoints = " You have 0 Points and Cannot Continue to Play! ";

TEST(PlayGameTest, CommandsAndTransitions) {
  struct Case {
    const char* name;
    std::int32_t score;
    const char* keys;  // "\r" is ENTER; the last "n" declines the top-ten list at the quit
    std::int32_t finalScore;
    int categoryPrompts;
    int letterPrompts;
    int lettersLeft;
    std::vector<std::string_view> shown;
    std::vector<std::string_view> notShown;
    int colourFlag = -1;
  };
  // clang-format off
  const Case cases[] = {
      {"q at the first prompt", 120, "q\rn", 120, 1, 0, 6, {}, {kLetterPrompt}},
      {"empty and blank entries", 120, "1\r\r \r!\rn", 120, 1, 3, 6, {}, {"Wrong Guess!"}},
      {"period refused", 120, "1\r.\r\r!\rn", 120, 1, 2, 6,
       {"You -> CANNOT <- use a (.) Period (.)"}, {"Wrong Guess!"}},
      {"? drops the word", 120, "1\rz\r?\r1\r!\rn", 110, 2, 3, 6, {}, {}},
      {"# once", 120, "1\r#\r!\rn", 120, 1, 2, 6, {}, {}, 0},
      {"# twice", 120, "1\r#\r#\r!\rn", 120, 1, 3, 6, {}, {}, -1},
      {"! mid-word", 120, "1\rc\r!\rn", 130, 1, 2, 6, {}, {}},
      {"word won, a new word", 120, "1\rc\ra\rt\r\r!\rn", 175, 1, 4, 6,
       {"You got it, the word is > CAT"}, {}},
      {"hung, then a category again", 120, "1\rb\rd\re\rf\rg\rh\r\rq\rn", 60, 2, 6, 6,
       {kHung, "YOU ARE HUNG"}, {kNoPoints}},
      {"sixth wrong letter at 10", 60, "1\rb\rd\re\rf\rg\rh\r\rn", 0, 1, 6, 0,
       {kNoPoints}, {kHung, "YOU ARE HUNG"}},
      {"wrong word never ends the game", 3, "1\r$\rdog\r\rz\r\rn", -12, 1, 2, 5,
       {kNoPoints}, {}},
      {"third wrong word, a new word", 120, "1\r$\rdog\r\r$\rdog\r\r$\rdog\r\r\r!\rn", 105, 1, 4, 6,
       {"You had the Three attempts allowed!"}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    Game1 game;
    ASSERT_TRUE(game.Run(c.score, c.keys)) << c.name;
    EXPECT_EQ(game.Count("Would you like to see the Top Ten List?"), 1) << c.name << ": quit";
    EXPECT_EQ(game.Count("Keyboard timeout"), 0) << c.name << ": every key was read";
    EXPECT_EQ(game.play.game.state.score, c.finalScore) << c.name;
    EXPECT_EQ(game.StoredScore(), c.finalScore) << c.name;
    EXPECT_EQ(game.Count(kCategoryPrompt), c.categoryPrompts) << c.name;
    EXPECT_EQ(game.Count(kLetterPrompt), c.letterPrompts) << c.name;
    EXPECT_EQ(game.play.game.state.wrongLettersLeft, c.lettersLeft) << c.name;
    for (std::string_view text : c.shown) EXPECT_EQ(game.Count(text), 1) << c.name << ": " << text;
    for (std::string_view text : c.notShown) {
      EXPECT_EQ(game.Count(text), 0) << c.name << ": " << text;
    }
    EXPECT_EQ(game.play.call.caller.colourFlag, c.colourFlag) << c.name;
  }
}

TEST(PlayGameTest, WordFileGoneBeforeTheNextWordClearsThePanelForTheList) {
  Game1 game;
  std::string panelAtList;
  // The caller waits at the win's ENTER while the sysop deletes the word file, and again at
  // the category prompt that follows the refusal.
  game.onWait = [&] {
    testing::GameCall& play = game.play;
    if (play.Text(21, 11, 29) == "You got it, the word is > CAT" &&
        std::filesystem::remove(play.dir.Path() / "TEST.dat")) {
      play.Type("\r");
    } else if (panelAtList.empty() && game.Count(kCategoryPrompt) == 2) {
      panelAtList = play.Row(15);
      play.Type("q\rn");
    }
  };
  ASSERT_TRUE(game.Run(120, "1\rc\ra\rt\r"));
  EXPECT_EQ(game.Count("No Words in that Category!"), 1);
  EXPECT_EQ(game.Count(kCategoryPrompt), 2);
  ASSERT_EQ(panelAtList.size(), 80u);
  EXPECT_EQ(panelAtList.substr(2, 50), std::string(50, ' ')) << "the letter prompt is wiped";
  EXPECT_EQ(game.StoredScore(), 175);
}

}  // namespace
}  // namespace game
