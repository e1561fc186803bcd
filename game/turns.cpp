// The play panel, the judging of letters and whole-word guesses, and the score they move.
#include "game/turns.h"

#include <algorithm>

#include "doorkit/input.h"
#include "doorkit/timing.h"
#include "game/gallows.h"
#include "game/screens.h"
#include "platform/system/dos_text.h"
#include "platform/system/errors.h"
#include "platform/system/text_number.h"
#include "screen/boxes.h"
#include "screen/show_text.h"

namespace game {

namespace {

using screen::kLightCyan;
using screen::kWhite;
using screen::kYellow;

// Moves the score by `points`. A score that would pass the 32 bits it is kept in is BASIC's
// "Overflow" to the error trap; the score keeps its value, so nothing wrapped is stored.
void AddPoints(GameState& state, std::int32_t points) {
  // The builtin forms the exact sum and reports whether it fits, so the throw comes before
  // state.score is touched. 2,147,483,637 plus 10 is stored as 2,147,483,647, while 2,147,483,638
  // plus 10 throws. Deductions pass through the same check.
  std::int32_t sum = 0;
  if (__builtin_add_overflow(state.score, points, &sum)) {
    throw platform::DosError(platform::dos_error::kOverflow, "score overflow");
  }
  state.score = sum;
}

void Clear(Game& game, int row, int column, int count) {
  screen::ClearSpan(game.call.display, row, column, count, kBoxColour);
}

void ShowCurrentWord(Game& game) {
  screen::ShowText(game.call.display, "Current Word is: > }" + game.state.maskedWord + "}",
                   InBox(kYellow).At(14, 14).Coded());
}

}  // namespace

// gameWord must be set first, because the mask takes its length from it. Only the board and the
// mask are reset; the score, wrongLettersLeft and wrongWordGuesses stay as they are.
void StartWord(GameState& state) {
  std::copy(kStartingLetterBoard.begin(), kStartingLetterBoard.end(), state.letterBoard.begin());
  state.maskedWord.assign(state.gameWord.size(), '.');
}

// The comparison is exact, so c must already be a capital; JudgeLetter sees to that. The result
// comes from gameWord and not from the mask, so a letter revealed earlier is found again.
bool RevealLetter(GameState& state, char c) {
  bool found = false;
  // Keeps the mask as long as gameWord, so index i is valid in both; characters already revealed
  // survive.
  state.maskedWord.resize(state.gameWord.size(), '.');
  for (std::size_t i = 0; i < state.gameWord.size(); ++i) {
    if (state.gameWord[i] == c) {
      state.maskedWord[i] = c;
      found = true;
    }
  }
  // The board is struck whether or not the word holds c, so wrong letters disappear from it too.
  for (std::string& line : state.letterBoard) std::replace(line.begin(), line.end(), c, '.');
  return found;
}

doorkit::LineInput EntryInput(int maxLen) {
  doorkit::LineInput input;
  input.maxLen = maxLen;
  input.echoStyle = screen::Text(kLightCyan, kBoxColour);
  return input;
}

std::string ShowPlayScreen(Game& game) {
  const GameState& state = game.state;
  // The rows are wiped before drawing, because a shorter text such as a score falling from 100 to
  // 90 would leave old characters behind it.
  for (int row : {4, 5, 7, 9, 10, 11, 14, 15, 18, 19}) Clear(game, row, 4, 48);

  screen::ShowText(game.call.display,
                   "Current Score is: > `" + platform::NumberText(state.score) + "`",
                   InBox(kWhite).At(4, 14).Line().Coded());
  screen::ShowText(game.call.display, "The Category is: > `" + state.categoryTitle + "` ",
                   InBox(kWhite).At(5, 14).Line().Coded());
  screen::ShowText(game.call.display, "Letters left are: ", InBox(kWhite).At(7, 19).Line());
  for (int line = 0; line < 3; ++line) {
    screen::ShowText(game.call.display, state.letterBoard[static_cast<std::size_t>(line)],
                     InBox(kYellow).At(9 + line, 15).Line());
  }
  screen::ShowText(game.call.display, "[{?{]=Category  [{#{]=Color On/Off  [{!{]=Quit Game",
                   InBox(kLightCyan).At(18, 5).Coded());
  screen::ShowText(game.call.display, "[{&{]=Bulletin  [{${]=Guess Word    [{@{]=Help Me",
                   InBox(kLightCyan).At(19, 5).Coded());
  ShowCurrentWord(game);
  // Drawn last so that the cursor stands behind this prompt when InputLine reads there.
  screen::ShowText(game.call.display, "Guess a Letter? > ", InBox(kWhite).At(15, 15));

  return platform::UpperCase(doorkit::InputLine(game.call, EntryInput(1)));
}

LetterResult JudgeLetter(Game& game, char c) {
  GameState& state = game.state;
  if (RevealLetter(state, platform::UpperChar(c))) {
    AddPoints(state, 10);
    PlayTune(game, game.successTune);
    return LetterResult::Right;
  }
  PlayTune(game, game.failTune);
  screen::ShowText(game.call.display, "Wrong Guess!", InBox(kYellow).At(21, 22).Blinking());
  AddPoints(state, -10);
  doorkit::Pause(game.call, 1);
  Clear(game, 21, 22, 15);
  // The allowance drops before the score is tested, so a sixth wrong letter that also empties the
  // score returns OutOfPoints with wrongLettersLeft at 0.
  --state.wrongLettersLeft;
  // Only a wrong letter is tested for this. A score of -2 left by a wrong word guess can still
  // recover to 8 with a right letter.
  if (state.score <= 0) {
    screen::ShowText(game.call.display, " You have 0 Points and Cannot Continue to Play! ",
                     screen::Text(kYellow).At(21, 4).Blinking());
    doorkit::PressEnter(game.call);
    return LetterResult::OutOfPoints;
  }
  return LetterResult::Wrong;
}

bool CheckWordDone(Game& game) {
  GameState& state = game.state;
  // A "." in the mask means a character still hidden. A blank in gameWord is masked too, so NEW
  // YORK stays open as NEW.YORK after all its letters.
  if (state.maskedWord.find('.') != std::string::npos) return false;
  PlayTune(game, game.successTune);
  // The panel was drawn before the last letter was judged, so the mask is drawn again to show the
  // full word.
  ShowCurrentWord(game);
  screen::ShowText(game.call.display, "You got it, the word is > " + state.gameWord,
                   InBox(kWhite).At(21, 11).Blinking());
  AddPoints(state, 25);
  doorkit::PressEnter(game.call);
  Clear(game, 14, 4, 48);
  Clear(game, 21, 4, 49);
  // The allowance is restored before DrawGallows, which draws the picture for its current value.
  state.wrongLettersLeft = 6;
  DrawGallows(game);
  return true;
}

WordGuessResult GuessWord(Game& game) {
  GameState& state = game.state;
  screen::ShowText(game.call.display, "What is the word? > ", InBox(kLightCyan).At(20, 12).Coded());
  // Only the entry is turned to capitals, so gameWord must already hold them.
  if (platform::UpperCase(doorkit::InputLine(game.call, EntryInput(15))) == state.gameWord) {
    PlayTune(game, game.successTune);
    ShowCurrentWord(game);  // the mask as it stands, not revealed
    screen::ShowText(game.call.display, "You got it, the word is > " + state.gameWord,
                     InBox(kWhite).At(21, 14).Blinking().Coded());
    doorkit::PressEnter(game.call);
    AddPoints(state, 25);
    state.wrongLettersLeft = 6;
    DrawGallows(game);
    return WordGuessResult::Won;
  }

  PlayTune(game, game.failTune);
  AddPoints(state, -5);
  screen::ShowText(game.call.display, "Wrong Guess on that word!", InBox(kYellow).At(21, 18));
  doorkit::PressEnter(game.call);
  // Counted before the test below, so the guess that raises it from 2 to 3 is the one that gives
  // up the word. A win leaves the count alone.
  ++state.wrongWordGuesses;
  // The 38 cells cover the 20 of the prompt and the 15 an entry can echo.
  Clear(game, 20, 12, 38);
  Clear(game, 21, 18, 32);
  if (state.wrongWordGuesses >= 3) {
    screen::ShowText(game.call.display, "You had the Three attempts allowed!",
                     InBox(kYellow).At(21, 10));
    doorkit::PressEnter(game.call);
    state.wrongLettersLeft = 6;
    DrawGallows(game);
    return WordGuessResult::GivenUp;
  }
  // Short of the third miss the letter allowance is unchanged, so the same stage is drawn again.
  DrawGallows(game);
  return WordGuessResult::Wrong;
}

}  // namespace game
