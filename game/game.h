// The game's own records for one call and the operations of its screens and rules. Nothing
// here survives the call except what the score file and the top-ten files keep.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/call.h"
#include "screen/text_style.h"

namespace game {

struct GameState {
  std::int32_t score = 0;
  std::int16_t playerRecordNumber = 0;  // the caller's record in hang.usr, from 1
  std::int16_t categoryCount = 0;
  std::string categoryTitle;  // upper case
  std::string wordFileBase;   // upper case
  std::string gameWord;       // at most 15 characters, upper case, trimmed
  std::string maskedWord;     // "." where not yet revealed
  std::array<std::string, 3> letterBoard;
  std::int16_t wrongLettersLeft = 0;  // 6 down to 0
  std::int16_t wrongWordGuesses = 0;  // 0 to 3
  bool ansiMusic = false;
};

// A caller's record of hang.usr: 25 bytes of name, a 32-bit score.
struct PlayerRecord {
  std::string name;
  std::int32_t score = 0;
};

// What this call last wrote to the top-ten files, under the lock: the mark it left in the
// lock file, the versions of the data file and the plain bulletin it wrote, and the plain
// bulletin's lines. Showing the list takes these lines only when both versions, and then the
// mark, are still what they were.
struct TopTenWritten {
  std::string mark;
  std::string dataFile;
  platform::FileVersion data;
  std::string bulletinPath;
  platform::FileVersion bulletin;
  std::vector<std::string> plainLines;  // all 14 of them
};

// The top-ten files' lock, kept open for the call, and what the call last wrote.
struct TopTenMemory {
  platform::LockFileKept lock;
  std::optional<TopTenWritten> written;
};

struct Game {
  explicit Game(doorkit::Call& c) : call(c) {}
  doorkit::Call& call;
  GameState state;
  PlayerRecord player;
  std::string successTune;
  std::string failTune;
  TopTenMemory topTen;
};

// The main box the game plays in, and the help pages over it: rows 2-22, columns 2-53.
struct BoxFrame {
  int top, left, bottom, right;
};
inline constexpr BoxFrame kMainBox = {2, 2, 22, 53};
// The main box is white on red; text and clearing inside it keep the red.
inline constexpr int kBoxColour = screen::kRed;
constexpr screen::TextStyle InBox(int foreground) {
  return screen::Text(foreground, kBoxColour);
}

// Draws the main box: a single frame, filled with blanks, a title in its top edge if named.
void RedrawMainBox(Game& game, std::string_view title = {});

}  // namespace game
