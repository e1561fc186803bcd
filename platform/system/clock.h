// The machine's clock and the one place the door sleeps. Local time (TZ honoured) with the
// DOS clock and date texts and the PC timer's 18.2 ticks a second; Wait() is the only
// blocking call of the door: it sleeps in poll() until a descriptor is readable or the
// timeout passes, so a door at a prompt costs no CPU.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

class Hangup;

struct LocalTime {
  int year = 1980;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

std::string ClockText(const LocalTime& t);  // "hh:mm:ss"
std::string DateText(const LocalTime& t);   // "mm-dd-yyyy"
std::int32_t SecondsSinceMidnight(const LocalTime& t);
// The BIOS tick count: 18.2 ticks a second, counted from midnight.
std::int32_t TimerTicks(const LocalTime& t);

// A descriptor to wake on: readable (POLLIN) unless `writable`.
struct WaitFd {
  int fd = -1;
  bool writable = false;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Milliseconds from an arbitrary start; never goes back.
  virtual std::int64_t MonotonicMs() = 0;
  // Sleeps until one of `fds` is ready or `timeoutMs` has passed (a signal ends it early).
  // Returns true when a descriptor is ready.
  virtual bool Wait(std::span<const WaitFd> fds, int timeoutMs) = 0;
};

// The real clock: localtime_r, CLOCK_MONOTONIC and poll().
class SystemClock final : public Clock {
 public:
  // How often TZ is looked at. A program that never changes its own environment has the TZ
  // it was started with for good, and looking the variable up on every reading walks the whole
  // environment some five times a screen.
  enum class Zone {
    kFollowTz,      // TZ looked up on every reading, the zone read again when it changes
    kFirstReading,  // TZ and the zone read once, at the first reading
  };
  explicit SystemClock(Zone zone = Zone::kFollowTz) : followTz_(zone == Zone::kFollowTz) {}

  // Local time in the zone TZ names, else the system's. The zone is read again only when TZ
  // changes: the door reads the clock many times a second, and every tzset() without TZ
  // looks at /etc/localtime on disk. A second is broken down once, on its first reading.
  LocalTime Now() override;
  std::int64_t MonotonicMs() override;
  bool Wait(std::span<const WaitFd> fds, int timeoutMs) override;

 private:
  bool followTz_;
  bool zoneRead_ = false;
  bool zoneNamed_ = false;  // TZ was set when the zone was read
  std::string zoneName_;    // and this was its value
  bool secondRead_ = false;
  std::int64_t second_ = 0;  // the second last broken down, in seconds of the epoch
  LocalTime secondParts_;    // and its local time, milliseconds aside
};

// DOS Pause: n seconds, each counted as 18 ticks of the 18.2 Hz timer. Sleeps; 0 returns, and
// so does a pause once `hangup` is signalled.
void Pause(Clock& clock, const Hangup& hangup, int seconds);
// The same pause, over as soon as one of `wakeOn` is ready (a key typed on the line or the
// console). Returns true when it ended so.
bool PauseUntilReady(Clock& clock, const Hangup& hangup, int seconds,
                     std::span<const WaitFd> wakeOn);
// How long Pause(seconds) sleeps: 18 ticks a second, 989 ms.
std::int64_t PauseLengthMs(int seconds);

}  // namespace platform
