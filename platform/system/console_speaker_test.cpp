/*
 * Checks the packing of tone arguments, the tone thread's handling of tunes, the terminal bell and
 * the choice of speaker, all without a real console. ToneLog stands in for the tone generator: the
 * player thread adds to it while the test waits for a given number of arguments. Long notes show
 * that a cut is immediate, as waiting them out would take a minute.
 */
#include "platform/system/console_speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

TEST(ToneArgumentTest, LengthHighDivisorLow) {
  struct {
    double hz;
    int ms;
    std::uint32_t argument;
  } const cases[] = {
      {440.0, 100, 100u << 16 | 2712},  // 1193182 / 440 = 2711.8
      {261.626, 438, 438u << 16 | 4561},
      {10.0, 100'000, 65535u << 16 | 65535},  // below the timer's range, too long
      {2e6, 1, 1u << 16 | 1},
      {0.0, 100, 0},
      {440.0, 0, 0},
      {-5.0, 100, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ToneArgument(c.hz, c.ms), c.argument) << c.hz;
}

// Collects the arguments the speaker's thread hands to the tone generator.
class ToneLog {
 public:
  // The function keeps a pointer to this log, and the speaker's destructor still calls it, so the
  // log must be declared before the speaker.
  ToneSpeaker::ToneOutput Output() {
    return [this](std::uint32_t argument) {
      std::lock_guard lock(mutex_);
      arguments_.push_back(argument);
      changed_.notify_all();
    };
  }
  // Waits (at most a few seconds, so a fault fails rather than hangs) for `count` arguments.
  std::vector<std::uint32_t> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return arguments_.size() >= count; });
    return arguments_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint32_t> arguments_;
};

TEST(ToneSpeakerTest, PlaysEveryNoteAndSkipsRests) {
  ToneLog log;
  ToneSpeaker speaker(log.Output());
  // Each note is frequency, length and gap. The rest takes its 2 ms but sends no argument.
  speaker.Play({{440.0, 2, 1}, {0.0, 2, 0}, {880.0, 2, 0}});
  std::vector<std::uint32_t> expected = {ToneArgument(440.0, 2), ToneArgument(880.0, 2)};
  EXPECT_EQ(log.WaitFor(2), expected);
}

TEST(ToneSpeakerTest, NewTuneCutsTheOldOneAndDestructionSilences) {
  ToneLog log;
  std::vector<std::uint32_t> expected;
  {
    ToneSpeaker speaker(log.Output());
    speaker.Play({{440.0, 60'000, 0}, {660.0, 60'000, 0}});
    expected = {ToneArgument(440.0, 60'000)};
    ASSERT_EQ(log.WaitFor(1), expected);

    speaker.Play({{880.0, 60'000, 0}});
    expected.push_back(0);  // the long note is stopped, not left to sound
    expected.push_back(ToneArgument(880.0, 60'000));
    ASSERT_EQ(log.WaitFor(3), expected);
  }  // returns without waiting out the minute
  // Destruction sends a single 0: a cut caused by stopping leaves the silencing to the end of the
  // loop.
  expected.push_back(0);
  EXPECT_EQ(log.WaitFor(4), expected);
}

TEST(BellSpeakerTest, OneBellPerTuneThatSounds) {
  int fds[2];
  // Non-blocking, so that with no bell written the read below fails instead of hanging.
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  BellSpeaker speaker(fds[1]);
  speaker.Play(ParseMusic("MBT160O3L8CDEDCDL4ECC"));
  speaker.Play(ParseMusic("P4R8"));  // only rests
  speaker.Play({});
  char bytes[8];
  // Eight bytes are asked for and one arrives, which proves that the two silent tunes wrote
  // nothing.
  ASSERT_EQ(read(fds[0], bytes, sizeof bytes), 1);
  EXPECT_EQ(bytes[0], '\x07');
  close(fds[0]);
  close(fds[1]);
}

TEST(MakeSpeakerTest, PicksByConsole) {
  struct {
    int toneFd;
    int bellFd;
    bool headless;
    const char* kind;
  } const cases[] = {
      {-1, -1, true, "silent"}, {5, 6, true, "silent"},    {5, 6, false, "tone"},
      {-1, 6, false, "bell"},   {-1, -1, false, "silent"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Speaker> speaker = MakeSpeaker(c.toneFd, c.bellFd, c.headless);
    const char* kind = dynamic_cast<ToneSpeaker*>(speaker.get())     ? "tone"
                       : dynamic_cast<BellSpeaker*>(speaker.get())   ? "bell"
                       : dynamic_cast<SilentSpeaker*>(speaker.get()) ? "silent"
                                                                     : "?";
    EXPECT_STREQ(kind, c.kind) << c.toneFd << " " << c.bellFd << " " << c.headless;
  }
}

}  // namespace
}  // namespace platform
