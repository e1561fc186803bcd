// Feeds arbitrary bytes to the hang.usr record reader: the first byte picks a record, the rest
// is the file. A record decoded and encoded again must give the same name and score back, and
// the search must find the name of the record it was given at that record or before it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/player_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::int64_t count = game::PlayerRecordCount(static_cast<std::int64_t>(file.size()));
  if (count < 0 ||
      count * game::kPlayerRecordLength > static_cast<std::int64_t>(file.size()) + 14) {
    __builtin_trap();
  }
  if (count == 0) return 0;
  const std::int64_t n = data[0] % count + 1;
  const std::size_t offset = static_cast<std::size_t>(n - 1) * game::kPlayerRecordLength;
  const game::PlayerRecord record = game::DecodePlayerRecord(file.substr(offset));
  const std::string encoded = game::EncodePlayerRecord(record);
  if (encoded.size() != static_cast<std::size_t>(game::kPlayerRecordLength)) __builtin_trap();
  const game::PlayerRecord again = game::DecodePlayerRecord(encoded);
  if (again.name != record.name || again.score != record.score) __builtin_trap();
  if (record.name.size() > static_cast<std::size_t>(game::kPlayerNameLength)) __builtin_trap();
  const std::int64_t found = game::FindPlayerRecord(file, record.name);
  if (record.name.find('\0') == std::string::npos && (found < 1 || found > n)) __builtin_trap();
  (void)game::PlayerNameKey(file);
  return 0;
}
