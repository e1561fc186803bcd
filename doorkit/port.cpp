// Opening the caller's port and carrier-loss trapping.
#include "doorkit/port.h"

#include <cstdint>
#include <span>

#include "doorkit/input.h"
#include "doorkit/status_line.h"
#include "doorkit/sysop_log.h"
#include "doorkit/timing.h"
#include "platform/serial/serial_port.h"
#include "screen/show_text.h"

namespace doorkit {

void OpenCallerPort(Call& call) {
  DoorState& door = call.door;
  std::int16_t& irqOrStatus = door.useFossil == 1 ? door.fossilStatus : door.irqNumber;
  // Output is held until the door looks at the line or waits, so a screen goes out whole.
  call.machine.port.SetCoalescing(true);
  // Data bits, parity and speed 0 leave the line as the BBS set it; flow control 3 is
  // XON/XOFF in both directions plus RTS/CTS.
  platform::SerialPort& port = call.machine.port;
  port.Open(call.caller.comPort, irqOrStatus, 0, 0, 0, 3, door.useFossil == 1);
  // A console on the device the caller's line was just opened on would show the caller the
  // sysop's rows and take the caller's keys for the sysop's.
  if (port.IsOpen() && call.machine.console.LeaveCallersTerminal(port.PollFd())) {
    LogConnectionNote(call, "the console's terminal is the caller's line (COM" +
                                std::to_string(call.caller.comPort) +
                                "): the door runs without a console");
  }
  if (door.useFossil == 1 && door.fossilStatus != platform::kFossilAnswer) {
    screen::ClearScreen(call.display, screen::kBlack);
    screen::ShowText(call.display, "Fossil driver not initialized!",
                     screen::kAlert.Blinking().OnRow(10).Centred().Line());
    Pause(call, 5);
  }
}

void ArmCarrierTrap(Call& call) {
  call.carrierLostHandler = [&call] { OnCarrierLost(call); };
}

void DisarmCarrierTrap(Call& call) {
  call.carrierLostHandler = nullptr;
}

void CheckCarrierTrap(Call& call) {
  if (call.ending) return;
  // SIGHUP or SIGTERM: the BBS hung up or is shutting the node down, local call or not.
  if (call.machine.hangup.Signalled()) OnCarrierLost(call);
  if (call.carrierLostHandler && call.machine.port.CarrierLossRaised()) {
    auto handler = call.carrierLostHandler;
    call.carrierLostHandler = nullptr;  // runs once: the handler ends the call
    handler();
  }
}

platform::LockWait CarrierWatchingWait(Call& call) {
  return [&call, refreshedAt = std::int32_t{-1}](int ms) mutable {
    platform::Machine& machine = call.machine;
    // Looking at the line reads what the caller sent, so the wait below sleeps until
    // something new arrives or the line goes.
    if (machine.port.IsOpen()) machine.port.CarrierLost();
    CheckCarrierTrap(call);
    machine.console.Present();
    const platform::WaitFd line{machine.port.IsOpen() ? machine.port.PollFd() : -1};
    machine.clock.Wait(std::span<const platform::WaitFd>(&line, line.fd >= 0 ? 1 : 0), ms);
    if (machine.port.IsOpen()) machine.port.CarrierLost();
    CheckCarrierTrap(call);
    // The caller's time runs on while another node holds the lock: the accounting is brought
    // up to date at :00 and :30 as at a prompt, and the time limit and the keyboard time-out
    // end the call as they would there.
    if (call.ending) return;
    const std::int32_t now = SecondsOfDay(call);
    if (now % 30 == 0 && now != refreshedAt) {
      DrawStatusLine(call);
      refreshedAt = now;
    }
    CheckCallLimits(call);
  };
}

}  // namespace doorkit
