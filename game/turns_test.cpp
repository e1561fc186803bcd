// The play panel, letter and whole-word judging, and every score change of a turn.
#include "game/turns.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/game_test_call.h"
#include "platform/system/errors.h"
#include "screen/show_text.h"

namespace game {
namespace {

// A call with `word` drawn and started, the gallows at six.
struct Turn {
  Turn(std::string word, std::int32_t score) {
    GameState& state = play.game.state;
    state.gameWord = std::move(word);
    state.score = score;
    state.wrongLettersLeft = 6;
    state.categoryTitle = "ANIMALS";
    // Called after gameWord is set, since the mask is sized from it.
    StartWord(state);
  }
  GameState& State() { return play.game.state; }
  // Searches all the output sent so far, so it finds a message even after it was wiped; play.Text
  // shows what is still on the screen.
  bool SentHas(std::string_view text) { return play.Sent().find(text) != std::string::npos; }
  testing::GameCall play;
};

// Runs RevealLetter without a screen. The cases cover a repeated letter in the word, the same
// guess twice, a miss, a hyphen, digits and an inner blank.
TEST(RevealLetterTest, MaskAndBoardFollowTheGuess) {
  struct Case {
    const char* word;
    std::string guesses;
    const char* mask;
    std::vector<std::string> board;  // lines to check; an empty one is not checked
    bool lastFound;
  };
  const Case cases[] = {
      {"EERIE",
       "E",
       "EE..E",
       {"A B C D . F G H I J K L M", "N O P Q R S T U V W X Y Z", "  - 1 2 3 4 5 6 7 8 9 0  "},
       true},
      {"EERIE", "EE", "EE..E", {"A B C D . F G H I J K L M"}, true},
      {"EERIE", "Z", ".....", {{}, "N O P Q R S T U V W X Y ."}, false},
      {"T-REX", "-0", ".-...", {{}, {}, "  . 1 2 3 4 5 6 7 8 9 .  "}, false},
      {"R2D2", "2", ".2.2", {{}, {}, "  - 1 . 3 4 5 6 7 8 9 0  "}, true},
      {"NEW YORK", "NEWYORK", "NEW.YORK", {}, true},
  };
  // Every case starts from a fresh state, so letters struck off the board in one case can't affect
  // the next.
  for (const Case& c : cases) {
    GameState state;
    state.gameWord = c.word;
    StartWord(state);
    EXPECT_EQ(state.maskedWord, std::string(state.gameWord.size(), '.')) << c.word;
    bool found = false;
    // found is overwritten by each guess, so only the last one is compared. For T-REX with "-0"
    // the hyphen is a hit, but the 0 that follows makes the expected result false.
    for (char g : c.guesses) found = RevealLetter(state, g);
    EXPECT_EQ(found, c.lastFound) << c.word << " " << c.guesses;
    EXPECT_EQ(state.maskedWord, c.mask) << c.word << " " << c.guesses;
    // The loop stops at the lines the case lists. EERIE with "EE" gives one line, so the other two
    // board lines are not compared, and NEW YORK gives none.
    for (std::size_t line = 0; line < c.board.size(); ++line) {
      if (!c.board[line].empty()) {
        EXPECT_EQ(state.letterBoard[line], c.board[line]) << c.word << " " << c.guesses;
      }
    }
  }
}

// Checks the panel in three passes: which rows are wiped, what text stands where, and in which
// colours.
TEST(ShowPlayScreenTest, PanelShowsScoreCategoryBoardAndWord) {
  Turn turn("EERIE", 120);
  RevealLetter(turn.State(), 'E');
  // Every row from 4 to 19 is filled with "%" first, a character the panel never prints, so any
  // left over shows that a row was not wiped.
  for (int row = 4; row <= 19; ++row) {
    screen::ShowText(turn.play.call.display, std::string(48, '%'), screen::kPlain.At(row, 4));
  }
  // One letter and ENTER answer the prompt at the end of the panel. The call returns the capital
  // "R", while the echo on the screen stays the "r" that was typed, as the text table expects.
  turn.play.Type("r\r");
  EXPECT_EQ(ShowPlayScreen(turn.play.game), "R");
  for (int row = 4; row <= 19; ++row) {
    const std::set<int> clearedRows = {4, 5, 7, 9, 10, 11, 14, 15, 18, 19};
    const bool cleared = clearedRows.count(row) == 1;
    // Compares in both directions: the ten listed rows must have lost every "%", and the rows
    // between them must still hold some. Wiping a row too many fails as surely as wiping one too
    // few.
    EXPECT_EQ(turn.play.Text(row, 4, 48).find('%') == std::string::npos, cleared) << row;
  }

  struct Line {
    int row;
    int column;
    std::string text;
  };
  const Line lines[] = {
      {4, 14, "Current Score is: > 120 "},
      {5, 14, "The Category is: > ANIMALS  "},
      {7, 19, "Letters left are: "},
      {9, 15, "A B C D . F G H I J K L M"},
      {10, 15, "N O P Q R S T U V W X Y Z"},
      {11, 15, "  - 1 2 3 4 5 6 7 8 9 0  "},
      {14, 14, "Current Word is: > EE..E "},
      {15, 15, "Guess a Letter? > r"},
      {18, 5, "[?]=Category  [#]=Color On/Off  [!]=Quit Game"},
      {19, 5, "[&]=Bulletin  [$]=Guess Word    [@]=Help Me"},
  };
  for (const Line& line : lines) {
    EXPECT_EQ(turn.play.Text(line.row, line.column, static_cast<int>(line.text.size())), line.text)
        << line.row;
  }
  struct Colour {
    int row;
    int column;
    int attr;
  };
  // The columns follow from the text lengths. "Current Score is: > " starts at 14 and takes 20
  // cells, so the score begins at 34. The mask begins at 33 after 19 cells, and the echo at 33
  // after 18 cells from column 15. The colour codes in the strings take no cell.
  const Colour colours[] = {
      {4, 14, 0x4F},  {4, 34, 0x4A},   // the score bright green
      {5, 34, 0x4A},                   // the category bright green
      {9, 15, 0x4E},                   // the board yellow
      {14, 33, 0x4F}, {14, 14, 0x4E},  // the mask bright white
      {18, 6, 0x4E},  {18, 5, 0x4B},   // the keys yellow in cyan
      {15, 33, 0x4B},                  // the echo bright cyan
  };
  for (const Colour& c : colours) {
    EXPECT_EQ(turn.play.At(c.row, c.column).attr, c.attr) << c.row << "," << c.column;
  }
}

// Each case judges a run of letters in one call and compares every result, then the score,
// allowance and mask at the end. In the case that starts at 60, the score goes 50, 40, 30, 20, 10,
// 0, so the first five are Wrong and the sixth is OutOfPoints.
TEST(JudgeLetterTest, ScoreAllowanceAndMessages) {
  struct Case {
    const char* name;
    const char* word;
    std::int32_t score;
    std::string letters;
    std::vector<LetterResult> results;
    std::int32_t finalScore;
    int lettersLeft;
    const char* mask;
    bool wrongShown;
  };
  using R = LetterResult;
  const Case cases[] = {
      {"EERIE once", "EERIE", 120, "E", {R::Right}, 130, 6, "EE..E", false},
      {"right twice", "CAT", 120, "AA", {R::Right, R::Right}, 140, 6, ".A.", false},
      {"wrong twice", "CAT", 120, "ZZ", {R::Wrong, R::Wrong}, 100, 4, "...", true},
      {"lower case", "CAT", 120, "ct", {R::Right, R::Right}, 140, 6, "C.T", false},
      {"hyphen", "T-REX", 50, "-", {R::Right}, 60, 6, ".-...", false},
      {"digit", "R2D2", 50, "2", {R::Right}, 60, 6, ".2.2", false},
      {"score 10 wrong", "CAT", 10, "Q", {R::OutOfPoints}, 0, 5, "...", true},
      // The sixth wrong letter also empties the score: out of points, whatever the picture.
      {"sixth wrong at 10",
       "CAT",
       60,
       "BDEFGH",
       {R::Wrong, R::Wrong, R::Wrong, R::Wrong, R::Wrong, R::OutOfPoints},
       0,
       0,
       "...",
       true},
      {"below zero already", "CAT", -2, "A", {R::Right}, 8, 6, ".A.", false},
  };
  for (const Case& c : cases) {
    Turn turn(c.word, c.score);
    // Only an OutOfPoints result reads this key; the other cases leave it waiting.
    turn.play.Type("\r");  // ENTER for the zero-points message
    std::vector<LetterResult> results;
    for (char letter : c.letters) results.push_back(JudgeLetter(turn.play.game, letter));
    EXPECT_EQ(results, c.results) << c.name;
    EXPECT_EQ(turn.State().score, c.finalScore) << c.name;
    EXPECT_EQ(turn.State().wrongLettersLeft, c.lettersLeft) << c.name;
    EXPECT_EQ(turn.State().maskedWord, c.mask) << c.name;

    // Looks in the sent output, because the message is wiped from row 21 before JudgeLetter
    // returns.
    EXPECT_EQ(turn.SentHas("Wrong Guess!"), c.wrongShown) << c.name;
    const std::string zero = " You have 0 Points and Cannot Continue to Play! ";
    // Only the last result matters here, since running out of points comes at the end of a case's
    // letters.
    const bool out = results.back() == LetterResult::OutOfPoints;
    // The 15 cells must be blank again after a wrong letter. They are skipped when points ran out,
    // because the zero-points message then covers them.
    if (!out) {
      EXPECT_EQ(turn.play.Text(21, 22, 15), std::string(15, ' ')) << c.name;
    }
    // Checked both ways: the message must stay on row 21 when points ran out and must not be there
    // otherwise.
    EXPECT_EQ(turn.play.Text(21, 4, static_cast<int>(zero.size())) == zero, out) << c.name;
    if (out) {
      EXPECT_EQ(turn.play.At(21, 4).attr, 0x8E) << c.name;  // yellow on black, blinking
    }
  }
}

// Points that would take the score past 2,147,483,647 are BASIC's "Overflow" (6) to the
// error trap, and the score keeps its value: a wrapped, negative score is never stored.
TEST(ScoreOverflowTest, PointsPastTheTopAreAnOverflowAndTheScoreStays) {
  constexpr std::int32_t kTop = 2'147'483'647;
  struct Case {
    const char* name;
    const char* word;
    std::int32_t score;
    std::function<void(Game&)> turn;
    bool overflows;
  };
  // The starting scores sit on either side of the limit. kTop - 9 plus 10 is one too many, while
  // kTop - 10 plus 10 is exactly kTop. For the completed word, kTop - 24 takes the letter's 10 and
  // fails on the 25; for the whole word the same start fails at kTop + 1.
  const Case cases[] = {
      {"right letter at the top", "CAT", kTop - 9, [](Game& g) { JudgeLetter(g, 'C'); }, true},
      {"right letter just below", "CAT", kTop - 10, [](Game& g) { JudgeLetter(g, 'C'); }, false},
      {"word completed", "A", kTop - 24,
       [](Game& g) {
         JudgeLetter(g, 'A');
         CheckWordDone(g);
       },
       true},
      {"whole word guessed", "CAT", kTop - 24, [](Game& g) { GuessWord(g); }, true},
      {"wrong letter at the top", "CAT", kTop, [](Game& g) { JudgeLetter(g, 'Z'); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Turn turn(c.word, c.score);
    // Only the whole-word case reads these keys: CAT with ENTER as the entry, and one more ENTER
    // before the points are added. The letter cases never wait for a key.
    turn.play.Type("CAT\r\r\r");
    std::int32_t before = c.score;
    // Stays 0 when nothing is thrown, so one comparison below covers both outcomes.
    int number = 0;
    try {
      // The letter of a completed word counts first; the overflow is in the 25 for the word.
      if (std::string_view(c.name) == "word completed") before += 10;
      c.turn(turn.play.game);
    } catch (const platform::DosError& error) {
      number = error.Number();
    }
    EXPECT_EQ(number, c.overflows ? 6 : 0);
    if (c.overflows) {
      EXPECT_EQ(turn.State().score, before);
    } else {
      // A wrapped sum would be negative, so a positive score is enough to show that the points
      // were added normally.
      EXPECT_GT(turn.State().score, 0);
    }
  }
}

// The 35 of the name is 10 for the last letter and 25 for the word: 100 becomes 110 with O, 120
// with X and 145 on completion.
TEST(CheckWordDoneTest, LastLetterAddsThirtyFiveAndResetsThePicture) {
  Turn turn("OX", 100);
  // Starts below six so that the return to a full allowance can be seen.
  turn.State().wrongLettersLeft = 4;
  // Answers the wait after the win message; judging a right letter reads no key.
  turn.play.Type("\r");
  ASSERT_EQ(JudgeLetter(turn.play.game, 'O'), LetterResult::Right);
  EXPECT_FALSE(CheckWordDone(turn.play.game));
  EXPECT_EQ(turn.State().score, 110);
  ASSERT_EQ(JudgeLetter(turn.play.game, 'X'), LetterResult::Right);
  EXPECT_TRUE(CheckWordDone(turn.play.game));
  EXPECT_EQ(turn.State().score, 145);
  EXPECT_EQ(turn.State().wrongLettersLeft, 6);
  EXPECT_TRUE(turn.SentHas("You got it, the word is > OX"));
  // The mask row and the message row must both be blank, ready for the next word.
  EXPECT_EQ(turn.play.Text(14, 4, 48), std::string(48, ' '));
  EXPECT_EQ(turn.play.Text(21, 4, 49), std::string(49, ' '));
  EXPECT_EQ(turn.play.Text(20, 54, 24), " \xBA  You Only Have: 6  \xBA ");
}

// Seven right letters bring 100 to 170 and leave the mask at NEW.YORK, so the completion check
// stays false after each of them. The whole-word guess, typed in lower case with its blank, then
// wins and adds 25 for 195.
TEST(CheckWordDoneTest, InnerBlankWordIsNeverCompletedByLetters) {
  Turn turn("NEW YORK", 100);
  for (char letter : std::string("NEWYORK")) {
    ASSERT_EQ(JudgeLetter(turn.play.game, letter), LetterResult::Right);
    EXPECT_FALSE(CheckWordDone(turn.play.game)) << letter;
  }
  EXPECT_EQ(turn.State().score, 170);
  turn.play.Type("new york\r\r");
  EXPECT_EQ(GuessWord(turn.play.game), WordGuessResult::Won);
  EXPECT_EQ(turn.State().score, 195);
}

// Covers exact matching, the 5 points lost by a miss and the count of misses. "CAT " with a
// trailing blank and NEWYORK without its inner one are both wrong, and a score of 3 drops to -2
// without ending the game.
TEST(GuessWordTest, WholeWordGuesses) {
  struct Case {
    const char* name;
    const char* word;
    std::int32_t score;
    int wrongBefore;
    const char* keys;
    WordGuessResult result;
    std::int32_t finalScore;
    int wrongAfter;
    const char* message;
  };
  using R = WordGuessResult;
  // The keys hold one ENTER for the entry and one for the message after it. The third miss needs
  // another, for the message about the three attempts. The lower-case win keeps its count at 1,
  // since winning does not reset it.
  const Case cases[] = {
      {"right", "CAT", 120, 0, "CAT\r\r", R::Won, 145, 0, "You got it, the word is > CAT"},
      {"lower case", "CAT", 120, 1, "cAt\r\r", R::Won, 145, 1, "You got it, the word is > CAT"},
      {"trailing blank", "CAT", 120, 0, "CAT \r\r", R::Wrong, 115, 1, "Wrong Guess on that word!"},
      {"inner blank kept", "NEW YORK", 120, 0, "NEWYORK\r\r", R::Wrong, 115, 1,
       "Wrong Guess on that word!"},
      {"score 3", "CAT", 3, 0, "DOG\r\r", R::Wrong, -2, 1, "Wrong Guess on that word!"},
      {"third wrong", "CAT", 120, 2, "DOG\r\r\r", R::GivenUp, 115, 3,
       "You had the Three attempts allowed!"},
  };
  for (const Case& c : cases) {
    Turn turn(c.word, c.score);
    turn.State().wrongWordGuesses = static_cast<std::int16_t>(c.wrongBefore);
    // Three differs from the full six, so the checks below can tell a restored allowance from an
    // untouched one.
    turn.State().wrongLettersLeft = 3;
    turn.play.Type(c.keys);
    EXPECT_EQ(GuessWord(turn.play.game), c.result) << c.name;
    EXPECT_EQ(turn.State().score, c.finalScore) << c.name;
    EXPECT_EQ(turn.State().wrongWordGuesses, c.wrongAfter) << c.name;
    EXPECT_TRUE(turn.SentHas(c.message)) << c.name;
    EXPECT_TRUE(turn.SentHas("What is the word? > ")) << c.name;
    // Both Won and GivenUp finish the word and restore the allowance; a plain Wrong keeps it at 3.
    const bool reset = c.result != WordGuessResult::Wrong;
    EXPECT_EQ(turn.State().wrongLettersLeft, reset ? 6 : 3) << c.name;
    // The picture for the allowance left is drawn again: stage 0 at six, the body at three.
    EXPECT_EQ(turn.play.Text(20, 54, 24),
              reset ? " \xBA  You Only Have: 6  \xBA " : " \xBA      Guess #3      \xBA ")
        << c.name;
    if (c.result == WordGuessResult::Won) {
      // The mask is shown as it stands, not revealed.
      EXPECT_EQ(turn.play.Text(14, 14, 19 + static_cast<int>(std::string(c.word).size())),
                "Current Word is: > " + turn.State().maskedWord)
          << c.name;
    } else {
      // A miss wipes the prompt and the entry from row 20, also when it is the third one.
      EXPECT_EQ(turn.play.Text(20, 12, 38), std::string(38, ' ')) << c.name;
    }
  }
}

int Count(const std::string& text, std::string_view piece) {
  int count = 0;
  // The search resumes one character after each match, so several plays of the same tune are
  // counted separately.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// Counts complete tune sequences in the sent output, so a tune played twice or left out changes
// the number.
TEST(TurnTunesTest, EachGuessPlaysItsTune) {
  const std::string success = "\x1B[MMBT160O3L8CDEDCDL4ECC\x0E";
  const std::string fail = "\x1B[MMBO2L8EFO0L6A\x0E";
  struct Case {
    const char* name;
    const char* letters;  // judged in turn, each right one followed by the completion check
    bool guessWord;       // then a whole-word guess
    const char* keys;
    int successes;
    int failures;
  };
  // The CAT case expects four successes: one for each of the three letters and one more from
  // CheckWordDone. Its single ENTER answers the win message. From a score of 100, a wrong letter
  // leaves 90 and so reads no key.
  const Case cases[] = {
      {"right letter", "C", false, "", 1, 0},
      {"wrong letter", "Z", false, "", 0, 1},
      {"last letter plays twice", "CAT", false, "\r", 4, 0},
      {"right word", "", true, "CAT\r\r", 1, 0},
      {"wrong word", "", true, "COT\r\r", 0, 1},
  };
  for (const Case& c : cases) {
    Turn turn("CAT", 100);
    turn.State().ansiMusic = true;
    turn.play.Type(c.keys);
    // The completion check follows right letters only, so a miss plays just the fail tune. With C
    // and A the check returns before its own tune, because dots remain in the mask.
    for (const char* letter = c.letters; *letter != '\0'; ++letter) {
      if (JudgeLetter(turn.play.game, *letter) == LetterResult::Right) {
        CheckWordDone(turn.play.game);
      }
    }
    if (c.guessWord) GuessWord(turn.play.game);
    EXPECT_EQ(Count(turn.play.Sent(), success), c.successes) << c.name;
    EXPECT_EQ(Count(turn.play.Sent(), fail), c.failures) << c.name;
  }
}

}  // namespace
}  // namespace game
