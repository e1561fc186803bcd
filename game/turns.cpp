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

constexpr int kRed = 4;
constexpr int kBlack = 0;

enum Flags : unsigned { kPlain = 0, kNewLine = 1, kCodes = 2, kBlink = 4 };

void Print(Game& game, std::string_view text, int row, int column, int foreground, int background,
           unsigned flags) {
  screen::ShowText(game.call, text,
                   {.foreground = foreground,
                    .background = background,
                    .blink = (flags & kBlink) != 0,
                    .row = row,
                    .column = column,
                    .newLine = (flags & kNewLine) != 0,
                    .colourCodes = (flags & kCodes) != 0});
}

// Moves the score by `points`. A score that would pass the 32 bits it is kept in is BASIC's
// "Overflow" to the error trap; the score keeps its value, so nothing wrapped is stored.
void AddPoints(GameState& state, std::int32_t points) {
  std::int32_t sum = 0;
  if (__builtin_add_overflow(state.score, points, &sum)) {
    throw platform::DosError(platform::dos_error::kOverflow, "score overflow");
  }
  state.score = sum;
}

void Clear(Game& game, int row, int column, int count) {
  screen::ClearSpan(game.call, row, column, count, kRed);
}

void ShowCurrentWord(Game& game) {
  Print(game, "Current Word is: > }" + game.state.maskedWord + "}", 14, 14, 14, kRed, kCodes);
}

}  // namespace

void StartWord(GameState& state) {
  std::copy(kStartingLetterBoard.begin(), kStartingLetterBoard.end(), state.letterBoard.begin());
  state.maskedWord.assign(state.gameWord.size(), '.');
}

bool RevealLetter(GameState& state, char c) {
  bool found = false;
  state.maskedWord.resize(state.gameWord.size(), '.');
  for (std::size_t i = 0; i < state.gameWord.size(); ++i) {
    if (state.gameWord[i] == c) {
      state.maskedWord[i] = c;
      found = true;
    }
  }
  for (std::string& line : state.letterBoard) std::replace(line.begin(), line.end(), c, '.');
  return found;
}

doorkit::LineInput EntryInput(int maxLen) {
  doorkit::LineInput input;
  input.maxLen = maxLen;
  input.echoFg = 11;
  input.echoBg = kRed;
  return input;
}

std::string ShowPlayScreen(Game& game) {
  const GameState& state = game.state;
  for (int row : {4, 5, 7, 9, 10, 11, 14, 15, 18, 19}) Clear(game, row, 4, 48);

  Print(game, "Current Score is: > `" + platform::NumberText(state.score) + "`", 4, 14, 15, kRed,
        kNewLine | kCodes);
  Print(game, "The Category is: > `" + state.categoryTitle + "` ", 5, 14, 15, kRed,
        kNewLine | kCodes);
  Print(game, "Letters left are: ", 7, 19, 15, kRed, kNewLine);
  for (int line = 0; line < 3; ++line) {
    Print(game, state.letterBoard[static_cast<std::size_t>(line)], 9 + line, 15, 14, kRed,
          kNewLine);
  }
  Print(game, "[{?{]=Category  [{#{]=Color On/Off  [{!{]=Quit Game", 18, 5, 11, kRed, kCodes);
  Print(game, "[{&{]=Bulletin  [{${]=Guess Word    [{@{]=Help Me", 19, 5, 11, kRed, kCodes);
  ShowCurrentWord(game);
  Print(game, "Guess a Letter? > ", 15, 15, 15, kRed, kPlain);

  doorkit::InputLine(game.call, EntryInput(1));
  return platform::UpperCase(game.call.door.inputText);
}

LetterResult JudgeLetter(Game& game, char c) {
  GameState& state = game.state;
  if (RevealLetter(state, platform::UpperChar(c))) {
    AddPoints(state, 10);
    PlayTune(game, game.successTune);
    return LetterResult::Right;
  }
  PlayTune(game, game.failTune);
  Print(game, "Wrong Guess!", 21, 22, 14, kRed, kBlink);
  AddPoints(state, -10);
  doorkit::Pause(game.call, 1);
  Clear(game, 21, 22, 15);
  --state.wrongLettersLeft;
  if (state.score <= 0) {
    Print(game, " You have 0 Points and Cannot Continue to Play! ", 21, 4, 14, kBlack, kBlink);
    doorkit::PressEnter(game.call);
    return LetterResult::OutOfPoints;
  }
  return LetterResult::Wrong;
}

bool CheckWordDone(Game& game) {
  GameState& state = game.state;
  if (state.maskedWord.find('.') != std::string::npos) return false;
  PlayTune(game, game.successTune);
  ShowCurrentWord(game);
  Print(game, "You got it, the word is > " + state.gameWord, 21, 11, 15, kRed, kBlink);
  AddPoints(state, 25);
  doorkit::PressEnter(game.call);
  Clear(game, 14, 4, 48);
  Clear(game, 21, 4, 49);
  state.wrongLettersLeft = 6;
  DrawGallows(game);
  return true;
}

WordGuessResult GuessWord(Game& game) {
  GameState& state = game.state;
  Print(game, "What is the word? > ", 20, 12, 11, kRed, kCodes);
  doorkit::InputLine(game.call, EntryInput(15));

  if (platform::UpperCase(game.call.door.inputText) == state.gameWord) {
    PlayTune(game, game.successTune);
    ShowCurrentWord(game);  // the mask as it stands, not revealed
    Print(game, "You got it, the word is > " + state.gameWord, 21, 14, 15, kRed, kBlink | kCodes);
    doorkit::PressEnter(game.call);
    AddPoints(state, 25);
    state.wrongLettersLeft = 6;
    DrawGallows(game);
    return WordGuessResult::Won;
  }

  PlayTune(game, game.failTune);
  AddPoints(state, -5);
  Print(game, "Wrong Guess on that word!", 21, 18, 14, kRed, kPlain);
  doorkit::PressEnter(game.call);
  ++state.wrongWordGuesses;
  Clear(game, 20, 12, 38);
  Clear(game, 21, 18, 32);
  if (state.wrongWordGuesses >= 3) {
    Print(game, "You had the Three attempts allowed!", 21, 10, 14, kRed, kPlain);
    doorkit::PressEnter(game.call);
    state.wrongLettersLeft = 6;
    DrawGallows(game);
    return WordGuessResult::GivenUp;
  }
  DrawGallows(game);
  return WordGuessResult::Wrong;
}

}  // namespace game
