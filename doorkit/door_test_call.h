// A remote call for the door kit's tests: a DOOR.SYS caller on a socketpair, started through
// the real start-up from a node configuration file in a scratch directory, with a settable
// clock and a port that counts how often the door gives it back and takes it again.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "doorkit/call.h"
#include "doorkit/start_door.h"
#include "platform/system/errors.h"
#include "platform/testing/sample_door_sys.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace doorkit::testing {

// The serial component with the door's opens and closes counted.
class CountingPort final : public platform::SerialPort {
 public:
  explicit CountingPort(platform::SerialPort& inner) : inner_(inner) {}
  void Open(int port, std::int16_t& irqOrStatus, int dataBits, int parity, std::int32_t speed,
            int flowControl, bool fossil) override {
    ++opens;
    inner_.Open(port, irqOrStatus, dataBits, parity, speed, flowControl, fossil);
  }
  void Close() override {
    ++closes;
    inner_.Close();
  }
  void FlushInput() override { inner_.FlushInput(); }
  int BytesWaiting() override { return Sync(inner_.BytesWaiting()); }
  std::uint8_t ReadByte() override { return Sync(inner_.ReadByte()); }
  int BytesTaken() override { return Sync(inner_.BytesTaken()); }
  void SendText(std::string_view text) override {
    inner_.SendText(text);
    Sync(0);
  }
  bool OutputHeld() const override { return inner_.OutputHeld(); }
  bool OutputRefused() const override { return inner_.OutputRefused(); }
  int OutputFd() const override { return inner_.OutputFd(); }
  void DrainOutput(int giveUpMs) override {
    inner_.DrainOutput(giveUpMs);
    Sync(0);
  }
  bool CarrierLost() override { return Sync(inner_.CarrierLost()); }
  bool CarrierLostTakingKeysFirst() override { return Sync(inner_.CarrierLostTakingKeysFirst()); }
  void SetCoalescing(bool on) override { inner_.SetCoalescing(on); }
  void SendHeldOutput() override {
    inner_.SendHeldOutput();
    Sync(0);
  }
  bool IsOpen() const override { return inner_.IsOpen(); }
  int PollFd() const override { return inner_.PollFd(); }
  bool UseTelnetSocket(int fd) override { return inner_.UseTelnetSocket(fd); }
  void SetCharset(platform::CallerCharset charset) override { inner_.SetCharset(charset); }
  int opens = 0;
  int closes = 0;

 private:
  template <typename T>
  T Sync(T value) {
    if (inner_.CarrierLossRaised()) RaiseCarrierLoss();
    return value;
  }
  platform::SerialPort& inner_;
};

// Lines 1 to 52 of the DOOR.SYS the tests' BBS writes.
inline std::vector<std::string> DoorSysLines() {
  return {platform::testing::kSampleDoorSys.begin(), platform::testing::kSampleDoorSys.end()};
}

inline std::string TextFile(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

struct DoorCall {
  // Writes nosc1.cfg and DOOR.SYS into the scratch directory; StartUp() runs the start-up.
  // `lineType` is the caller's socket type (see CallerLine).
  explicit DoorCall(std::vector<std::string> doorSys = DoorSysLines(), int lineType = SOCK_STREAM)
      : line(lineType) {
    call.identity = {"NOSC", "Noosecraft", " v1.2"};
    machine.files.WriteAll("nosc1.cfg", "door.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
    machine.files.WriteAll("DOOR.SYS", TextFile(doorSys));
  }

  void StartUp(std::string_view commandLine = "nosc1.cfg /FD") {
    StartDoor(call, commandLine);
    call.configFile.reset();
  }

  // Runs `body`, which must end the call; returns the exit code it ended with.
  template <typename Body>
  int RunToEnd(Body body) {
    try {
      body();
    } catch (const platform::ProgramExit& exit) {
      return exit.code;
    }
    ADD_FAILURE() << "the call did not end";
    return -1;
  }

  // What reached the caller since the last look, once the door has put the output it holds
  // on the line, as it does before every wait.
  std::string Received() {
    port.SendHeldOutput();
    return line.Received();
  }
  // Everything sent to the caller so far.
  const std::string& Sent() {
    sent += Received();
    return sent;
  }
  std::string Row(int row) { return machine.console.Screen().RowText(row); }

  platform::testing::ScratchDirectory dir;
  platform::testing::CallerLine line;
  platform::testing::TestMachine machine{line.door()};
  CountingPort port{machine.port};
  platform::Machine counted{machine.clock, machine.env,     machine.files, machine.console,
                            port,          machine.speaker, machine.shell, machine.hangup,
                            machine.log,   machine.memory};
  Call call{counted};
  std::string sent;
};

}  // namespace doorkit::testing
