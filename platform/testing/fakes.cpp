// Test doubles for the platform services.
#include "platform/testing/fakes.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <ctime>

namespace platform::testing {

namespace {
// Only the time of day counts, not the date: 14:05:09.000 gives 50,709,000.
std::int64_t MsOfDay(const LocalTime& t) {
  return ((std::int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}
}  // namespace

ManualClock::ManualClock(LocalTime start) : startMs_(MsOfDay(start)), start_(start) {}

// The time is worked out afresh from the start plus the elapsed time. From 23:59:59, 2,000 ms more
// make a total of 86,401,000: one day and 1,000 ms, so 00:00:01 on the next date.
LocalTime ManualClock::Now() {
  std::int64_t total = startMs_ + elapsedMs_;
  std::int64_t days = total / 86'400'000;
  std::int64_t ms = total % 86'400'000;
  std::tm tm{};
  tm.tm_year = start_.year - 1900;
  tm.tm_mon = start_.month - 1;
  tm.tm_mday = start_.day + static_cast<int>(days);
  tm.tm_hour = 12;
  timegm(&tm);  // normalises the day count into a calendar date
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = static_cast<int>(ms / 3'600'000);
  t.minute = static_cast<int>(ms / 60'000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

// The wait's details are stored before onWait so it can read them, and onWait runs before the poll
// so a byte it sends is noticed by this same wait. A zero or negative timeout leaves the clock
// where it is.
bool ManualClock::Wait(std::span<const WaitFd> fds, int timeoutMs) {
  ++waitCalls_;
  waitingOn_ = 0;
  for (const WaitFd& w : fds) waitingOn_ += w.fd >= 0 ? 1 : 0;
  waitTimeoutMs_ = timeoutMs;
  if (onWait) onWait();
  std::vector<pollfd> polls;
  for (const WaitFd& w : fds) {
    if (w.fd >= 0) polls.push_back({w.fd, static_cast<short>(w.writable ? POLLOUT : POLLIN), 0});
  }
  if (!polls.empty() && ::poll(polls.data(), polls.size(), 0) > 0) return true;
  if (timeoutMs > 0) elapsedMs_ += timeoutMs;
  return false;
}

void ManualClock::Set(LocalTime t) {
  start_ = t;
  startMs_ = MsOfDay(t);
  // Keep MonotonicMs() going forward: the wall clock jumps, elapsed time does not reset.
  startMs_ -= elapsedMs_;
  // Now() needs a total that is not negative, as division truncates toward zero. Setting 00:00:10
  // after 60 s have elapsed gives -50,000, which becomes 86,350,000 on the day before.
  while (startMs_ < 0) {
    startMs_ += 86'400'000;
    --start_.day;  // normalised by Now()
  }
}

void ManualClock::AdvanceMs(std::int64_t ms) {
  elapsedMs_ += ms;
}

std::optional<std::string> MapEnvironment::Get(std::string_view name) const {
  auto it = vars_.find(std::string(name));
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

ScriptedConsole::ScriptedConsole() {
  // Non-blocking ends keep a full or empty pipe from hanging a test. If the pipe fails, keys still
  // queue but wake nobody.
  if (::pipe2(keysReady_, O_NONBLOCK | O_CLOEXEC) != 0) keysReady_[0] = keysReady_[1] = -1;
}

ScriptedConsole::~ScriptedConsole() {
  for (int fd : keysReady_) {
    if (fd >= 0) ::close(fd);
  }
}

void ScriptedConsole::PushKey(std::string key) {
  keys_.push_back(std::move(key));
  const char one = 1;
  if (keysReady_[1] >= 0) (void)!::write(keysReady_[1], &one, 1);
}

// One byte leaves with each key, so the descriptor stops being readable once the last key is
// taken.
std::string ScriptedConsole::ReadKey() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  char one = 0;
  if (keysReady_[0] >= 0) (void)!::read(keysReady_[0], &one, 1);
  return key;
}

// The question is asked after onRun, so time spent or a hang-up raised there affects the answer;
// an empty mustEnd counts as no.
void RecordingShell::Run(Console& console, const ShellMustEnd& mustEnd) {
  console.Suspend();
  ++runs;
  if (onRun) onRun();
  endAsked = mustEnd && mustEnd();
  console.Resume();
}

}  // namespace platform::testing
