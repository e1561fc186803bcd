// Feeds arbitrary caller bytes to the caller-key filter, each led by a byte giving the time
// since the one before. Nothing it passes on is an ESC or a DEL, it never passes on more bytes
// than came in, and what it passes on are the bytes that came (DEL as Backspace).
#include <cstddef>
#include <cstdint>
#include <string>

#include "doorkit/caller_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  doorkit::CallerKeys keys;
  if (size > 0 && (data[0] & 1)) keys.ExpectProbeAnswer();
  if (size > 0 && (data[0] & 2)) keys.ProbeAnswerBegun();
  std::int64_t now = 0;
  std::size_t fed = 0;
  std::string out;
  std::string in;
  for (std::size_t at = 1; at + 1 < size; at += 2) {
    now += data[at] * 4;
    const std::uint8_t byte = data[at + 1];
    keys.Feed(byte, now);
    ++fed;
    in += static_cast<char>(byte == 127 ? 8 : byte);
    while (keys.Ready()) {
      const std::uint8_t key = keys.Take();
      if (key == 27 || key == 127) __builtin_trap();
      if (in.find(static_cast<char>(key)) == std::string::npos) __builtin_trap();
      out += static_cast<char>(key);
    }
    if (out.size() > fed) __builtin_trap();
  }
  return 0;
}
