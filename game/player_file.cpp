// The hang.usr records: counting, matching, the byte layout, and the locked save that keeps
// new callers of different nodes apart.
#include "game/player_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "doorkit/port.h"
#include "platform/system/errors.h"

namespace game {
namespace {

// Records read by the search's first read: 29 kB. Each read after it takes twice as many, up
// to 116 kB, all into one buffer: a caller near the front costs one small read, and one at
// the back a handful of reads into pages the search has touched already.
constexpr std::int64_t kRecordsPerRead = 1024;
constexpr std::int64_t kMostRecordsPerRead = 4 * kRecordsPerRead;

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

// The first record of `bytes` (whole records, and a trailing piece that counts as one) with
// the name, from 1; 0 when none.
std::int64_t FindInBytes(std::string_view bytes, std::string_view key) {
  const std::int64_t count = PlayerRecordCount(static_cast<std::int64_t>(bytes.size()));
  // A whole record carries the name exactly when its 25 name bytes are the key padded with
  // blanks: one comparison of fixed length a record, no copy and no trimming.
  if (key.size() <= static_cast<std::size_t>(kPlayerNameLength)) {
    char padded[kPlayerNameLength];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, key.data(), key.size());
    const std::int64_t whole = static_cast<std::int64_t>(bytes.size()) / kPlayerRecordLength;
    const char* record = bytes.data();
    for (std::int64_t n = 1; n <= whole; ++n, record += kPlayerRecordLength) {
      if (std::memcmp(record, padded, sizeof padded) == 0) return n;
    }
    if (whole == count) return 0;
    return RecordHasName(RecordAt(bytes, count), key) ? count : 0;
  }
  for (std::int64_t n = 1; n <= count; ++n) {
    const std::size_t offset = static_cast<std::size_t>(n - 1) * kPlayerRecordLength;
    const std::string_view name = bytes.substr(offset, kPlayerNameLength);
    // A short last record reads with NUL for its missing bytes, as DOS gives them.
    const bool matches = name.size() == static_cast<std::size_t>(kPlayerNameLength)
                             ? RecordHasName(name, key)
                             : RecordHasName(RecordAt(bytes, n), key);
    if (matches) return n;
  }
  return 0;
}

std::int64_t CountRecords(const platform::RecordFile& file) {
  return PlayerRecordCount(file.Length());
}

std::int16_t RecordNumber16(std::int64_t n) {
  if (n > std::numeric_limits<std::int16_t>::max()) {
    // BASIC's "Overflow": the record number no longer fits the game's 16-bit counter.
    throw platform::DosError(platform::dos_error::kOverflow, "too many records in hang.usr");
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
  return FindInBytes(fileBytes, key);
}

std::int64_t FindPlayerRecord(const platform::RecordFile& file, std::string_view key) {
  const std::int64_t count = CountRecords(file);
  std::int64_t run = kRecordsPerRead;
  std::string bytes;
  for (std::int64_t first = 1; first <= count;
       first += run, run = std::min(run * 2, kMostRecordsPerRead)) {
    file.ReadRecords(first, run, bytes);
    if (bytes.empty()) break;  // cut short by another program meanwhile
    const std::int64_t n = FindInBytes(bytes, key);
    if (n != 0) return first + n - 1;
  }
  return 0;
}

PlayerLookup LookUpPlayer(const platform::FileSystem& files, std::string_view userName) {
  const platform::RecordFile file =
      files.OpenRecords(kPlayerFileName, kPlayerRecordLength, true, kPlayerFileCap);
  const std::string key = PlayerNameKey(userName);
  PlayerLookup lookup;
  lookup.recordNumber = FindPlayerRecord(file, key);
  lookup.found = lookup.recordNumber != 0;
  if (lookup.found) {
    lookup.record = DecodePlayerRecord(file.Read(lookup.recordNumber));
  } else {
    lookup.record = {key, kStartingScore};
    lookup.recordNumber = CountRecords(file) + 1;
  }
  return lookup;
}

std::int64_t StorePlayerRecord(const platform::FileSystem& files, const PlayerRecord& record,
                               std::int64_t recordNumber, const platform::LockWait& wait) {
  // The lock is held only by saving nodes; a node reading at start-up is not held up.
  platform::FileLock lock = files.Lock(kPlayerFileName, wait);
  platform::RecordFile file =
      files.OpenRecords(kPlayerFileName, kPlayerRecordLength, true, kPlayerFileCap);
  const std::string key = PlayerNameKey(record.name);
  const std::int64_t count = CountRecords(file);
  std::int64_t n = recordNumber;
  if (n < 1 || n > count || !RecordHasName(file.Read(n), key)) {
    // A new caller, or another node took the record this one expected: look again.
    n = FindPlayerRecord(file, key);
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
      StorePlayerRecord(game.call.machine.files, game.player, game.state.playerRecordNumber,
                        doorkit::CarrierWatchingWait(game.call));
  game.state.playerRecordNumber = RecordNumber16(n);
}

}  // namespace game
