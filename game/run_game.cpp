// The game's start-up order, state machine and command table.
#include "game/run_game.h"

#include <new>

#include "doorkit/end_call.h"
#include "doorkit/input.h"
#include "doorkit/start_door.h"
#include "game/categories.h"
#include "game/gallows.h"
#include "game/game.h"
#include "game/player_file.h"
#include "game/screens.h"
#include "game/top_ten.h"
#include "game/turns.h"
#include "platform/system/errors.h"
#include "screen/boxes.h"
#include "screen/show_text.h"

namespace game {

namespace {

enum class State { TableSetUp, CategoryChoice, NewWord, Play, Bulletin, Help, Quit };

constexpr int kRed = 4;
constexpr int kWhite = 15;

State AfterLetter(Game& game, char letter) {
  switch (JudgeLetter(game, letter)) {
    case LetterResult::Right:
      return CheckWordDone(game) ? State::NewWord : State::Play;
    case LetterResult::OutOfPoints:
      // Checked before the gallows: a sixth wrong letter that also empties the score ends
      // the game without the hung picture.
      return State::Quit;
    case LetterResult::Wrong:
      break;
  }
  return DrawGallows(game) ? State::TableSetUp : State::Play;
}

// The command table of the Play state, in the order the entry is compared.
State Play(Game& game) {
  const std::string entry = ShowPlayScreen(game);
  if (entry == ".") {
    screen::TextStyle style;
    style.foreground = kWhite;
    style.background = kRed;
    style.blink = true;
    style.row = 21;
    style.column = 10;
    style.colourCodes = true;
    screen::ShowText(game.call.display, "You -> CANNOT <- use a (.) Period (.)", style);
    doorkit::PressEnter(game.call);
    screen::ClearSpan(game.call.display, 21, 4, 48, kRed);
    return State::Play;
  }
  if (entry == "&") return State::Bulletin;
  if (entry == "?") {
    RedrawMainBox(game);
    return State::CategoryChoice;
  }
  if (entry == "$") {
    return GuessWord(game) == WordGuessResult::Wrong ? State::Play : State::NewWord;
  }
  if (entry == "#") {
    dropfiles::CallerRecord& caller = game.call.caller;
    caller.colourFlag = caller.colourFlag == -1 ? 0 : -1;
    DrawGallows(game);
    RedrawMainBox(game);
    return State::Play;
  }
  if (entry.empty() || entry == " ") {
    DrawGallows(game);
    return State::Play;
  }
  if (entry == "!") return State::Quit;
  if (entry == "@") return State::Help;
  std::string letter;
  for (char ch : entry) {
    if (ch != ' ') letter += ch;
  }
  return AfterLetter(game, letter.empty() ? ' ' : letter[0]);
}

}  // namespace

void PlayGame(Game& game) {
  doorkit::Call& call = game.call;
  GameState& state = game.state;
  State next = State::TableSetUp;
  for (;;) {
    switch (next) {
      case State::TableSetUp:
        RedrawMainBox(game);
        state.wrongLettersLeft = 6;
        DrawGallows(game);
        next = State::CategoryChoice;
        break;
      case State::CategoryChoice:
        if (ChooseCategory(game) == 0) {
          next = State::Quit;
        } else {
          RedrawMainBox(game);  // wipes the list
          next = State::NewWord;
        }
        break;
      case State::NewWord:
        screen::ClearSpan(call.display, 20, 4, 49, kRed);
        screen::ClearSpan(call.display, 21, 4, 49, kRed);
        if (!PickWord(game)) {
          // The word file went away during the call: back to the list, on a clean box as
          // after "?", since a won or given-up word leaves the play panel standing.
          RedrawMainBox(game);
          next = State::CategoryChoice;
          break;
        }
        state.wrongLettersLeft = 6;
        state.wrongWordGuesses = 0;
        DrawGallows(game);
        next = State::Play;
        break;
      case State::Play:
        next = Play(game);
        break;
      case State::Bulletin:
        SavePlayerScore(game);
        UpdateTopTen(game, state.score);
        ShowTopTen(game, false);
        screen::ClearScreen(call.display, 0);
        RedrawMainBox(game, " Noosecraft ");
        DrawGallows(game);
        next = State::Play;
        break;
      case State::Help:
        ShowHelp(game);
        next = State::Play;
        break;
      case State::Quit:
        SavePlayerScore(game);
        UpdateTopTen(game, state.score);
        ShowTopTen(game, true);
        ShowFarewell(game);
        screen::NewLines(call.display, 1);
        doorkit::EndCall(call, "Y");
    }
  }
}

void RunGame(doorkit::Call& call, std::string_view commandLine) {
  call.identity = {"NOSC", "Noosecraft", " v1.2"};
  // The error trap: every run-time failure from here on is shown, logged and ends the program.
  try {
    doorkit::StartDoor(call, commandLine);
    call.configFile.reset();
    doorkit::DetectAnsi(call);
    Game game(call);
    FindPlayer(game);
    SetTunes(game);
    ShowWelcome(game);
    AskAnsiMusic(game);
    PlayGame(game);
  } catch (const platform::DosError& error) {
    doorkit::ReportError(call, error.Number(), error.Location());
  } catch (const std::bad_alloc&) {
    doorkit::ReportError(call, 7, 0);  // Out of Memory
  }
}

}  // namespace game
