// Tone generator, bell and silent speakers. The tone thread hands each note to KDMKTONE,
// which sounds it for the given time by itself, and then sleeps on a condition variable
// until the note and its gap are over or a new tune or the end arrives.
#include "platform/system/console_speaker.h"

#include "platform/system/text_number.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

namespace platform {

namespace {
constexpr double kTimerHz = 1'193'182.0;  // the 8253/8254 input clock
}  // namespace

std::uint32_t ToneArgument(double frequencyHz, int durationMs) {
  if (!(frequencyHz > 0) || durationMs <= 0) return 0;
  auto divisor = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(RoundHalfAway(kTimerHz / frequencyHz), 1, 65'535));
  auto length = static_cast<std::uint32_t>(std::min(durationMs, 65'535));
  return length << 16 | divisor;
}

ToneSpeaker::ToneSpeaker(int consoleFd)
    : ToneSpeaker([consoleFd](std::uint32_t argument) {
        ::ioctl(consoleFd, KDMKTONE, static_cast<unsigned long>(argument));
      }) {}

ToneSpeaker::ToneSpeaker(ToneOutput output) : output_(std::move(output)) {}

ToneSpeaker::~ToneSpeaker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (player_.joinable()) player_.join();
}

void ToneSpeaker::Play(std::vector<Note> notes) {
  {
    std::lock_guard lock(mutex_);
    next_ = std::move(notes);
    hasNext_ = true;
    if (!player_.joinable()) player_ = std::thread([this] { PlayLoop(); });
  }
  wake_.notify_all();
}

void ToneSpeaker::PlayLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return Interrupted(); });
    if (stopping_) break;
    std::vector<Note> tune = std::move(next_);
    hasNext_ = false;
    bool cut = false;
    for (const Note& note : tune) {
      if (note.frequencyHz > 0 && note.durationMs > 0) {
        output_(ToneArgument(note.frequencyHz, note.durationMs));
      }
      auto end = std::chrono::steady_clock::now() +
                 std::chrono::milliseconds(note.durationMs + note.gapMs);
      if (wake_.wait_until(lock, end, [this] { return Interrupted(); })) {
        cut = true;
        break;
      }
    }
    if (cut && !stopping_) output_(0);  // the cut note would otherwise sound to its end
  }
  output_(0);  // silence whatever was sounding when the speaker went
}

void BellSpeaker::Play(std::vector<Note> notes) {
  bool sounds = std::any_of(notes.begin(), notes.end(),
                            [](const Note& n) { return n.frequencyHz > 0 && n.durationMs > 0; });
  if (!sounds || fd_ < 0) return;
  const char bell = '\x07';
  while (::write(fd_, &bell, 1) < 0 && errno == EINTR) {
  }
}

std::unique_ptr<Speaker> MakeSpeaker(int toneFd, int bellFd, bool headless) {
  if (headless) return std::make_unique<SilentSpeaker>();
  if (toneFd >= 0) return std::make_unique<ToneSpeaker>(toneFd);
  if (bellFd >= 0) return std::make_unique<BellSpeaker>(bellFd);
  return std::make_unique<SilentSpeaker>();
}

}  // namespace platform
