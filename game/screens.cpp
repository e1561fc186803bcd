// The welcome, music, help and farewell screens and the playing of the tunes. The title's
// block letters are drawn from a small table of letter shapes, "#" standing for character
// 0xDD (the left half block); the help pages are tables of rows whose "{" pieces name the
// command keys in yellow.
#include "game/screens.h"

#include <array>
#include <span>
#include <string>

#include "doorkit/input.h"
#include "doorkit/output.h"
#include "platform/system/fixed_text.h"
#include "platform/system/music.h"
#include "screen/boxes.h"
#include "screen/show_text.h"

namespace game {

namespace {

using screen::kBlack;
using screen::kBlue;
using screen::kCyan;
using screen::kLightBlue;
using screen::kLightCyan;
using screen::kLightRed;
using screen::kWhite;
using screen::kYellow;

// Kept as a char so BlockLetters can append it to a std::string one cell at a time.
constexpr char kBlock = '\xDD';
constexpr int kLetterRows = 5;
// Five letters of seven columns with four gaps make 5 * 7 + 4 * 2 = 43 columns, so a centred title
// word starts at column 18.
constexpr int kLetterGap = 2;

// Each row has to be seven characters long, blanks included: BlockLetters adds one column per
// character, and a shorter row would shift the letters after it.
struct LetterShape {
  char letter;
  std::array<platform::FixedText<7>, kLetterRows> rows;  // "#" is one half block
};

// Seven columns a letter, the strokes two half blocks thick.
constexpr LetterShape kLetterShapes[] = {
    {'A', {"  ###  ", " ## ## ", "##   ##", "#######", "##   ##"}},
    {'C', {" ######", "##     ", "##     ", "##     ", " ######"}},
    {'E', {"#######", "##     ", "#####  ", "##     ", "#######"}},
    {'F', {"#######", "##     ", "#####  ", "##     ", "##     "}},
    {'N', {"##   ##", "###  ##", "## # ##", "##  ###", "##   ##"}},
    {'O', {" ##### ", "##   ##", "##   ##", "##   ##", " ##### "}},
    {'R', {"###### ", "##   ##", "###### ", "##  ## ", "##   ##"}},
    {'S', {" ######", "##     ", " ##### ", "     ##", "###### "}},
    {'T', {"#######", "  ###  ", "  ###  ", "  ###  ", "  ###  "}},
};

// The two blocks of the title, on rows 6-10 and 12-16.
constexpr std::array<platform::FixedText<5>, 2> kTitleWords = {"NOOSE", "CRAFT"};
// Indexed in step with kTitleWords. The second start must stay at least kLetterRows past the
// first, or the blocks overlap.
constexpr std::array<int, 2> kTitleFirstRows = {6, 12};

// Linear search by letter, upper case only. The loop takes each shape by reference, so the result
// refers to the table and not to a temporary.
std::string_view ShapeRow(char letter, int row) {
  for (const LetterShape& shape : kLetterShapes) {
    if (shape.letter == letter) return shape.rows[static_cast<std::size_t>(row)];
  }
  // A letter without a shape becomes a seven-column hole, so the rest of the word keeps its place.
  // The two title words use only letters that are in the table.
  return "       ";
}

// The five lines of `word` in block letters, all of one width so that centring keeps the
// letters in their columns.
std::array<std::string, kLetterRows> BlockLetters(std::string_view word) {
  std::array<std::string, kLetterRows> lines;
  for (int row = 0; row < kLetterRows; ++row) {
    std::string& line = lines[static_cast<std::size_t>(row)];
    for (std::size_t i = 0; i < word.size(); ++i) {
      // No gap before the first letter: a leading gap would widen the line and push the word off
      // centre.
      if (i > 0) line.append(kLetterGap, ' ');
      // Blanks are appended as well as blocks, which is what makes all five lines equally long.
      for (char cell : ShapeRow(word[i], row)) line += cell == '#' ? kBlock : ' ';
    }
  }
  return lines;
}

// One row of a help page at its absolute screen row. Text starts at column 3 and the right frame
// stands in column 53, so at most 50 characters may be visible; the "{" marks take no column but
// do count towards the 52 stored.
struct HelpLine {
  int row;
  platform::FixedText<52> text;
};

// The points quoted on both pages are plain text and have to be kept in step with the scoring.
// Guessing C, A and T from 120 gives 120 + 3 * 10 + 25 = 175.
constexpr HelpLine kHelpPageOne[] = {
    {4, " {&{ Bulletin - Displays bulletin with High Scores."},
    {6, " {?{ Category - Will allow you to select which word"},
    {7, " group you would like your words selected from.  "},
    {8, " At the {?{ Category prompt you MUST select one   "},
    {9, " or you will NOT be allowed to Play the game!    "},
    {11, " {@{ Help - You are reading it right now!          "},
    {13, " {!{ Quit - Will return you to the BBS             "},
    {15, " {#{ Color Toggle - Turns screen Color On and Off  "},
    {17, " {${ Guess Word - Get 10 points per letter & 25  "},
    {18, " for the whole word. You lose 10 points on a wrong"},
    {19, " letter guess. You start with 120 points. Bulletin"},
    {20, " changes each time you play the game.!            "},
};

// The limit of 6 wrong letters matches the wrongLettersLeft that PlayGame sets for each new word.
constexpr HelpLine kHelpPageTwo[] = {
    {4, " {Points{ They are figured as follows:             "},
    {6, " When you guess at a letter and it is wrong, you "},
    {7, " lose 10 points. If the letter is correct then you"},
    {8, " win 10 points.                                  "},
    {10, " If you attempt a Guess at the word and you are  "},
    {11, " wrong, then you lose 5 points, if it is correct "},
    {12, " you get 25 points.                              "},
    {14, " Keep in mind you only get 3 guesses at the word "},
    {15, " and then you are given a NEW word.              "},
    {17, " Oh, you get only 6 wrong letter guesses before  "},
    {18, " getting {HUNG{!                                   "},
    {20, "        Good Luck and Happy Word Hunting!        "},
};

// ShowFarewell puts this inside a coded line, so a "}" in it would switch the colour.
constexpr std::string_view kSlogan = "Words worth hanging around for";
// Made-up contact lines: the street, the town and the maker's BBS line.
constexpr std::array<platform::FixedText<32>, 3> kContactLines = {
    "17 Trapdoor Lane",
    "Gibbet Hollow  ZZ 00000",
    "Vornic BBS: (000) 555-0199",
};

// Draws the box first and the rows over it, then holds the page until ENTER. Without that wait the
// second page would replace the first at once.
void ShowHelpPage(doorkit::Call& call, std::span<const HelpLine> page) {
  screen::Box box;
  // The main box's own edges, so that the RedrawMainBox in ShowHelp covers the whole help box.
  box.top = kMainBox.top;
  box.left = kMainBox.left;
  box.bottom = kMainBox.bottom;
  box.right = kMainBox.right;
  // The double-line frame, unlike the single lines of the main box.
  box.style = 2;
  box.frameForeground = kBlue;
  box.frameBackground = kCyan;
  box.fillForeground = kBlue;
  box.fillBackground = kCyan;
  box.title = " Noosecraft Help ";
  box.titleForeground = kBlue;
  box.titleBackground = kCyan;
  screen::DrawBox(call.display, box);

  for (const HelpLine& line : page) {
    screen::ShowText(call.display, line.text,
                     screen::Text(kBlue, kCyan).At(line.row, 3).Line().Coded());
  }
  doorkit::PressEnter(call);
}

}  // namespace

// Has to run before a tune is played from these fields; RunGame calls it ahead of PlayGame.
void SetTunes(Game& game) {
  game.successTune = kSuccessTune;
  game.failTune = kFailTune;
}

// Uses rows 3 to 16 and does not wait for a key. AskAnsiMusic then asks on row 18 of the same
// screen, which keeps the title in view until the caller answers.
void ShowWelcome(Game& game) {
  doorkit::Call& call = game.call;
  screen::ClearScreen(call.display, kBlack);
  // The "{" marks are not counted in the centring: the 43 visible characters start at column 18.
  screen::ShowText(call.display, "Welcome to {Noosecraft{ from {VORNIC SOFTWORKS{",
                   screen::Text(kWhite).OnRow(3).Centred().Line().Coded());
  for (std::size_t block = 0; block < kTitleWords.size(); ++block) {
    const std::array<std::string, kLetterRows> lines = BlockLetters(kTitleWords[block]);
    for (int i = 0; i < kLetterRows; ++i) {
      screen::ShowText(call.display, lines[static_cast<std::size_t>(i)],
                       screen::Text(kLightBlue).OnRow(kTitleFirstRows[block] + i).Centred().Line());
    }
    // The empty line between the blocks.
    if (block == 0) {
      // Written only after the first block, so the rows go out from top to bottom, 6 to 16.
      screen::ShowText(call.display, "", screen::Text(kLightBlue).OnRow(11).Centred().Line());
    }
  }
}

void AskAnsiMusic(Game& game) {
  doorkit::LineInput input;
  input.prompt = "Does your Communications program support Ansi Music (Y,N) > ";
  input.promptStyle = screen::Text(kLightRed).At(18, 10);
  // With autoEnter a full entry ends without ENTER, so "YE" returns at once and counts as no,
  // while a single "Y" still needs ENTER.
  input.maxLen = 2;
  input.echoStyle = screen::Text(kLightCyan);
  input.autoEnter = true;
  const std::string entry = doorkit::InputLine(game.call, input);
  // Compares the whole entry, so an empty one also means no.
  game.state.ansiMusic = entry == "Y" || entry == "y";
}

void PlayTune(Game& game, std::string_view tune) {
  doorkit::Call& call = game.call;
  // Tested before the caller's answer, so a local caller who said no still hears the tune.
  if (call.door.localMode == 1) {
    call.machine.speaker.Play(platform::ParseMusic(tune));
  } else if (game.state.ansiMusic) {
    // The tune goes out as text, because the caller's terminal interprets it; only the local
    // speaker needs parsed notes.
    doorkit::SendAnsiMusic(call, tune);
  }
}

// The help boxes keep to the main box's area, and PlayGame returns from here to Play without
// calling DrawGallows. A page drawn beyond that area would need more redrawing than the main box.
void ShowHelp(Game& game) {
  ShowHelpPage(game.call, kHelpPageOne);
  ShowHelpPage(game.call, kHelpPageTwo);
  RedrawMainBox(game, " Noosecraft ");
}

// Does not wait for a key; PlayGame ends the call right after it.
void ShowFarewell(Game& game) {
  doorkit::Call& call = game.call;
  screen::ClearScreen(call.display, kBlack);
  screen::ShowText(call.display, "Vornic Softworks", screen::Text(kWhite).OnRow(6).Centred());
  // The "}" marks set the arrows in bright white, and the slogan between them keeps the yellow of
  // the style.
  screen::ShowText(call.display, "}-->} " + std::string(kSlogan) + " }<--}",
                   screen::Text(kYellow).OnRow(7).Centred().Coded());
  for (std::size_t i = 0; i < kContactLines.size(); ++i) {
    screen::ShowText(call.display, kContactLines[i],
                     screen::Text(kLightCyan).OnRow(9 + static_cast<int>(i)).Centred());
  }
}

}  // namespace game
