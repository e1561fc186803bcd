// The player score file "hang.usr": every caller's running score, shared by all nodes in the
// door's working directory. A flat file of 29-byte records (25 bytes of name padded with
// blanks, a little-endian signed 32-bit score), no header, never sorted or shrunk; new callers
// go at the end. The record layout and the search are pure; FindPlayer and SavePlayerScore
// open and close the file around each use. A save takes an advisory lock on the file and
// looks the name up again under it, so two nodes that each start a new caller append two
// records instead of writing over one another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/game.h"
#include "platform/files/file_system.h"

namespace game {

inline constexpr std::string_view kPlayerFileName = "hang.usr";
inline constexpr int kPlayerRecordLength = 29;
inline constexpr int kPlayerNameLength = 25;
// A new caller, and one whose stored score has fallen to 0 or below, starts with this.
inline constexpr std::int32_t kStartingScore = 120;
// The game counts records in 16 bits: the file holds at most 32,767 records (a trailing piece
// of up to 14 bytes is not a record). A longer file is refused before it is read.
inline constexpr std::int64_t kPlayerFileCap = std::int64_t{32'767} * kPlayerRecordLength + 14;

// Records in a file of that many bytes: a trailing piece of 15 to 28 bytes counts as one more
// record, one of 1 to 14 bytes is ignored.
std::int64_t PlayerRecordCount(std::int64_t fileLength);
// The name as it is stored and matched: trailing blanks removed, cut to 25 bytes.
std::string PlayerNameKey(std::string_view userName);
// A record of up to 29 bytes (missing bytes read as NUL); the name without trailing blanks.
PlayerRecord DecodePlayerRecord(std::string_view bytes);
// Exactly 29 bytes.
std::string EncodePlayerRecord(const PlayerRecord& record);
// The number (from 1) of the first record of `fileBytes` whose name is exactly `key`, case
// included; 0 when none is.
std::int64_t FindPlayerRecord(std::string_view fileBytes, std::string_view key);

struct PlayerLookup {
  PlayerRecord record;            // as stored, or the key with 120 points for a new caller
  std::int64_t recordNumber = 0;  // where it is, or the record after the last for a new caller
  bool found = false;
};

// The number of the first record of an open score file whose name is `key`, 0 when none is.
// Reads a run of records at a time, so a caller near the front costs one small read.
std::int64_t FindPlayerRecord(const platform::RecordFile& file, std::string_view key);

// Opens the score file (creating it when missing), looks the name up and closes it.
PlayerLookup LookUpPlayer(const platform::FileSystem& files, std::string_view userName);
// Writes the record under the file's lock: at `recordNumber` when that record carries the
// record's name, else at the first record that does, else after the last record there is now.
// Returns the record number written. `wait` runs while another node holds the lock.
std::int64_t StorePlayerRecord(const platform::FileSystem& files, const PlayerRecord& record,
                               std::int64_t recordNumber, const platform::LockWait& wait = {});

// Loads the caller's record into game.player, playerRecordNumber and score; a stored score of
// 0 or less plays as 120 while the record keeps its value until the next save.
void FindPlayer(Game& game);
// Stores the current score (whatever it is) in the caller's record.
void SavePlayerScore(Game& game);

}  // namespace game
