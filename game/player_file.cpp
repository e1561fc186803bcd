// The hang.usr records: counting, matching, the byte layout, and the locked save that keeps
// new callers of different nodes apart.
#include "game/player_file.h"

#include <limits>

#include "platform/system/errors.h"

namespace game {
namespace {

// BASIC's "Overflow": the record number no longer fits the game's 16-bit counter.
constexpr int kOverflow = 6;

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Record n (from 1) of the file's bytes; bytes past the end read as NUL, as DOS gives them.
std::string RecordAt(std::string_view fileBytes, std::int64_t n) {
  const std::size_t offset = static_cast<std::size_t>(n - 1) * kPlayerRecordLength;
  std::string record(fileBytes.substr(std::min(offset, fileBytes.size()), kPlayerRecordLength));
  record.resize(kPlayerRecordLength, '\0');
  return record;
}

bool RecordHasName(std::string_view record, std::string_view key) {
  return TrimTrailingBlanks(record.substr(0, kPlayerNameLength)) == key;
}

std::int16_t RecordNumber16(std::int64_t n) {
  if (n > std::numeric_limits<std::int16_t>::max()) {
    throw platform::DosError(kOverflow, "too many records in hang.usr");
  }
  return static_cast<std::int16_t>(n);
}

}  // namespace

std::int64_t PlayerRecordCount(std::int64_t fileLength) {
  return (fileLength + kPlayerRecordLength / 2) / kPlayerRecordLength;
}

std::string PlayerNameKey(std::string_view userName) {
  // Cutting may leave a blank at the end; it is removed too, or a name cut inside a blank
  // would never match its own stored record.
  std::string_view key = TrimTrailingBlanks(userName).substr(0, kPlayerNameLength);
  return std::string(TrimTrailingBlanks(key));
}

PlayerRecord DecodePlayerRecord(std::string_view bytes) {
  std::string record(bytes.substr(0, kPlayerRecordLength));
  record.resize(kPlayerRecordLength, '\0');
  std::uint32_t score = 0;
  for (int i = 3; i >= 0; --i) {
    score = (score << 8) | static_cast<std::uint8_t>(record[kPlayerNameLength + i]);
  }
  return {std::string(TrimTrailingBlanks(std::string_view(record).substr(0, kPlayerNameLength))),
          static_cast<std::int32_t>(score)};
}

std::string EncodePlayerRecord(const PlayerRecord& record) {
  std::string bytes = record.name.substr(0, kPlayerNameLength);
  bytes.resize(kPlayerNameLength, ' ');
  const auto score = static_cast<std::uint32_t>(record.score);
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((score >> (8 * i)) & 0xFF);
  return bytes;
}

std::int64_t FindPlayerRecord(std::string_view fileBytes, std::string_view key) {
  const std::int64_t count = PlayerRecordCount(static_cast<std::int64_t>(fileBytes.size()));
  for (std::int64_t n = 1; n <= count; ++n) {
    if (RecordHasName(RecordAt(fileBytes, n), key)) return n;
  }
  return 0;
}

PlayerLookup LookUpPlayer(const platform::FileSystem& files, std::string_view userName) {
  { platform::RecordFile created = files.OpenRecords(kPlayerFileName, kPlayerRecordLength, true); }
  const std::string bytes = files.ReadAll(kPlayerFileName);
  const std::string key = PlayerNameKey(userName);
  PlayerLookup lookup;
  lookup.recordNumber = FindPlayerRecord(bytes, key);
  lookup.found = lookup.recordNumber != 0;
  if (lookup.found) {
    lookup.record = DecodePlayerRecord(RecordAt(bytes, lookup.recordNumber));
  } else {
    lookup.record = {key, kStartingScore};
    lookup.recordNumber = PlayerRecordCount(static_cast<std::int64_t>(bytes.size())) + 1;
  }
  return lookup;
}

std::int64_t StorePlayerRecord(const platform::FileSystem& files, const PlayerRecord& record,
                               std::int64_t recordNumber) {
  // The lock is held only by saving nodes; a node reading at start-up is not held up.
  platform::FileLock lock = files.Lock(kPlayerFileName);
  platform::RecordFile file = files.OpenRecords(kPlayerFileName, kPlayerRecordLength, true);
  const std::string bytes = files.ReadAll(kPlayerFileName);
  const std::string key = PlayerNameKey(record.name);
  const std::int64_t count = PlayerRecordCount(static_cast<std::int64_t>(bytes.size()));
  std::int64_t n = recordNumber;
  if (n < 1 || n > count || !RecordHasName(RecordAt(bytes, n), key)) {
    // A new caller, or another node took the record this one expected: look again.
    n = FindPlayerRecord(bytes, key);
    if (n == 0) n = count + 1;
  }
  file.Write(n, EncodePlayerRecord({key, record.score}));
  return n;
}

void FindPlayer(Game& game) {
  PlayerLookup lookup = LookUpPlayer(game.call.machine.files, game.call.caller.userName);
  game.state.playerRecordNumber = RecordNumber16(lookup.recordNumber);
  game.state.score = lookup.record.score > 0 ? lookup.record.score : kStartingScore;
  game.player = std::move(lookup.record);
}

void SavePlayerScore(Game& game) {
  game.player.score = game.state.score;
  const std::int64_t n =
      StorePlayerRecord(game.call.machine.files, game.player, game.state.playerRecordNumber);
  game.state.playerRecordNumber = RecordNumber16(n);
}

}  // namespace game
