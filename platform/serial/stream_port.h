// The serial port over a real byte stream. Without /FD it opens a tty device itself (the
// UART: HANGDOOR_COM<n>, else /dev/ttyS<n-1>), with /FD it drives the connection the BBS
// handed over on two descriptors (the FOSSIL: standard input and output), or on the telnet
// socket of a DOOR32.SYS call, where it speaks telnet itself. Everything is
// non-blocking; sends wait in Clock::Wait, which sleeps in poll(). The device descriptor
// stays open from the first Open to the destruction of the port, because every idle refresh
// closes and re-opens the port and closing a tty can hang up the caller.
#pragma once

#include <termios.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial/serial_port.h"
#include "platform/serial/telnet.h"
#include "platform/system/byte_queue.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/system/signals.h"
#include "platform/system/unique_fd.h"
#include "platform/video/cp437_utf8.h"

namespace platform {

// What Open asks of the line: 0 data bits, parity or speed leave it as the BBS set it; parity
// is the letter N, E or O; flowControl holds the kFlow bits.
struct LineSettings {
  int dataBits = 0;
  int parity = 0;
  std::int32_t speed = 0;
  int flowControl = 0;
};

class StreamPort final : public SerialPort {
 public:
  // Output held by the caller's XOFF for this long resumes as if XON had come: a caller who
  // pressed Ctrl-S and walked away must not keep the screen from them for ever.
  static constexpr int kDefaultXoffLimitMs = 60'000;
  // Output that cannot move a single byte for as long as the keyboard time-out means the
  // caller's end is gone without a word (a connection that died with no hang-up and no end of
  // file): the line counts as lost, so the call ends instead of the node freezing.
  static constexpr int kStallLimitMs = 300'000;
  // Held output past this makes SendText wait for room, as a sender waits on a full UART.
  // The door reads no caller keys while output is held, so a call never comes near it.
  static constexpr std::size_t kHeldLimit = 1 << 20;
  // The answers to the caller's telnet negotiation may go this far past kHeldLimit. A caller
  // who sends more of it without ever reading the answers has stalled the line.
  static constexpr std::size_t kReplyRoom = 64 * 1024;
  // Coalesced output goes out once this much has piled up, without waiting for the door to
  // look at the line: more than any screen, and the piece a caller's XOFF is looked for
  // between on a socket or pipe.
  static constexpr std::size_t kCoalesceLimit = 16 * 1024;

  // `fossilIn` and `fossilOut` are the descriptors of the /FD connection.
  StreamPort(const Environment& env, Clock& clock, const Hangup& hangup, int fossilIn = 0,
             int fossilOut = 1);
  ~StreamPort() override;
  StreamPort(const StreamPort&) = delete;
  StreamPort& operator=(const StreamPort&) = delete;

  void Open(int port, std::int16_t& irqOrStatus, int dataBits, int parity, std::int32_t speed,
            int flowControl, bool fossil) override;
  void Close() override;
  void FlushInput() override;
  int BytesWaiting() override;
  std::uint8_t ReadByte() override;
  int BytesTaken() override;
  void SendText(std::string_view text) override;
  bool OutputHeld() const override { return !held_.empty(); }
  bool OutputRefused() const override { return (refused_ || paused_) && !held_.empty(); }
  // While the caller's XOFF holds the output, room is not what it waits for: XON comes as input.
  int OutputFd() const override { return paused_ ? -1 : out_; }
  void DrainOutput(int giveUpMs) override;
  bool CarrierLost() override;
  bool CarrierLostTakingKeysFirst() override;
  void SetCoalescing(bool on) override { coalescing_ = on; }
  void SendHeldOutput() override;
  void GiveBackRoom() override { held_.GiveBackRoom(); }
  bool UseTelnetSocket(int fd) override;
  void SetCharset(CallerCharset charset) override { charset_ = charset; }
  bool IsOpen() const override { return mode_ != Mode::kClosed; }
  int PollFd() const override { return in_; }

  void SetXoffLimitMs(int ms) { xoffLimitMs_ = ms; }
  // Bytes held for the caller: the door's output and the telnet answers not yet sent.
  std::size_t HeldSize() const { return held_.size(); }

 private:
  enum class Mode { kClosed, kUart, kFossil };
  // How a descriptor is read and written.
  enum class Kind { kTerminal, kSocket, kPipe, kOther };

