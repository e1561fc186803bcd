// Feeds arbitrary bytes to the music-macro parser as an ANSI music string. Whatever the macro,
// every note must have a frequency of 0 (a pause) or within the audible range a PC speaker
// plays, and no duration or gap may be negative.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/system/music.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view macro(reinterpret_cast<const char*>(data), size);
  for (const platform::Note& note : platform::ParseMusic(macro)) {
    if (!(note.frequencyHz == 0 || (note.frequencyHz > 0 && note.frequencyHz < 100'000))) {
      __builtin_trap();
    }
    if (note.durationMs < 0 || note.gapMs < 0) __builtin_trap();
  }
  return 0;
}
