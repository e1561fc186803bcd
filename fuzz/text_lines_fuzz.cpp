// Splits arbitrary bytes into DOS text lines and checks what every line split must hold: no
// line keeps a line feed or a Ctrl-Z, no bytes are made up, and writing the lines back with
// CR LF and splitting again gives the same lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = platform::SplitTextLines(bytes);
  std::size_t kept = 0;
  std::string written;
  for (const std::string& line : lines) {
    if (line.find('\n') != std::string::npos || line.find('\x1A') != std::string::npos) {
      __builtin_trap();
    }
    kept += line.size();
    written += line;
    written += "\r\n";
  }
  if (kept > size) __builtin_trap();
  if (platform::SplitTextLines(written) != lines) __builtin_trap();
  return 0;
}