  void OpenUart(int port, const LineSettings& line);
  void OpenFossil(std::int16_t& status, const LineSettings& line);
  void TakeTerminal(int fd, bool ownDevice, const LineSettings& line);
  // Reads what has arrived, acts on XON/XOFF, and notes a lost line.
  void Pump();
  // Whether a look at the line puts held output on it.
  enum class Send { kNo, kYes, kUnlessKeysWaiting };
  // Pump plus the modem's carrier detect and the hang-up signals; with `send`, the held
  // output the line takes now goes out.
  bool LineGone(Send send = Send::kYes);
  // Bytes from the line: telnet taken out, UTF-8 taken back, then Accept.
  void Receive(const std::uint8_t* bytes, long count);
  // The caller's bytes: XON/XOFF acted on, the rest kept for ReadByte.
  void Accept(std::string_view bytes);
  long Write(const char* bytes, std::size_t count);
  // Writes what the line takes of the held output now, never waiting; applies the XOFF and
  // stall limits. False when the line was found lost.
  bool WriteHeld();
  // SendText for what is more than a piece of a coalesced screen: translated, escaped, and
  // sent or held as the line takes it. Kept out of line so the short way stays short.
  [[gnu::noinline]] void SendTextTheLongWay(std::string_view text);
  // Puts bytes behind the held output.
  void Hold(std::string_view bytes);
  // Puts telnet answers behind the held output, or finds the line stalled when they would
  // take it past its bound.
  void HoldReplies(std::string_view replies);
  void ReleaseHeldOutput();
  static Kind KindOf(int fd);
  // Two descriptors for one open file, as standard input and output often are.
  static bool SameFile(int a, int b);

  const Environment& env_;
  Clock& clock_;
  const Hangup& hangup_;
  const int fossilIn_;
  const int fossilOut_;

  Mode mode_ = Mode::kClosed;
  int in_ = -1;
  int out_ = -1;
  Kind inKind_ = Kind::kOther;
  Kind outKind_ = Kind::kOther;

  // The tty device opened for the UART, kept until destruction.
  UniqueFd deviceFd_;
  std::string devicePath_;

  // What Close puts back.
  int termiosFd_ = -1;
  termios foundTermios_{};
  bool restoreFlags_ = false;
  int foundInFlags_ = 0;
  int foundOutFlags_ = 0;

  bool oneSocket_ = false;     // the line is one socket both ways: a receive says it all
  bool modemLines_ = false;    // TIOCMGET works: carrier is the DCD line
  bool softwareFlow_ = false;  // this component honours XON/XOFF itself
  bool paused_ = false;        // XOFF received, XON not yet
  bool gone_ = false;          // the line is known to be lost until the next Open
  bool coalescing_ = false;    // SendText holds output until the line is looked at
  bool refused_ = false;       // the line's last offer of the held output left some of it
  int xoffLimitMs_ = kDefaultXoffLimitMs;
  ByteQueue received_;
  // Output given to SendText that the line has not taken yet; kept across an idle refresh's
  // Close and Open, since the descriptor stays the same.
  class HeldBytes {
   public:
    bool empty() const { return start_ == end_; }
    std::size_t size() const { return end_ - start_; }
    const char* data() const { return bytes_.get() + start_; }
    // Most pieces of a screen fit the room there is: a copy and no more.
    void append(std::string_view text) {
      if (text.empty()) return;
      if (text.size() > room_ - end_) Grow(text.size());
      std::memcpy(bytes_.get() + end_, text.data(), text.size());
      end_ += text.size();
    }
    // Takes `count` bytes off the front; the rest moves down only once half of it is gone.
    // Emptied, it keeps the room of a few screens for the next, and gives a bigger one back.
    void Consume(std::size_t count) {
      start_ += count;
      if (start_ == end_) {
        if (room_ > kKeptRoom) {
          bytes_.reset();
          room_ = 0;
        }
        start_ = end_ = 0;
      } else if (start_ * 2 >= end_) {
        std::memmove(bytes_.get(), bytes_.get() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
      }
    }

    // Empty, it holds no room at all until the next append.
    void GiveBackRoom() {
      if (!empty()) return;
      bytes_.reset();
      room_ = 0;
      start_ = end_ = 0;
    }

   private:
    static constexpr std::size_t kKeptRoom = 64 * 1024;
    static constexpr std::size_t kFirstRoom = 4096;
    // Room for `more` behind what is held, which moves to the front of it.
    void Grow(std::size_t more) {
      const std::size_t held = size();
      std::size_t room = std::max(room_, kFirstRoom);
      while (room - held < more) room *= 2;
      std::unique_ptr<char[]> bigger(new char[room]);
      if (held > 0) std::memcpy(bigger.get(), data(), held);
      bytes_ = std::move(bigger);
      room_ = room;
      start_ = 0;
      end_ = held;
    }

    std::unique_ptr<char[]> bytes_;
    std::size_t room_ = 0;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
  };
  HeldBytes held_;
  std::int64_t lastProgress_ = 0;  // the held output last moved, or XOFF was last released
  std::int64_t lastByteSent_ = 0;  // the held output last moved

  // The telnet socket of a DOOR32.SYS call, used by FOSSIL opens instead of fossilIn/Out; the
  // negotiation belongs to the connection and outlives every idle refresh.
  int telnetFd_ = -1;
  bool telnet_ = false;  // the open stream is telnetFd_
  bool offered_ = false;
  TelnetFilter telnetFilter_;
  CallerCharset charset_ = CallerCharset::kCp437;
  Utf8ToCp437 decoder_;
};

}  // namespace platform
