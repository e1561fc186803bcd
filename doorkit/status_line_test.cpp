// The call's time accounting: minutes in the door, minutes on and minutes left.
#include "doorkit/status_line.h"

#include <gtest/gtest.h>

#include "platform/testing/test_machine.h"

namespace doorkit {
namespace {

struct TimeAccounting : ::testing::Test {
  platform::testing::TestMachine machine;
  Call call{machine.machine};
};

TEST_F(TimeAccounting, MinutesInTheDoorOnAndLeft) {
  struct Case {
    const char* name;
    int hour, minute;  // the clock now
    int doorStart, logon, allowed, timeAdjust;
    int inDoor, on, left;
  };
  const Case cases[] = {
      {"an ordinary call", 14, 17, 845, 840, 60, 0, 12, 17, 48},
      {"the door ran across midnight", 0, 10, 1430, 1420, 60, 0, 20, 30, 40},
      {"only the logon was before midnight", 0, 15, 5, 1435, 60, 0, 10, 20, 50},
      {"the sysop took 10 minutes", 14, 6, 845, 840, 60, 10, 1, 6, 49},
      {"the sysop gave 5 minutes", 14, 15, 845, 845, 30, -5, 10, 10, 25},
      {"time given does not make up for time used", 14, 45, 845, 845, 30, -5, 40, 40, 0},
      {"one minute left stays one", 15, 4, 845, 845, 60, 0, 59, 59, 1},
      {"the last minute used up", 15, 5, 845, 845, 60, 0, 60, 60, 0},
      {"more taken than allowed", 14, 5, 845, 845, 20, 30, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.clock.Set({1993, 1, 2, c.hour, c.minute, 30, 0});
    call.door.doorStartMinute = static_cast<std::int16_t>(c.doorStart);
    call.caller.logonMinute = static_cast<std::int16_t>(c.logon);
    call.caller.minutesAllowed = static_cast<std::int16_t>(c.allowed);
    call.door.timeAdjust = static_cast<std::int16_t>(c.timeAdjust);
    UpdateTimeAccounting(call);
    EXPECT_EQ(call.door.minutesInDoor, c.inDoor);
    EXPECT_EQ(call.door.minutesOn, c.on);
    EXPECT_EQ(call.door.minutesLeft, c.left);

    // The status refresh brings the accounting up to date even with the local display off.
    call.door.minutesInDoor = call.door.minutesOn = call.door.minutesLeft = -1;
    call.caller.localDisplay = 0;
    DrawStatusLine(call);
    EXPECT_EQ(call.door.minutesInDoor, c.inDoor);
    EXPECT_EQ(call.door.minutesOn, c.on);
    EXPECT_EQ(call.door.minutesLeft, c.left);
    call.caller.localDisplay = -1;
  }
}

}  // namespace
}  // namespace doorkit
