// The game's start-up order, state machine and command table.
#include "game/run_game.h"

#include <cstdint>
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
#include "platform/system/fixed_text.h"
#include "screen/boxes.h"
#include "screen/show_text.h"

namespace game {

namespace {

enum class State { TableSetUp, CategoryChoice, NewWord, Play, Bulletin, Help, Quit };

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

// The command handlers of the Play state: each runs its command and returns the state the
// game goes to, normally the table's.
State ChangeState(Game&, State next) {
  return next;
}

State RefusePeriod(Game& game, State next) {
  screen::ShowText(game.call.display, "You -> CANNOT <- use a (.) Period (.)",
                   InBox(screen::kWhite).At(21, 10).Blinking().Coded());
  doorkit::PressEnter(game.call);
  screen::ClearSpan(game.call.display, 21, 4, 48, kBoxColour);
  return next;
}

State ChooseAgain(Game& game, State next) {
  RedrawMainBox(game);
  return next;
}

State GuessTheWord(Game& game, State next) {
  return GuessWord(game) == WordGuessResult::Wrong ? State::Play : next;
}

State ToggleColour(Game& game, State next) {
  dropfiles::CallerRecord& caller = game.call.caller;
  caller.colourFlag = caller.colourFlag == -1 ? 0 : -1;
  DrawGallows(game);
  RedrawMainBox(game);
  return next;
}

State RedrawGallows(Game& game, State next) {
  DrawGallows(game);
  return next;
}

// The handlers by name, so that the table holds no addresses (a table of them would be
// relocated in every process).
enum class Handler : std::uint8_t {
  kChangeState,
  kRefusePeriod,
  kChooseAgain,
  kGuessTheWord,
  kToggleColour,
  kRedrawGallows
};

State Run(Handler handler, Game& game, State next) {
  switch (handler) {
    case Handler::kChangeState:
      return ChangeState(game, next);
    case Handler::kRefusePeriod:
      return RefusePeriod(game, next);
    case Handler::kChooseAgain:
      return ChooseAgain(game, next);
    case Handler::kGuessTheWord:
      return GuessTheWord(game, next);
    case Handler::kToggleColour:
      return ToggleColour(game, next);
    case Handler::kRedrawGallows:
      return RedrawGallows(game, next);
  }
  return next;
}

struct Command {
  platform::FixedText<1> entry;
  Handler handler;
  State next;
};

// The command table of the Play state, in the order the entry is compared. Any other entry
// is a letter guess: its first character that is not a blank.
// clang-format off
constexpr Command kCommands[] = {
    {".", Handler::kRefusePeriod, State::Play},
    {"&", Handler::kChangeState, State::Bulletin},
    {"?", Handler::kChooseAgain, State::CategoryChoice},
    {"$", Handler::kGuessTheWord, State::NewWord},
    {"#", Handler::kToggleColour, State::Play},
    {"", Handler::kRedrawGallows, State::Play},
    {" ", Handler::kRedrawGallows, State::Play},
    {"!", Handler::kChangeState, State::Quit},
    {"@", Handler::kChangeState, State::Help},
};
// clang-format on

State Play(Game& game) {
  const std::string entry = ShowPlayScreen(game);
  for (const Command& command : kCommands) {
    if (command.entry == entry) return Run(command.handler, game, command.next);
  }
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
        screen::ClearSpan(call.display, 20, 4, 49, kBoxColour);
        screen::ClearSpan(call.display, 21, 4, 49, kBoxColour);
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
        screen::ClearScreen(call.display, screen::kBlack);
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
    doorkit::ReportError(call, error.Number(), error.Location(), error.what());
  } catch (const std::bad_alloc&) {
    doorkit::ReportError(call, 7, 0, "out of memory");
  }
}

}  // namespace game
