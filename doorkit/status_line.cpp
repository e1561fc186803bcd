// The call's time accounting and the sysop's status rows.
#include "doorkit/status_line.h"

#include <algorithm>
#include <limits>

#include "platform/system/clock.h"

namespace doorkit {

namespace {

// Turns the machine's clock and the caller's record into the call's minute counts and into the
// value structs from which the screen layer builds the sysop's two rows. A draw runs the
// accounting first, since StatusLineValuesOf copies minutesOn and minutesLeft out of DoorState as
// they stand. Drawing and toggling share helpLineShown, and both leave the screen alone unless
// localDisplay is -1.
bool PcboardCall(const dropfiles::CallerRecord& caller) {
  return caller.dropFileType == dropfiles::DropFileType::PcboardSys ||
         caller.dropFileType == dropfiles::DropFileType::UsersSys;
}

}  // namespace

void UpdateTimeAccounting(Call& call) {
  const platform::LocalTime now = call.machine.clock.Now();
  DoorState& door = call.door;
  int minute = now.hour * 60 + now.minute;
  // The raised minute also serves the logon sum below: start 1430, logon 1420 and clock 00:10 give
  // 1450, so 20 in the door and 30 on.
  if (door.doorStartMinute > minute) minute += 1440;
  door.minutesInDoor = static_cast<std::int16_t>(minute - door.doorStartMinute);
  int on = minute - call.caller.logonMinute;
  // Needed when only the logon lies before midnight: clock 00:15 and logon 1435 give -1420, which
  // becomes 20.
  if (on < 0) on += 1440;
  door.minutesOn = static_cast<std::int16_t>(on);
  // A positive timeAdjust takes minutes away, a negative one gives them. The sum stays an int
  // until it is clamped: 999 allowed with -32768 adjusted makes 33767, too much for 16 bits.
  const int left = call.caller.minutesAllowed - door.timeAdjust - door.minutesInDoor;
  door.minutesLeft = static_cast<std::int16_t>(left < 1 ? 0 : std::min(left, int{INT16_MAX}));
}

screen::StatusLineValues StatusLineValuesOf(Call& call) {
  const dropfiles::CallerRecord& caller = call.caller;
  const DoorState& door = call.door;
  screen::StatusLineValues v;
  v.nodeNumber = caller.nodeNumber;
  v.baudRate = caller.baudRate;
  v.errorCorrected = door.localMode == 0 && caller.errorCorrected != 0;
  v.userName = caller.userName;
  v.title = call.identity.productName + call.identity.productVersion;
  v.minutesOn = door.minutesOn;
  v.showSysopFlag = PcboardCall(caller);
  v.sysopFlag = caller.sysopFlag;
  v.logonTime = caller.logonTimeText;
  // Unlike errorCorrected, which counts for anything but 0, this flag is on only at exactly -1.
  v.ansi = caller.ansiFlag == -1;
  v.lastCallDate = caller.lastCallDate;
  v.dropFileType = static_cast<std::int16_t>(caller.dropFileType);
  v.securityLevel = caller.securityLevel;
  v.timesOn = caller.timesOn;
  v.uploads = caller.uploads;
  v.downloads = caller.downloads;
  v.minutesLeft = door.minutesLeft;
  v.clock = platform::ClockText(call.machine.clock.Now()).substr(0, 5);
  return v;
}

screen::HelpLineValues HelpLineValuesOf(const Call& call) {
  const dropfiles::CallerRecord& caller = call.caller;
  screen::HelpLineValues v;
  v.nodeNumber = caller.nodeNumber;
  v.pcboard = PcboardCall(caller);
  v.printerOn = caller.printerOn == -1;
  v.pageBell = caller.pageBell == -1;
  v.callerAlarm = caller.callerAlarm == -1;
  return v;
}

void DrawStatusLine(Call& call) {
  UpdateTimeAccounting(call);
  if (call.caller.localDisplay != -1) return;
  call.door.helpLineShown = 0;
  screen::DrawStatusRows(call.display, call.statusRows.RowsOf(StatusLineValuesOf(call)));
}

void ToggleStatusHelp(Call& call) {
  DoorState& door = call.door;
  if (door.helpLineShown == 0) {
    door.helpLineShown = 1;
    if (call.caller.localDisplay != -1) return;
    screen::DrawStatusRows(call.display, screen::HelpLineRows(HelpLineValuesOf(call)));
    return;
  }
  door.helpLineShown = 0;
  if (call.caller.localDisplay == -1) DrawStatusLine(call);
}

}  // namespace doorkit
