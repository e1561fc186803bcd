/*
 * Checks the clock's texts and arithmetic on fixed times, pauses against a hand-driven clock, and
 * the real SystemClock against pipes, signals and the machine's own time. The pause tests start
 * each case with a new ManualClock, so the time it shows at the end is the length slept. The
 * SystemClock tests change state that belongs to the whole process, namely the TZ variable and the
 * SIGALRM handler with its timer, and put it back before they end.
 */
#include "platform/system/clock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/testing/fakes.h"

namespace platform {
namespace {

// One moment with what the four conversions must make of it. `time` is filled in the order of
// LocalTime's fields: year, month, day, hour, minute, second, millisecond.
struct ClockCase {
  LocalTime time;
  const char* clock;
  const char* date;
  std::int32_t seconds;
  std::int32_t ticks;
};

TEST(ClockTextTest, TextsSecondsAndTicks) {
  // Ticks are ms * 182 / 10,000 with the fraction dropped: 54 ms gives 9,828 / 10,000 = 0, 55 ms
  // gives 10,010 / 10,000 = 1, and the last millisecond of the day gives 1,572,479.98, cut to
  // 1,572,479.
  const ClockCase cases[] = {
      {{1993, 1, 2, 0, 0, 0, 0}, "00:00:00", "01-02-1993", 0, 0},
      {{1993, 1, 2, 0, 0, 0, 54}, "00:00:00", "01-02-1993", 0, 0},  // first tick at 55 ms
      {{1993, 1, 2, 0, 0, 0, 55}, "00:00:00", "01-02-1993", 0, 1},
      {{2001, 9, 30, 0, 0, 5, 0}, "00:00:05", "09-30-2001", 5, 91},
      {{1999, 12, 31, 12, 0, 0, 0}, "12:00:00", "12-31-1999", 43200, 786240},
      {{2024, 7, 4, 9, 5, 3, 500}, "09:05:03", "07-04-2024", 32703, 595203},
      {{2024, 12, 31, 23, 59, 59, 999}, "23:59:59", "12-31-2024", 86399, 1572479},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.clock);
    EXPECT_EQ(ClockText(c.time), c.clock);
    EXPECT_EQ(DateText(c.time), c.date);
    EXPECT_EQ(SecondsSinceMidnight(c.time), c.seconds);
    EXPECT_EQ(TimerTicks(c.time), c.ticks);
  }
  // Numbers no time of day has are printed as they are.
  EXPECT_EQ(ClockText({1993, 1, 2, 100, -1, 7, 0}), "100:-1:07");
}

// The texts are printf's "%02d" and "%04d": a field past its width is written whole, and a
// sign comes before the zeros.
TEST(ClockTextTest, FieldsPastTheirWidthAsPrintfWritesThem) {
  struct Case {
    LocalTime time;
    const char* clock;
    const char* date;
  };
  // A single field outside 0-99 sends the whole clock text through the padded path. The sign
  // counts towards the width: year -5 at width 4 has room for two zeros and becomes "-005", while
  // month -1 at width 2 has none and stays "-1".
  const Case cases[] = {
      {{123, 10, 7, 100, 5, 60, 0}, "100:05:60", "10-07-0123"},
      {{12345, 0, 0, 0, 0, 0, 0}, "00:00:00", "00-00-12345"},
      {{-5, -1, -12, -3, 0, -100, 0}, "-3:00:-100", "-1--12--005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    EXPECT_EQ(ClockText(c.time), c.clock);
    EXPECT_EQ(DateText(c.time), c.date);
  }
}

TEST(PauseTest, SleepsEighteenTicksASecond) {
  struct {
    // 1 second is 18,000 / 18.2 = 989.01 ms, rounded to 989. For 60 seconds the product is rounded
    // once, 59,340.66 to 59,341; adding up 60 rounded seconds would give 59,340.
    int seconds;
    std::int64_t elapsedMs;  // n * 18 / 18.2 s
  } const cases[] = {{1, 989}, {3, 2967}, {60, 59341}};
  for (const auto& c : cases) {
    testing::ManualClock clock;
    Pause(clock, testing::ManualHangup{}, c.seconds);
    EXPECT_EQ(clock.MonotonicMs(), c.elapsedMs) << c.seconds;
    EXPECT_GE(clock.WaitCalls(), 1);
  }
}

TEST(PauseTest, ZeroOrNegativeReturnsAtOnce) {
  // These lengths return before the clock is read or waited on, hence no wait calls at all.
  for (int seconds : {0, -1, -3600}) {
    testing::ManualClock clock;
    Pause(clock, testing::ManualHangup{}, seconds);
    EXPECT_EQ(clock.MonotonicMs(), 0);
    EXPECT_EQ(clock.WaitCalls(), 0);
  }
}

// The machine's hang-up ends a pause at its next look; one already signalled means no sleep.
TEST(PauseTest, HangupEndsThePause) {
  // The flag is looked at before each wait, so a raised one leaves both the time and the wait
  // count at 0. Without it the 3 seconds pass in a single wait.
  struct {
    bool hungUp;
    std::int64_t elapsedMs;
    int waits;
  } const cases[] = {{false, 2967, 1}, {true, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hungUp);
    testing::ManualClock clock;
    testing::ManualHangup hangup;
    hangup.raised = c.hungUp;
    EXPECT_FALSE(PauseUntilReady(clock, hangup, 3, {}));
    EXPECT_EQ(clock.MonotonicMs(), c.elapsedMs);
    EXPECT_EQ(clock.WaitCalls(), c.waits);
  }
}

TEST(SystemClockTest, WaitWakesOnReadyDescriptor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  SystemClock clock;
  const WaitFd readable[] = {{fds[0], false}};
  // A timeout of 0 makes poll() look once and return, so the empty pipe is reported as not ready
  // without a delay.
  EXPECT_FALSE(clock.Wait(readable, 0));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(clock.Wait(readable, 60'000));
  // The write end of a pipe holding one byte still has room, so it is ready for writing at once.
  const WaitFd writable[] = {{fds[1], true}};
  EXPECT_TRUE(clock.Wait(writable, 60'000));
  close(fds[0]);
  close(fds[1]);
}

// Many descriptors, the ready one last: each is watched, however many there are.
TEST(SystemClockTest, WaitWatchesEveryDescriptorOfMany) {
  // Wait() adds a slot for the hang-up descriptor to those it is given and has 8 slots on the
  // stack: 7 descriptors just fit, while 8 need 9 slots and move to the heap.
  for (const int count : {1, 7, 8, 20}) {
    SCOPED_TRACE(count);
    std::vector<int> ends(static_cast<std::size_t>(count) * 2);
    std::vector<WaitFd> watched;
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(pipe(&ends[static_cast<std::size_t>(i) * 2]), 0);
      watched.push_back({ends[static_cast<std::size_t>(i) * 2], false});
    }
    SystemClock clock;
    EXPECT_FALSE(clock.Wait(watched, 0));
    // The last element is the write end of the last pipe, so only the last descriptor watched
    // becomes readable.
    ASSERT_EQ(write(ends.back(), "x", 1), 1);
    EXPECT_TRUE(clock.Wait(watched, 60'000));
    for (const int fd : ends) close(fd);
  }
}

// Does nothing, but has to be installed: the default action of SIGALRM would end the process
// instead of interrupting poll().
void OnAlarm(int) {}

TEST(SystemClockTest, SignalEndsWaitEarly) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  struct sigaction action {
  }, old{};
  action.sa_handler = OnAlarm;  // no SA_RESTART
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, &old);
  itimerval timer{};
  timer.it_value.tv_usec = 2000;
  timer.it_interval.tv_usec = 2000;  // keeps firing in case the first comes before poll()
  setitimer(ITIMER_REAL, &timer, nullptr);

  SystemClock clock;
  // Nothing is written to this pipe, so a descriptor cannot be what ends the wait. The interrupted
  // poll() returns -1, which Wait() reports as false.
  const WaitFd never[] = {{fds[0], false}};
  EXPECT_FALSE(clock.Wait(never, 60'000));

  // A zero timer value disarms the timer. This comes before the old handler is restored, as a
  // later alarm could then meet the default action and end the process.
  timer = {};
  setitimer(ITIMER_REAL, &timer, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  close(fds[0]);
  close(fds[1]);
}

// Readings taken while the second turns over: each agrees with localtime_r of a real-time
// reading taken around it, and none goes back.
TEST(SystemClockTest, ReadingsFollowTheSecondAsItTurns) {
  SystemClock clock;
  // Milliseconds since midnight of a whole second, with a leap second held at 59 as Now() does.
  // localtime_r need not read TZ itself; the Now() call made before each use has already run
  // tzset().
  auto local = [](std::time_t at) {
    std::tm parts{};
    localtime_r(&at, &parts);
    return ((parts.tm_hour * 60 + parts.tm_min) * 60 + std::min(parts.tm_sec, 59)) * 1000;
  };
  std::int64_t last = -1;
  int secondsSeen = 0;
  auto realSecond = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
  };
  // 5 ms apart: the second turns within 200 readings.
  for (int reading = 0; reading < 400 && secondsSeen < 1; ++reading) {
    // The reading is bracketed by two looks at the same clock. Only when both show one second is
    // it certain which second Now() saw.
    const std::time_t before = realSecond();
    const LocalTime t = clock.Now();
    const std::time_t after = realSecond();
    const std::int64_t ms = std::int64_t{SecondsSinceMidnight(t)} * 1000 + t.millisecond;
    if (before == after) {
      EXPECT_EQ(SecondsSinceMidnight(t) * 1000, local(before)) << "reading " << reading;
    }
    if (last >= 0 && ms / 1000 != last / 1000) ++secondsSeen;
    // A second kept too long would show here: 5.995 s followed by 5.000 s is a fall of 995 ms,
    // inside the window. Midnight falls by nearly a whole day and is left out.
    if (last >= 0 && ms >= last - 1000) {  // not across midnight
      EXPECT_GE(ms, last) << "reading " << reading;
    }
    last = ms;
    timespec pause{0, 5'000'000};
    nanosleep(&pause, nullptr);
  }
  EXPECT_EQ(secondsSeen, 1);
}

TEST(SystemClockTest, LocalTimeFollowsTz) {
  const char* saved = std::getenv("TZ");
  // Copied because the setenv() calls below may overwrite or release the text that getenv()
  // pointed to. Afterwards `saved` serves only to tell whether TZ was set.
  std::string oldTz = saved ? saved : "";
  // One clock takes both readings, so the change of TZ must also make it drop the second it has
  // already broken down; otherwise a reading within that second would keep the old hour.
  SystemClock clock;
  auto minuteOfDay = [&](const char* tz) {
    setenv("TZ", tz, 1);
    LocalTime t = clock.Now();
    return t.hour * 60 + t.minute;
  };
  // Read twice so a minute ticking over between the readings cannot fail the test.
  bool fiveHoursBehind = false;
  for (int attempt = 0; attempt < 2 && !fiveHoursBehind; ++attempt) {
    int utc = minuteOfDay("UTC0");
    int eastern = minuteOfDay("EST5");
    // Adding a day before the remainder covers a date line between the zones: 02:00 UTC is 120,
    // 21:00 eastern is 1260, and 120 - 1260 + 1440 = 300.
    fiveHoursBehind = (utc - eastern + 1440) % 1440 == 300;
  }
  if (saved) {
    setenv("TZ", oldTz.c_str(), 1);
  } else {
    // Removed rather than set, because SystemClock tells an absent TZ from a present one.
    unsetenv("TZ");
  }
  EXPECT_TRUE(fiveHoursBehind);
}

TEST(SystemClockTest, AClockReadingTheZoneOnceKeepsTheZoneOfItsFirstReading) {
  const char* saved = std::getenv("TZ");
  std::string oldTz = saved ? saved : "";
  auto minuteOfDay = [](SystemClock& clock, const char* tz) {
    setenv("TZ", tz, 1);
    LocalTime t = clock.Now();
    return t.hour * 60 + t.minute;
  };
  bool sameZone = false;
  bool fiveHoursBehind = false;
  for (int attempt = 0; attempt < 2 && !(sameZone && fiveHoursBehind); ++attempt) {
    // Made anew for each attempt, since its zone is fixed by its first reading.
    SystemClock once(SystemClock::Zone::kFirstReading);
    const int utc = minuteOfDay(once, "UTC0");
    // Compared before `later` takes its first reading, because the tzset() run there changes the
    // zone for the whole process.
    sameZone = minuteOfDay(once, "EST5") == utc;
    // A clock made now reads the zone TZ names now.
    SystemClock later(SystemClock::Zone::kFirstReading);
    fiveHoursBehind = (utc - minuteOfDay(later, "EST5") + 1440) % 1440 == 300;
  }
  if (saved) {
    setenv("TZ", oldTz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  EXPECT_TRUE(sameZone);
  EXPECT_TRUE(fiveHoursBehind);
}

}  // namespace
}  // namespace platform
