// The music-macro language of BASIC's PLAY statement, which ANSI music also carries:
// tempo T, octave O and < >, length L, notes A-G with # + -, lengths and dots, N, pauses
// P and R, and MB/MF/MN/ML/MS. Parsed into notes with a frequency and a duration.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

struct Note {
  double frequencyHz = 0;  // 0 for a pause
  int durationMs = 0;      // sounding time
  int gapMs = 0;           // silence after it (articulation MN/ML/MS)
  bool operator==(const Note&) const = default;
};

std::vector<Note> ParseMusic(std::string_view macro);

}  // namespace platform
