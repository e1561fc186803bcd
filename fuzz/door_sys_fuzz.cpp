// DOOR.SYS reading and writing on arbitrary bytes: the reader takes any file, the writer gives
// one of the three layouts, and what it writes reads back into the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dropfiles/door_sys.h"
#include "platform/files/file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const platform::LocalTime now{1993, 12, 21, 14, 30, 0};
  dropfiles::CallerRecord record;
  dropfiles::ReadDoorSys(platform::SplitTextLines(bytes), now, record);
  const std::string written =
      dropfiles::WriteDoorSys(record, {.minutesLeft = record.minutesAllowed});
  const auto lines = platform::SplitTextLines(written);
  if (lines.size() != 32 && lines.size() != 33 && lines.size() != 52) std::abort();

  dropfiles::CallerRecord again;
  dropfiles::ReadDoorSys(lines, now, again);
  auto rewritten = platform::SplitTextLines(
      dropfiles::WriteDoorSys(again, {.minutesLeft = again.minutesAllowed}));
  if (rewritten.size() != lines.size()) std::abort();
  rewritten[16] = lines[16];  // the last-call date is re-cut on every read
  if (rewritten != lines) std::abort();
  return 0;
}
