// The top-ten bulletin: the ten best players, kept in a small data file (NOSC.BUL: line 1 the
// plain bulletin's path, then "score,name" for places 1 to 10) and written out after every
// update as two ready-made BBS bulletins, a plain one and an ANSI-coloured one beside it
// (NOSC.BLT and NOSCG.BLT by default). Parsing, placing a caller, the sort and both bulletin
// layouts are pure; the file edges serialise updates between nodes with an advisory lock on
// NOSC.LCK so no node's update is lost. The data file keeps a player's whole name, the
// bulletins show what their columns hold (41 characters), and control characters never reach
// the files: a caller name could carry ESC sequences that a BBS would echo into another
// caller's screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/game.h"
#include "platform/files/file_system.h"
#include "platform/system/clock.h"

namespace game {

inline constexpr int kTopTenPlaces = 10;
// The longest name the bulletin columns hold: a place text of 45 characters for places 1 to 9
// (46 for place 10) still ends before the score.
inline constexpr std::size_t kTopTenNameLength = 41;
// The data file's cap: the bulletin path and ten names, each no longer than a drop file.
inline constexpr std::int64_t kTopTenDataCap = (1 + kTopTenPlaces) * platform::kTextFileCap;

struct TopTenEntry {
  std::int32_t score = 0;
  std::string name;
};

struct TopTenList {
  std::string bulletinPath;  // where the plain bulletin goes
  std::array<TopTenEntry, kTopTenPlaces> places;
};

struct TopTenFiles {
  std::string plain;  // the plain bulletin, 14 lines
  std::string data;   // the data file, 11 lines
  std::string ansi;   // the ANSI bulletin, 14 lines
};

// programId (trimmed) + ".BUL"; + ".LCK" for the lock every update takes.
std::string TopTenDataFileName(std::string_view programId);
std::string TopTenLockFileName(std::string_view programId);
// A fresh data file: the default bulletin path and ten places of "0,NO NAME".
std::string DefaultTopTenData(std::string_view programId);
// The text before the first comma as a number: blanks ignored, rounded, 0 when not a number.
std::int32_t TopTenScore(std::string_view text);
// Lines 1 to 11 of a data file; a line without a comma leaves its place at 0 with no name.
// DosError 62 (input past end) when there are fewer than 11 lines.
TopTenList ParseTopTen(std::string_view bytes);
// The ANSI bulletin beside the plain one: "G" added to the base name (NOSC.BLT -> NOSCG.BLT,
// SCORESAB.BLT -> SCORESAG.BLT, SCORES -> SCORESG).
std::string AnsiBulletinPath(std::string_view plainPath);
// A name as the bulletins show it: control characters (below 32, and DEL) dropped, cut to 41
// characters.
std::string BulletinName(std::string_view name);
// A caller's name as it enters the list: control characters dropped, proper-cased, whole.
std::string TopTenListName(std::string_view callerName);
// Sets the caller's place to `score` (the whole name matched without regard to case), or puts
// the caller in place 10 when not listed and `score` beats it; then sorts best first, equal
// scores keeping their order.
void PlaceCaller(TopTenList& list, std::string_view callerName, std::int32_t score);
// Both bulletins and the data file for the list, dated `now`.
TopTenFiles RenderTopTen(const TopTenList& list, std::string_view productName,
                         const platform::LocalTime& now);

// The list from the data file, which is first replaced by the default when it is missing or
// shorter than 10 bytes.
TopTenList LoadTopTen(const platform::FileSystem& files, std::string_view programId);
// Rewrites the plain bulletin, the data file and the ANSI bulletin, in that order; returns
// what they now hold.
TopTenFiles WriteBulletins(const platform::FileSystem& files, std::string_view dataFileName,
                           const TopTenList& list, std::string_view productName,
                           const platform::LocalTime& now);
// Load, place the caller, write: one update, under the lock; `wait` runs while another node
// holds it. The update leaves a new mark in the lock file before it writes; with `memory`,
// the lock file is kept open in it and what was written is remembered there.
void UpdateTopTenFiles(const platform::FileSystem& files, const doorkit::ProgramIdentity& identity,
                       const platform::LocalTime& now, std::string_view callerName,
                       std::int32_t score, const platform::LockWait& wait = {},
                       TopTenMemory* memory = nullptr);

// Puts the caller's current score into the list and rewrites the three files.
void UpdateTopTen(Game& game, std::int32_t score);
// Shows the plain bulletin; with `ask`, only after the caller did not answer "N". The
// bulletin is the one on disk: what UpdateTopTen wrote, when the files' versions and then the
// lock file's mark show that nothing changed since (looked at without the lock), else read
// again under the lock.
void ShowTopTen(Game& game, bool ask);

}  // namespace game
