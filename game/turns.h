// The game proper: the play panel inside the main box, the judging of a letter and of a
// whole-word guess, and every change of the score. A right letter earns 10 and a wrong one
// costs 10, completing the word earns 25 more; a right whole-word guess earns 25 and a wrong
// one costs 5. Six wrong letters hang the caller, three wrong word guesses give up the word,
// and a wrong letter that leaves no points ends the game.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "doorkit/input.h"
#include "game/game.h"

namespace game {

// The letter board at the start of every word: every character a caller can try.
inline constexpr std::array<std::string_view, 3> kStartingLetterBoard = {
    "A B C D E F G H I J K L M",
    "N O P Q R S T U V W X Y Z",
    "  - 1 2 3 4 5 6 7 8 9 0  ",
};

// Word start: the board reset, and one "." in maskedWord per character of gameWord.
void StartWord(GameState& state);
// Puts c into maskedWord wherever gameWord has it and strikes c off the board with ".".
// True when the word holds c. The score is not touched.
bool RevealLetter(GameState& state, char c);

// Redraws the play panel and reads one entry (at most one character, possibly empty),
// returned upper case.
// An entry of the game's prompts inside the main box: read at the cursor, at most maxLen
// characters, echoed bright cyan on red, ended only by ENTER.
doorkit::LineInput EntryInput(int maxLen);

std::string ShowPlayScreen(Game& game);

enum class LetterResult { Right, Wrong, OutOfPoints };
// Judges the letter c (a lower-case letter counts as its capital). A letter tried before is
// judged again by the same rules.
LetterResult JudgeLetter(Game& game, char c);

// After a right letter: when nothing is left to reveal the win is shown, 25 points added and
// the picture reset for the next word, and the result is true.
bool CheckWordDone(Game& game);

enum class WordGuessResult { Won, Wrong, GivenUp };
// Asks for the whole word; the entry must equal the word exactly, blanks included, with
// lower case counting as capitals.
WordGuessResult GuessWord(Game& game);

}  // namespace game
