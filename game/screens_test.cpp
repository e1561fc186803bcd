// The welcome, help and farewell screens on the local console, and where the tunes go: the
// local speaker in a local call, ANSI music to a remote caller who asked for it.
#include "game/screens.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/game_test_call.h"
#include "platform/system/music.h"

namespace game {
namespace {

using testing::GameCall;

// The first "M" belongs to the introducer ESC [ M and the second starts the tune's own "MB"; 0x0E
// closes the sequence. Spelled out in full, so a change to kSuccessTune shows up as a failure.
constexpr std::string_view kSuccessMusic = "\x1B[MMBT160O3L8CDEDCDL4ECC\x0E";
constexpr std::string_view kFailMusic = "\x1B[MMBO2L8EFO0L6A\x0E";

// A row of the local screen with the title's half blocks (0xDD) shown as "#".
std::string BlockRow(GameCall& play, int row) {
  // A real "#" on the screen would look the same after this replacement, so the welcome test also
  // checks one cell for the raw 0xDD.
  std::string text = play.Row(row);
  for (char& c : text) {
    if (c == '\xDD') c = '#';
  }
  return text;
}

// 26 entries so that the index is the screen row; entry 0 stays empty.
std::array<std::string, 26> Rows(GameCall& play) {
  std::array<std::string, 26> rows;
  for (int row = 1; row <= 25; ++row) rows[static_cast<std::size_t>(row)] = play.Row(row);
  return rows;
}

// Follows one call from the question to both tunes, for each mix of local or remote and yes or no.
TEST(Screens, TunesGoToTheSpeakerLocallyAndAsAnsiMusicToACallerWhoSaidYes) {
  struct Case {
    const char* name;
    bool local;
    std::string_view keys;
    bool ansiMusic;
  };
  // "local, no" still expects the speaker to play. "YE" carries no ENTER, as the second letter
  // completes the entry.
  const Case cases[] = {
      {"local, yes", true, "Y\r", true},
      {"local, no", true, "N\r", false},
      {"remote, lower-case yes", false, "y\r", true},
      {"remote, capital yes", false, "Y\r", true},
      {"remote, no", false, "N\r", false},
      {"remote, empty entry", false, "\r", false},
      {"remote, two letters starting with Y", false, "YE", false},
  };
  for (const Case& c : cases) {
    GameCall play;
    play.call.door.localMode = c.local ? 1 : 0;
    if (c.local) {
      // A local caller types at the console, one key at a time; a remote one types over the line.
      for (char key : c.keys) play.machine.console.PushKey(std::string(1, key));
    } else {
      play.Type(c.keys);
    }
    // Emptied first, so the tunes played below can only come from SetTunes.
    play.game.successTune.clear();
    play.game.failTune.clear();
    SetTunes(play.game);

    AskAnsiMusic(play.game);
    EXPECT_EQ(play.Text(18, 10, 59), "Does your Communications program support Ansi Music (Y,N) >")
        << c.name;
    EXPECT_EQ(play.At(18, 10).attr, 0x0C) << c.name << ": the question bright red";
    // An empty entry echoes nothing. Otherwise the answer lands in column 70: the prompt starts at
    // column 10 and is 60 characters long with its closing blank.
    if (c.keys[0] != '\r') {
      EXPECT_EQ(play.At(18, 70), (platform::Cell{static_cast<std::uint8_t>(c.keys[0]), 0x0B}))
          << c.name << ": the answer echoed light cyan";
    }
    EXPECT_EQ(play.game.state.ansiMusic, c.ansiMusic) << c.name;

    // Sent() gathers what is still on the line, and only then is the collected text cleared; the
    // check below then sees the music and nothing of the question.
    play.Sent();
    play.sent.clear();
    const auto screenBefore = Rows(play);
    PlayTune(play.game, play.game.successTune);
    PlayTune(play.game, play.game.failTune);

    if (c.local) {
      const std::vector<platform::Note> success = platform::ParseMusic("MBT160O3L8CDEDCDL4ECC");
      // Six notes before "L4" and three after it. The count keeps a parser that returns nothing
      // from agreeing with itself.
      ASSERT_EQ(success.size(), 9u);
      // One entry for each PlayTune call, in the order of the calls.
      const std::vector<std::vector<platform::Note>> played = {
          success, platform::ParseMusic("MBO2L8EFO0L6A")};
      EXPECT_EQ(play.machine.speaker.tunes, played) << c.name;
      EXPECT_EQ(play.Sent(), "") << c.name;
    } else {
      EXPECT_TRUE(play.machine.speaker.tunes.empty()) << c.name;
      // Equality, not a search: the two sequences must follow each other with nothing in between,
      // and a caller who said no gets no byte at all.
      EXPECT_EQ(play.Sent(),
                c.ansiMusic ? std::string(kSuccessMusic) + std::string(kFailMusic) : std::string())
          << c.name;
    }
    // The tune's text must not be printed on the local console while it is played or sent.
    EXPECT_EQ(Rows(play), screenBefore) << c.name << ": the local screen changed";
  }
}

TEST(Screens, WelcomeDrawsTheTitleInHalfBlocks) {
  GameCall play;
  ShowWelcome(play.game);

  EXPECT_EQ(play.Row(3),
            "                 Welcome to Noosecraft from VORNIC SOFTWORKS                    ");
  // "Noosecraft" starts at column 29, after the 11 characters of "Welcome to " from column 18, so
  // column 30 lies inside the marked piece.
  EXPECT_EQ(play.At(3, 30).attr, 0x0E) << "the product name in yellow";
  EXPECT_EQ(play.At(3, 19).attr, 0x0F);

  // clang-format off
  const std::array<std::string_view, 11> title = {
      "                 ##   ##   #####    #####    ######  #######                    ",
      "                 ###  ##  ##   ##  ##   ##  ##       ##                         ",
      "                 ## # ##  ##   ##  ##   ##   #####   #####                      ",
      "                 ##  ###  ##   ##  ##   ##       ##  ##                         ",
      "                 ##   ##   #####    #####   ######   #######                    ",
      "                                                                                ",
      "                  ######  ######     ###    #######  #######                    ",
      "                 ##       ##   ##   ## ##   ##         ###                      ",
      "                 ##       ######   ##   ##  #####      ###                      ",
      "                 ##       ##  ##   #######  ##         ###                      ",
      "                  ######  ##   ##  ##   ##  ##         ###                      ",
  };
  // clang-format on
  for (int i = 0; i < 11; ++i) {
    // Index 5 is row 11, the blank row between the two words.
    EXPECT_EQ(BlockRow(play, 6 + i), title[static_cast<std::size_t>(i)]) << "row " << 6 + i;
  }
  // Column 18 is the left edge of the N, read raw because BlockRow hides the character code.
  EXPECT_EQ(play.At(6, 18).ch, 0xDD);
  EXPECT_EQ(play.At(6, 18).attr, 0x09) << "bright blue on black";
  // The local screen alone would not prove that the caller got anything, so the bytes on the line
  // are checked too.
  EXPECT_NE(play.Sent().find("\x1B[2J"), std::string::npos) << "the caller's screen cleared";
  EXPECT_NE(play.Sent().find("\xDD\xDD"), std::string::npos) << "the caller gets the title";
}

TEST(Screens, HelpShowsBothPagesAndLeavesTheTitledMainBox) {
  GameCall play;
  std::vector<std::array<std::string, 26>> pages;
  std::vector<platform::Cell> keyCells;
  std::vector<platform::Cell> textCells;
  // ShowHelp returns only after two ENTERs, so the keys have to come from inside its wait. Each
  // wait records the page on screen and then types the ENTER that releases it.
  play.machine.clock.onWait = [&] {
    // Later waits neither record a page nor type a key.
    if (pages.size() >= 2) return;
    pages.push_back(Rows(play));
    // Text starts at column 3 with a blank, so column 4 holds the first marked character: "&" on
    // page one, the "P" of "Points" on page two.
    keyCells.push_back(play.At(4, 4));
    textCells.push_back(play.At(7, 4));
    play.Type("\r");
  };
  ShowHelp(play.game);
  // The hook refers to the vectors above, which are destroyed before `play`, so it is removed
  // here.
  play.machine.clock.onWait = nullptr;
  // Stops the test before the indexing below if a page is missing.
  ASSERT_EQ(pages.size(), 2u);

  struct Line {
    std::size_t page;
    int row;
    std::string_view text;  // from column 3, as the caller sees it
  };
  const Line lines[] = {
      {0, 4, " & Bulletin - Displays bulletin with High Scores."},
      {0, 6, " ? Category - Will allow you to select which word"},
      {0, 7, " group you would like your words selected from.  "},
      {0, 8, " At the ? Category prompt you MUST select one   "},
      {0, 9, " or you will NOT be allowed to Play the game!    "},
      {0, 11, " @ Help - You are reading it right now!          "},
      {0, 13, " ! Quit - Will return you to the BBS             "},
      {0, 15, " # Color Toggle - Turns screen Color On and Off  "},
      {0, 17, " $ Guess Word - Get 10 points per letter & 25  "},
      {0, 18, " for the whole word. You lose 10 points on a wrong"},
      {0, 19, " letter guess. You start with 120 points. Bulletin"},
      {0, 20, " changes each time you play the game.!            "},
      {1, 4, " Points They are figured as follows:             "},
      {1, 6, " When you guess at a letter and it is wrong, you "},
      {1, 7, " lose 10 points. If the letter is correct then you"},
      {1, 8, " win 10 points.                                  "},
      {1, 10, " If you attempt a Guess at the word and you are  "},
      {1, 11, " wrong, then you lose 5 points, if it is correct "},
      {1, 12, " you get 25 points.                              "},
      {1, 14, " Keep in mind you only get 3 guesses at the word "},
      {1, 15, " and then you are given a NEW word.              "},
      {1, 17, " Oh, you get only 6 wrong letter guesses before  "},
      {1, 18, " getting HUNG!                                   "},
      {1, 20, "        Good Luck and Happy Word Hunting!        "},
  };
  for (const Line& line : lines) {
    const std::string& row = pages[line.page][static_cast<std::size_t>(line.row)];
    // Offset 2 is screen column 3, as strings count from 0 and columns from 1. The expected rows
    // have no "{", so a mark printed literally fails here.
    EXPECT_EQ(row.substr(2, line.text.size()), line.text)
        << "page " << line.page + 1 << " row " << line.row;
    // Offsets 1 and 52 are the frame columns 2 and 53, so a row that ran too long would overwrite
    // the right one.
    EXPECT_EQ(row.substr(1, 1), "\xBA") << "double frame, page " << line.page + 1;
    EXPECT_EQ(row.substr(52, 1), "\xBA") << "double frame, page " << line.page + 1;
  }
  for (const auto& page : pages) {
    EXPECT_NE(page[2].find(" Noosecraft Help "), std::string::npos);
    EXPECT_EQ(page[2].substr(1, 1), "\xC9");
  }
  // The command key in yellow, the text blue, both on cyan.
  EXPECT_EQ(keyCells[0], (platform::Cell{'&', 0x3E}));
  EXPECT_EQ(keyCells[1], (platform::Cell{'P', 0x3E}));
  EXPECT_EQ(textCells[0], (platform::Cell{'g', 0x31}));
  EXPECT_EQ(textCells[1], (platform::Cell{'l', 0x31}));

  // Afterwards: the main box in white on red with its title.
  EXPECT_NE(play.Row(2).find(" Noosecraft "), std::string::npos);
  // Needed beside the check above, because " Noosecraft Help " itself contains " Noosecraft ".
  EXPECT_EQ(play.Row(2).find(" Noosecraft Help "), std::string::npos);
  // 0xDA is the single-line corner, where the help box had the double 0xC9.
  EXPECT_EQ(play.At(2, 2), (platform::Cell{0xDA, 0x4F}));
  // This cell held "&" and then "P", so a blank shows that the help text was wiped.
  EXPECT_EQ(play.At(4, 4), (platform::Cell{' ', 0x4F}));
}

TEST(Screens, FarewellShowsTheMakerCentred) {
  GameCall play;
  ShowFarewell(play.game);

  const std::string slogan = play.Row(7);
  const std::size_t arrows = slogan.find("--> ");
  ASSERT_NE(arrows, std::string::npos);
  // `arrows` counts from 0, so + 1 is the column of the first dash and + 5, past the four
  // characters of "--> ", that of the slogan's first letter.
  EXPECT_EQ(play.At(7, static_cast<int>(arrows) + 1).attr, 0x0F) << "the arrows bright white";
  EXPECT_EQ(play.At(7, static_cast<int>(arrows) + 5).attr, 0x0E) << "the slogan yellow";
  EXPECT_NE(slogan.find(" <--"), std::string::npos);

  // The rows that carry text; row 8 is left out and checked for blanks at the end.
  const int rows[] = {6, 7, 9, 10, 11};
  for (int row : rows) {
    const std::string text = play.Row(row);
    const std::size_t first = text.find_first_not_of(' ');
    ASSERT_NE(first, std::string::npos) << "row " << row;
    const std::size_t length = text.find_last_not_of(' ') + 1 - first;
    // The visible length decides, without colour marks. For the 16 characters of row 6 this is (80
    // - 16) / 2 - 1 = 31, the offset used below; an odd length leans left by the rounding.
    EXPECT_EQ(first, (80 - length) / 2 - 1) << "row " << row << " centred: " << text;
  }
  EXPECT_EQ(play.Row(6).substr(31, 16), "Vornic Softworks");
  EXPECT_EQ(play.At(9, 40).attr, 0x0B) << "contact lines light cyan";
  EXPECT_EQ(play.Row(8), std::string(80, ' '));
}

}  // namespace
}  // namespace game
