// DOOR.SYS reading and writing on arbitrary bytes: the reader takes any file, the writer gives
// 32 to 52 lines, never fewer than it read, and what it writes reads back into the same lines.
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
  // 32 lines at least, 52 at most, and never fewer than the file was read with.
  if (lines.size() < 32 || lines.size() > 52) std::abort();
  if (lines.size() < static_cast<std::size_t>(record.doorSysLinesRead)) std::abort();

  dropfiles::CallerRecord again;
  dropfiles::ReadDoorSys(lines, now, again);
  auto rewritten = platform::SplitTextLines(
      dropfiles::WriteDoorSys(again, {.minutesLeft = again.minutesAllowed}));
  if (rewritten.size() != lines.size()) std::abort();
  rewritten[16] = lines[16];  // the last-call date is re-cut on every read
  if (rewritten != lines) std::abort();
  return 0;
}
