// The PC speaker: plays parsed notes in the background.
#pragma once

#include <vector>

#include "platform/system/music.h"

namespace platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Starts playing and returns at once; a new tune replaces one still playing.
  virtual void Play(std::vector<Note> notes) = 0;
};

}  // namespace platform
