// The speakers of a local call: the Linux virtual console's tone generator (KDMKTONE),
// playing a tune in the background; a single terminal bell per tune when the console is an
// ordinary terminal; and silence when the door runs headless.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system/speaker.h"

namespace platform {

// The KDMKTONE argument: the tone's length in ms in the high 16 bits, the 8253 timer's
// divisor for the frequency (1193182 Hz / f) in the low 16; 0 silences the generator.
std::uint32_t ToneArgument(double frequencyHz, int durationMs);

// Plays tunes on a background thread that sleeps between notes; a new tune cuts the one
// playing short, and destruction silences the speaker and returns without waiting for the
// tune to end.
class ToneSpeaker final : public Speaker {
 public:
  // Receives each KDMKTONE argument (0 to stop the sound).
  using ToneOutput = std::function<void(std::uint32_t argument)>;

  // Drives the tone generator of the virtual console open on `consoleFd` (not owned).
  explicit ToneSpeaker(int consoleFd);
  explicit ToneSpeaker(ToneOutput output);
  ~ToneSpeaker() override;
  ToneSpeaker(const ToneSpeaker&) = delete;
  ToneSpeaker& operator=(const ToneSpeaker&) = delete;

  void Play(std::vector<Note> notes) override;

 private:
  void PlayLoop();
  bool Interrupted() const { return stopping_ || hasNext_; }

  ToneOutput output_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Note> next_;
  bool hasNext_ = false;
  bool stopping_ = false;
  std::thread player_;  // started by the first tune
};

// A terminal without a tone generator: one BEL per tune that has a sounding note.
class BellSpeaker final : public Speaker {
 public:
  explicit BellSpeaker(int terminalFd) : fd_(terminalFd) {}  // not owned
  void Play(std::vector<Note> notes) override;

 private:
  int fd_;
};

class SilentSpeaker final : public Speaker {
 public:
  void Play(std::vector<Note>) override {}
};

// The speaker for the local console: silent when headless, the tone generator when
// `toneFd` is a virtual console, else the bell on `bellFd`, else silent. The descriptors
// stay the console's and must outlive the speaker.
std::unique_ptr<Speaker> MakeSpeaker(int toneFd, int bellFd, bool headless);

}  // namespace platform
