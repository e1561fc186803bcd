// The call's time accounting and the sysop's status rows.
#include "doorkit/status_line.h"

namespace doorkit {

void UpdateTimeAccounting(Call& call) {
  const platform::LocalTime now = call.machine.clock.Now();
  DoorState& door = call.door;
  int minute = now.hour * 60 + now.minute;
  if (door.doorStartMinute > minute) minute += 1440;
  door.minutesInDoor = static_cast<std::int16_t>(minute - door.doorStartMinute);
  int on = minute - call.caller.logonMinute;
  if (on < 0) on += 1440;
  door.minutesOn = static_cast<std::int16_t>(on);
  int left = call.caller.minutesAllowed - door.timeAdjust - door.minutesInDoor;
  door.minutesLeft = static_cast<std::int16_t>(left < 1 ? 0 : left);
}

void DrawStatusLine(Call& call) {
  UpdateTimeAccounting(call);
}

}  // namespace doorkit
