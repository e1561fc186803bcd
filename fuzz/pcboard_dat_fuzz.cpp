// PCBOARD.DAT's user-file line. The first byte shapes a PCBOARD.DAT around the rest of the
// input as its line 29: how many lines it has (either side of the 119 PCBoard writes) and how
// its lines end (CR LF, LF alone, no end after the last line, a Ctrl-Z and junk after the
// text). A file of fewer than 119 lines is input past end; otherwise the path comes back
// exactly as it stood, blanks included. With its top bit the first byte hands the rest over as
// the whole file instead: the path is then one line of it, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "dropfiles/pcboard.h"
#include "platform/files/file_system.h"
#include "platform/system/errors.h"

namespace {

enum Ending { kCrLf, kLf, kNoLastEnd, kCtrlZ };

// The user-file path, or nothing for a file PCBoard did not finish.
std::optional<std::string> UsersFile(std::string_view file) {
  try {
    return dropfiles::UsersFileOfPcboardDat(platform::SplitTextLines(file));
  } catch (const platform::DosError& error) {
    if (error.Number() != platform::dos_error::kInputPastEnd) std::abort();
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 0x80) {
    const std::optional<std::string> path = UsersFile(rest);
    if (path && (path->find('\n') != std::string::npos || path->find('\x1A') != std::string::npos ||
                 rest.find(*path) == std::string_view::npos)) {
      std::abort();
    }
    return 0;
  }
  // A path is one line: it holds no line feed and no Ctrl-Z.
  if (rest.find('\n') != std::string_view::npos || rest.find('\x1A') != std::string_view::npos) {
    return 0;
  }
  const std::size_t lines = 110 + (data[0] & 0x1F);
  const auto ending = static_cast<Ending>((data[0] >> 5) & 3);
  const std::string end = ending == kLf ? "\n" : "\r\n";
  std::string file;
  for (std::size_t n = 1; n <= lines; ++n) {
    file += n == dropfiles::kPcboardDatUsersLine ? std::string(rest) : "line " + std::to_string(n);
    if (n < lines || ending != kNoLastEnd) file += end;
  }
  if (ending == kCtrlZ) file += "\x1A\r\nC:\\PCB\\JUNK\r\n";

  std::string expected(rest);
  // A CR just before a line feed is part of the line end.
  if (ending == kLf && !expected.empty() && expected.back() == '\r') expected.pop_back();
  const std::optional<std::string> path = UsersFile(file);
  if (lines < dropfiles::kPcboardDatLines) {
    if (path) std::abort();
  } else if (path != expected) {
    std::abort();
  }
  return 0;
}
