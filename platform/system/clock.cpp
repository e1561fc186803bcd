// The DOS clock texts, the BIOS tick count, the real clock and Pause. The real clock reads
// local time with localtime_r after tzset(), run again whenever TZ changes (or, for a program
// that never changes it, only at the first reading), so a TZ set for the node is honoured, measures
// elapsed time on CLOCK_MONOTONIC, and waits in poll(); a signal ends a wait early so the caller
// sees a hang-up flag at once.
#include "platform/system/clock.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <vector>

#include "platform/system/signals.h"
#include "platform/system/text_number.h"

namespace platform {

namespace {
// `value` as printf's "%0<width>d" writes it: at least `width` characters, zeros after the
// sign. Done by hand: printf's frame is deep, and these texts are made on every status line.
void AppendPadded(std::string& out, int value, int width) {
  const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  char digits[24];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, magnitude);
  const int count = static_cast<int>(r.ptr - digits);
  if (value < 0) out += '-';
  const int zeros = width - count - (value < 0 ? 1 : 0);
  if (zeros > 0) out.append(static_cast<std::size_t>(zeros), '0');
  out.append(digits, r.ptr);
}

std::string TwoDigitTriple(int a, int b, int c, char separator) {
  const auto twoDigits = [](int n) { return n >= 0 && n <= 99; };
  if (twoDigits(a) && twoDigits(b) && twoDigits(c)) {  // every time of day
    const auto digit = [](int n) { return static_cast<char>('0' + n); };
    const char text[8] = {digit(a / 10), digit(a % 10), separator,     digit(b / 10),
                          digit(b % 10), separator,     digit(c / 10), digit(c % 10)};
    return std::string(text, sizeof text);
  }
  std::string text;
  AppendPadded(text, a, 2);
  text += separator;
  AppendPadded(text, b, 2);
  text += separator;
  AppendPadded(text, c, 2);
  return text;
}
}  // namespace

std::string ClockText(const LocalTime& t) {
  return TwoDigitTriple(t.hour, t.minute, t.second, ':');
}

std::string DateText(const LocalTime& t) {
  std::string text;
  AppendPadded(text, t.month, 2);
  text += '-';
  AppendPadded(text, t.day, 2);
  text += '-';
  AppendPadded(text, t.year, 4);
  return text;
}

std::int32_t SecondsSinceMidnight(const LocalTime& t) {
  return (t.hour * 60 + t.minute) * 60 + t.second;
}

std::int32_t TimerTicks(const LocalTime& t) {
  // 18.2 ticks a second: ms * 18.2 / 1000, whole ticks only.
  std::int64_t ms = std::int64_t{SecondsSinceMidnight(t)} * 1000 + t.millisecond;
  return static_cast<std::int32_t>(ms * 182 / 10'000);
}

LocalTime SystemClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (!zoneRead_ || followTz_) {
    const char* zone = std::getenv("TZ");
    if (!zoneRead_ || zoneNamed_ != (zone != nullptr) || (zone != nullptr && zoneName_ != zone)) {
      tzset();
      zoneRead_ = true;
      zoneNamed_ = zone != nullptr;
      zoneName_ = zone != nullptr ? zone : "";
      secondRead_ = false;  // the second is local time in the zone read before
    }
  }
  // The door reads the clock several times a key: each second is broken down once.
  if (!secondRead_ || now.tv_sec != second_) {
    std::tm parts{};
    localtime_r(&now.tv_sec, &parts);
    secondParts_.year = parts.tm_year + 1900;
    secondParts_.month = parts.tm_mon + 1;
    secondParts_.day = parts.tm_mday;
    secondParts_.hour = parts.tm_hour;
    secondParts_.minute = parts.tm_min;
    secondParts_.second = std::min(parts.tm_sec, 59);  // a leap second reads as :59 like DOS
    second_ = now.tv_sec;
    secondRead_ = true;
  }
  LocalTime t = secondParts_;
  t.millisecond = static_cast<int>(now.tv_nsec / 1'000'000);
  return t;
}

std::int64_t SystemClock::MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

bool SystemClock::Wait(std::span<const WaitFd> fds, int timeoutMs) {
  // The door waits on a few descriptors at most: those are set out on the stack.
  pollfd few[8];
  std::vector<pollfd> many;
  pollfd* polls = few;
  if (fds.size() + 1 > std::size(few)) {
    many.resize(fds.size() + 1);
    polls = many.data();
  }
  nfds_t count = 0;
  for (const WaitFd& w : fds) {
    if (w.fd >= 0) polls[count++] = {w.fd, static_cast<short>(w.writable ? POLLOUT : POLLIN), 0};
  }
  // A stop signal that came after the caller last looked at the flag ends the wait too.
  const int wake = HangupWakeFd();
  if (wake >= 0) polls[count++] = {wake, POLLIN, 0};
  // A negative timeout would be poll's "forever"; the door always wants a deadline.
  int ready = ::poll(polls, count, std::max(timeoutMs, 0));
  if (ready > 0 && wake >= 0 && (polls[count - 1].revents & POLLIN) != 0) {
    // Taken once: the flag stays raised for the caller's next step, and later waits sleep.
    DrainHangupWake();
    return true;
  }
  return ready > 0;  // 0: timed out; -1 with EINTR: a signal, seen by the caller's next step
}

std::int64_t PauseLengthMs(int seconds) {
  // The DOS loop counts 18 ticks of 1/18.2 s for every second.
  return seconds <= 0 ? 0 : RoundHalfAway(seconds * 18'000.0 / 18.2);
}

void Pause(Clock& clock, const Hangup& hangup, int seconds) {
  PauseUntilReady(clock, hangup, seconds, {});
}

bool PauseUntilReady(Clock& clock, const Hangup& hangup, int seconds,
                     std::span<const WaitFd> wakeOn) {
  if (seconds <= 0) return false;
  const std::int64_t lengthMs = PauseLengthMs(seconds);
  const std::int64_t deadline = clock.MonotonicMs() + lengthMs;
  for (std::int64_t left = lengthMs; left > 0; left = deadline - clock.MonotonicMs()) {
    // A hang-up ends the pause: the door acts on it at its next step.
    if (hangup.Signalled()) return false;
    if (clock.Wait(wakeOn, static_cast<int>(std::min<std::int64_t>(left, INT_MAX)))) return true;
  }
  return false;
}

}  // namespace platform
