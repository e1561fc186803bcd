// The serial-port component: the seven operations the door uses to talk to the caller,
// over a tty device (UART) or the connection the BBS hands over on standard input and
// output (FOSSIL, /FD). Every stream is non-blocking and waited on with poll(); a lost
// carrier raises a notification flag that the door acts on at its next step.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr std::int16_t kFossilAnswer = 0x1954;

// The character set of the caller's terminal: code page 437 goes out byte for byte, or as
// UTF-8 with the caller's typed UTF-8 taken back into code page 437.
enum class CallerCharset { kCp437, kUtf8 };

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // port 0 without fossil: not open. UART: port n is HANGDOOR_COM<n>, else /dev/ttyS<n-1>, and
  // irqOrStatus is the interrupt line (accepted, no effect). FOSSIL: irqOrStatus receives
  // the driver's answer, kFossilAnswer when the connection is there, port 0 included. dataBits,
  // parity and speed 0 leave the line as the BBS set it; flowControl 3 is XON/XOFF plus RTS/CTS. A
  // device that cannot be opened is DosError 68.
  virtual void Open(int port, std::int16_t& irqOrStatus, int dataBits, int parity,
                    std::int32_t speed, int flowControl, bool fossil) = 0;
  // Gives the port back: line settings restored, buffers dropped. Never hangs up.
  virtual void Close() = 0;
  virtual void FlushInput() = 0;
  // Non-zero when a received byte is waiting; 0 (and the notification) on carrier loss.
  virtual int BytesWaiting() = 0;
  // Next received byte, 0 at once when none is waiting.
  virtual std::uint8_t ReadByte() = 0;
  // The bytes already read from the line that ReadByte has not given out, counted without
  // another look at the line: for a door that has just looked (CarrierLost).
  virtual int BytesTaken() { return BytesWaiting(); }
  // Every byte in order; stops when carrier goes. What the line does not take at once (the
  // caller's XOFF, a caller who stops reading) is held by the component and goes out as the
  // line takes it, in order, without the door waiting for it.
  virtual void SendText(std::string_view text) = 0;
  // Bytes given to SendText that have not gone out yet.
  virtual bool OutputHeld() const { return false; }
  // Held bytes the line was offered and has not taken (the caller's XOFF, a full line);
  // coalesced output not yet offered is not refused.
  virtual bool OutputRefused() const { return OutputHeld(); }
  // Descriptor to wait on for room to send held output, -1 when not open or when room is not
  // what the output waits for.
  virtual int OutputFd() const { return -1; }
  // At the end of a call: waits while the held bytes go out, giving up when none has moved
  // for `giveUpMs` or the caller holds them by XOFF. Nothing is waited for when none is held.
  virtual void DrainOutput(int /*giveUpMs*/) {}
  // Non-zero when carrier detect is off; 0 when the port is not open.
  virtual bool CarrierLost() = 0;
  // The input loop's look at the line: CarrierLost, except that coalesced output stays held
  // while a byte read from the line is waiting, so the echo of one key goes out with what the
  // keys after it bring. While one is waiting the line is not read again (the hang-up signals
  // still count): the look after the last is taken reads what came meanwhile before any
  // output goes.
  virtual bool CarrierLostTakingKeysFirst() { return CarrierLost(); }
  // On: SendText holds what it is given until the door next looks at the line (BytesWaiting,
  // CarrierLost, DrainOutput, SendHeldOutput, Close) or a screenful has piled up, so a screen
  // made of many pieces goes out in one write. Kept across Close and Open.
  virtual void SetCoalescing(bool /*on*/) {}
  // Puts held output on the line as far as the line takes it now, without waiting: the door
  // calls it before it sleeps without looking at the line.
  virtual void SendHeldOutput() {}
  // Lets go of the room kept for output while none of it is held; output sent later takes
  // new room. The door calls it as it settles down to wait at a prompt.
  virtual void GiveBackRoom() {}

  // A connection the door was handed by its descriptor (a DOOR32.SYS telnet call): FOSSIL
  // opens from now on drive that socket, speaking telnet on it, instead of standard input and
  // output. False, and nothing changed, when `fd` is no open stream socket.
  virtual bool UseTelnetSocket(int /*fd*/) { return false; }
  // How bytes are sent to and taken from the caller from now on; kept across Close and Open.
  virtual void SetCharset(CallerCharset /*charset*/) {}

  virtual bool IsOpen() const = 0;
  // Descriptor to wait on for received bytes, -1 when not open.
  virtual int PollFd() const = 0;

  // The carrier-loss notification: raised by the component, cleared by the door.
  bool CarrierLossRaised() const { return carrierLossRaised_; }
  void ClearCarrierLoss() { carrierLossRaised_ = false; }

 protected:
  void RaiseCarrierLoss() { carrierLossRaised_ = true; }

 private:
  bool carrierLossRaised_ = false;
};

}  // namespace platform
