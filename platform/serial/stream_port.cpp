// The serial port over a tty device or the /FD connection. A terminal is set raw and, with
// XON/XOFF flow control, the kernel's line discipline pauses output on XOFF and swallows
// XON/XOFF; on a socket or pipe this file does both itself. The line counts as lost on end of
// file, a hang-up, a failed write, a dropped DCD on a device with modem lines, and once
// SIGHUP or SIGTERM has arrived.
#include "platform/serial/stream_port.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <ctime>
#include <span>

#include "platform/system/errors.h"
#include "platform/system/signals.h"

namespace platform {

namespace {

constexpr std::uint8_t kXon = 17;
constexpr std::uint8_t kXoff = 19;
// Flow-control bits of PortOpen: 1 XON/XOFF, 2 RTS/CTS; the door passes 3.
constexpr int kFlowXonXoff = 1;
constexpr int kFlowRtsCts = 2;
// A waiting send looks at the hang-up flag at least this often, in case the signal came
// just before the wait began.
constexpr int kWaitSliceMs = 250;
// Received bytes beyond this are dropped, as a UART overruns.
constexpr std::size_t kReceiveLimit = 64 * 1024;
// On a socket or pipe a send goes out in pieces of this size, the line read between them so
// a caller's XOFF stops the rest.
constexpr std::size_t kSoftwareFlowChunk = StreamPort::kCoalesceLimit;
// One read takes what a caller types or pastes in a moment; the reads of one look take up to
// 64 kB, so a flooding caller cannot keep the door in here. The buffer is small because the
// read's frame is among the deepest of a call, and each page of stack it reaches stays with
// the node while it idles.
constexpr std::size_t kReadBytes = 512;
constexpr int kReadsPerPump = 64 * 1024 / kReadBytes;

// The standard UART base addresses stand for their COM ports.
struct BaseAddress {
  int address;
  int com;
};
constexpr BaseAddress kBaseAddresses[] = {{0x3F8, 1}, {0x2F8, 2}, {0x3E8, 3}, {0x2E8, 4}};

struct LineSpeed {
  std::int32_t bps;
  speed_t code;
};
constexpr LineSpeed kSpeeds[] = {{300, B300},       {600, B600},       {1200, B1200},
                                 {2400, B2400},     {4800, B4800},     {9600, B9600},
                                 {19200, B19200},   {38400, B38400},   {57600, B57600},
                                 {115200, B115200}, {230400, B230400}, {460800, B460800}};

struct CharacterSize {
  int dataBits;
  tcflag_t size;
};
constexpr CharacterSize kCharacterSizes[] = {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}};

// Raw mode that keeps what the BBS set unless asked.
void MakeRaw(termios& t, const LineSettings& line, bool ownDevice) {
  t.c_iflag &=
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | IMAXBEL);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CREAD;
  // VMIN 0 would make a non-blocking read of an empty line return 0, which is end of file.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (line.flowControl & kFlowXonXoff) {
    t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = kXon;
    t.c_cc[VSTOP] = kXoff;
  }
  if (ownDevice) {
    t.c_cflag &= ~HUPCL;  // closing must never drop DTR
    if (line.flowControl & kFlowRtsCts) t.c_cflag |= CRTSCTS;
  }
  for (const CharacterSize& c : kCharacterSizes) {
    if (c.dataBits == line.dataBits) t.c_cflag = (t.c_cflag & ~CSIZE) | c.size;
  }
  switch (std::toupper(line.parity)) {
    case 'N':
      t.c_cflag &= ~(PARENB | PARODD);
      break;
    case 'E':
      t.c_cflag = (t.c_cflag | PARENB) & ~PARODD;
      break;
    case 'O':
      t.c_cflag |= PARENB | PARODD;
      break;
    default:
      break;
  }
  for (const LineSpeed& s : kSpeeds) {
    if (s.bps == line.speed) {
      cfsetispeed(&t, s.code);
      cfsetospeed(&t, s.code);
    }
  }
}

}  // namespace

StreamPort::StreamPort(const Environment& env, Clock& clock, const Hangup& hangup, int fossilIn,
                       int fossilOut)
    : env_(env), clock_(clock), hangup_(hangup), fossilIn_(fossilIn), fossilOut_(fossilOut) {}

StreamPort::~StreamPort() {
  Close();  // the settings back on the device before deviceFd_ closes it
}

bool StreamPort::SameFile(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

StreamPort::Kind StreamPort::KindOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Kind::kOther;
  if (S_ISSOCK(st.st_mode)) return Kind::kSocket;
  if (S_ISFIFO(st.st_mode)) return Kind::kPipe;
  if (::isatty(fd)) return Kind::kTerminal;
  return Kind::kOther;
}

void StreamPort::Open(int port, std::int16_t& irqOrStatus, int dataBits, int parity,
                      std::int32_t speed, int flowControl, bool fossil) {
  if (mode_ != Mode::kClosed) Close();
  // The FOSSIL connection is the stream the BBS handed over, whatever port its drop file
  // names; port 0 leaves only the UART unopened.
  if (port == 0 && !fossil) return;
  const LineSettings line{
      .dataBits = dataBits, .parity = parity, .speed = speed, .flowControl = flowControl};
  if (fossil) {
    OpenFossil(irqOrStatus, line);
  } else {
    OpenUart(port, line);  // the interrupt line has no use here
  }
}

void StreamPort::OpenUart(int port, const LineSettings& line) {
  int com = port;
  for (const BaseAddress& b : kBaseAddresses) {
    if (b.address == port) com = b.com;
  }
  if (com < 1) throw DosError(dos_error::kDeviceUnavailable);
  std::string path = env_.GetOr("HANGDOOR_COM" + std::to_string(com));
  if (path.empty()) path = "/dev/ttyS" + std::to_string(com - 1);

  if (deviceFd_.Valid() && path != devicePath_) deviceFd_.Reset();
  if (!deviceFd_.Valid()) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid() || !::isatty(fd.Get())) throw DosError(dos_error::kDeviceUnavailable);
    deviceFd_ = std::move(fd);
    devicePath_ = path;
  }
  mode_ = Mode::kUart;
  in_ = out_ = deviceFd_.Get();
  inKind_ = outKind_ = Kind::kTerminal;
  TakeTerminal(deviceFd_.Get(), true, line);
  if (termiosFd_ < 0) {
    gone_ = true;  // the device was hung up since the last Open
    return;
  }
  int lines = 0;
  modemLines_ = ::ioctl(deviceFd_.Get(), TIOCMGET, &lines) == 0;
}

bool StreamPort::UseTelnetSocket(int fd) {
  if (fd < 0 || ::fcntl(fd, F_GETFD) == -1 || KindOf(fd) != Kind::kSocket) return false;
  int type = 0;
  socklen_t length = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
    return false;
  }
  // Each screen goes out in one send once the door waits for the caller; Nagle would hold
  // it back for the caller's delayed acknowledgement of the one before. A local socket has
  // no such option and says so, which changes nothing.
  const int noDelay = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  telnetFd_ = fd;
  return true;
}

void StreamPort::OpenFossil(std::int16_t& status, const LineSettings& line) {
  mode_ = Mode::kFossil;
  if (telnetFd_ >= 0) {
    status = kFossilAnswer;
    in_ = out_ = telnetFd_;
    inKind_ = outKind_ = Kind::kSocket;
    oneSocket_ = true;
    telnet_ = true;
    softwareFlow_ = (line.flowControl & kFlowXonXoff) != 0;
    if (!offered_) {
      offered_ = true;
      Hold(telnetFilter_.Offers());
      WriteHeld();
    }
    return;
  }
  if (::fcntl(fossilIn_, F_GETFD) == -1 || ::fcntl(fossilOut_, F_GETFD) == -1) {
    status = 0;
    gone_ = true;  // no connection: the door's carrier check ends the call
    return;
  }
  status = kFossilAnswer;
  in_ = fossilIn_;
  out_ = fossilOut_;
  inKind_ = KindOf(in_);
  outKind_ = KindOf(out_);
  oneSocket_ = inKind_ == Kind::kSocket && (in_ == out_ || SameFile(in_, out_));
  // Both are read before either is changed: 0 and 1 often share one open file.
  foundInFlags_ = ::fcntl(in_, F_GETFL);
  foundOutFlags_ = ::fcntl(out_, F_GETFL);
  restoreFlags_ = true;
  // A socket is used with MSG_DONTWAIT, so the BBS's own descriptor keeps its flags.
  if (inKind_ != Kind::kSocket) ::fcntl(in_, F_SETFL, foundInFlags_ | O_NONBLOCK);
  if (outKind_ != Kind::kSocket) ::fcntl(out_, F_SETFL, foundOutFlags_ | O_NONBLOCK);
  if (inKind_ == Kind::kTerminal) {
    TakeTerminal(in_, false, line);
  }
  softwareFlow_ = (line.flowControl & kFlowXonXoff) != 0 && inKind_ != Kind::kTerminal;
}

void StreamPort::TakeTerminal(int fd, bool ownDevice, const LineSettings& line) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return;
  foundTermios_ = t;
  // The device stays open after Close, so what Close restores never hangs up either.
  if (ownDevice) foundTermios_.c_cflag &= ~HUPCL;
  termiosFd_ = fd;
  MakeRaw(t, line, ownDevice);
  ::tcsetattr(fd, TCSANOW, &t);
}

void StreamPort::Close() {
  if (mode_ == Mode::kClosed) return;
  // Coalesced output is on the line before the door sleeps with the port closed.
  if (!gone_ && !held_.empty()) SendHeldOutput();
  if (termiosFd_ >= 0) ::tcsetattr(termiosFd_, TCSANOW, &foundTermios_);
  if (restoreFlags_) {
    ::fcntl(out_, F_SETFL, foundOutFlags_);
    ::fcntl(in_, F_SETFL, foundInFlags_);
  }
  mode_ = Mode::kClosed;
  in_ = out_ = -1;
  telnet_ = false;
  inKind_ = outKind_ = Kind::kOther;
  oneSocket_ = false;
  termiosFd_ = -1;
  restoreFlags_ = false;
  modemLines_ = false;
  softwareFlow_ = false;
  paused_ = false;
  gone_ = false;
  received_.clear();
}

void StreamPort::Receive(const std::uint8_t* bytes, long count) {
  std::string_view in(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  std::string data;
  if (telnet_) {
    std::string replies;
    telnetFilter_.Receive(in, data, replies);
    if (!replies.empty()) HoldReplies(replies);  // sent as they are: no escaping, no translation
    in = data;
  }
  if (charset_ == CallerCharset::kUtf8) {
    std::string decoded;
    for (const char c : in) decoder_.Feed(static_cast<std::uint8_t>(c), decoded);
    Accept(decoded);
  } else {
    Accept(in);
  }
}

void StreamPort::Accept(std::string_view bytes) {
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (softwareFlow_ && b == kXoff) {
      paused_ = true;
    } else if (softwareFlow_ && b == kXon) {
      paused_ = false;
    } else if (received_.size() < kReceiveLimit) {
      received_.push_back(b);
    }
  }
}

void StreamPort::Pump() {
  if (in_ < 0 || gone_) return;
  // One socket both ways, on one descriptor or two, is read at once: its receive says all a
  // poll would (nothing yet, end of file, a reset, a closed descriptor). Anything else is
  // polled first, the output side too when it is another descriptor.
  if (!oneSocket_) {
    pollfd fds[2] = {{in_, POLLIN, 0}, {out_, 0, 0}};
    nfds_t count = out_ == in_ ? 1 : 2;
    if (::poll(fds, count, 0) <= 0) return;
    if (count == 2 && (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL))) gone_ = true;
    if (fds[0].revents & POLLNVAL) gone_ = true;
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return;
  }
  for (int reads = 0; reads < kReadsPerPump; ++reads) {
    std::uint8_t buffer[kReadBytes];
    long n = inKind_ == Kind::kSocket ? ::recv(in_, buffer, sizeof buffer, MSG_DONTWAIT)
                                      : ::read(in_, buffer, sizeof buffer);
    if (n > 0) {
      Receive(buffer, n);
      if (gone_) return;
      // Less than asked for: a socket or pipe held no more, and the next look reads what
      // comes. A terminal is read on: the read that finds nothing first has the line
      // discipline take in what the line brought meanwhile, an XON or XOFF among it.
      if (inKind_ != Kind::kTerminal && static_cast<std::size_t>(n) < sizeof buffer) return;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    gone_ = true;  // end of file, EIO from a hung-up tty, ECONNRESET
    return;
  }
}

bool StreamPort::LineGone(Send send) {
  if (mode_ == Mode::kClosed) return false;
  if (hangup_.Signalled()) gone_ = true;
  // Keys read before are taken first, and nothing goes out while they wait: the look once
  // they are taken reads what came meanwhile (an XOFF, the end of the line) before any output
  // goes, so reading the line again now would only find it empty.
  if (send == Send::kUnlessKeysWaiting && !received_.empty()) return gone_;
  Pump();
  if (!gone_ && (send == Send::kYes || (send == Send::kUnlessKeysWaiting && received_.empty()))) {
    WriteHeld();
  }
  if (!gone_ && modemLines_) {
    int lines = 0;
    if (::ioctl(in_, TIOCMGET, &lines) != 0 || !(lines & TIOCM_CAR)) gone_ = true;
  }
  return gone_;
}

long StreamPort::Write(const char* bytes, std::size_t count) {
  switch (outKind_) {
    case Kind::kSocket:
      return ::send(out_, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    case Kind::kPipe: {
      // A pipe whose reader has gone raises SIGPIPE; hold it back so it cannot end the door
      // where it is not ignored, and take it off again if this write raised it.
      sigset_t pipeSignal;
      sigset_t previous;
      sigset_t pending;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
      sigpending(&pending);
      bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
      long n = ::write(out_, bytes, count);
      int error = errno;
      if (n < 0 && error == EPIPE && !alreadyPending) {
        timespec noWait{};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
      }
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      errno = error;
      return n;
    }
    default:
      return ::write(out_, bytes, count);
  }
}

void StreamPort::ReleaseHeldOutput() {
  paused_ = false;
  // On a terminal the line discipline holds the XOFF; TCOON alone lifts only a TCOOFF.
  if (outKind_ == Kind::kTerminal) {
    ::tcflow(out_, TCOOFF);
    ::tcflow(out_, TCOON);
  }
}

void StreamPort::Hold(std::string_view bytes) {
  // Output that starts to wait now is measured against the stall and XOFF limits from now.
  if (held_.empty()) lastProgress_ = lastByteSent_ = clock_.MonotonicMs();
  held_.append(bytes);
}

void StreamPort::HoldReplies(std::string_view replies) {
  if (held_.size() + replies.size() > kHeldLimit + kReplyRoom) {
    gone_ = true;  // as a line that takes nothing for the stall limit
    RaiseCarrierLoss();
    return;
  }
  Hold(replies);
}

bool StreamPort::WriteHeld() {
  while (!held_.empty() && !paused_ && out_ >= 0) {
    std::size_t piece = held_.size();
    if (softwareFlow_) piece = std::min(piece, kSoftwareFlowChunk);
    long n = Write(held_.data(), piece);
    if (n > 0) {
      held_.Consume(static_cast<std::size_t>(n));
      lastProgress_ = lastByteSent_ = clock_.MonotonicMs();
      if (softwareFlow_ && !held_.empty()) {
        Pump();  // an XOFF that came meanwhile holds the rest
        if (gone_) {
          RaiseCarrierLoss();
          return false;
        }
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      gone_ = true;  // EPIPE, EIO, ECONNRESET
      RaiseCarrierLoss();
      return false;
    }
    break;
  }
  refused_ = !held_.empty();
  if (!refused_) return true;
  const std::int64_t now = clock_.MonotonicMs();
  if (now - lastByteSent_ >= kStallLimitMs) {
    gone_ = true;
    RaiseCarrierLoss();
    return false;
  }
  // Held by XOFF (ours or the terminal's) for too long: carry on as if XON had come.
  if ((paused_ || outKind_ == Kind::kTerminal) && now - lastProgress_ >= xoffLimitMs_) {
    ReleaseHeldOutput();
    lastProgress_ = now;
    return WriteHeld();  // at most once more: the limit has just been reset
  }
  return true;
}

void StreamPort::SendText(std::string_view text) {
  // Most of a screen comes this way: a piece in code page 437 with no 255 to double, held as
  // it is until the door looks at the line. The same checks as SendTextTheLongWay's.
  if (coalescing_ && charset_ == CallerCharset::kCp437 && !gone_ &&
      held_.size() + text.size() < kCoalesceLimit && mode_ != Mode::kClosed &&
      !hangup_.Signalled() &&
      (!telnet_ || text.find(static_cast<char>(telnet::kIac)) == std::string_view::npos)) {
    if (!held_.empty()) {
      held_.append(text);
    } else if (!text.empty()) {
      Hold(text);
    }
    return;
  }
  SendTextTheLongWay(text);
}

void StreamPort::SendTextTheLongWay(std::string_view text) {
  if (mode_ == Mode::kClosed || text.empty()) return;
  // Coalesced output looks at the line only when it goes out; a line already known lost, or
  // a hang-up signal, still stops it here.
  if (coalescing_ ? gone_ || hangup_.Signalled() : LineGone()) {
    gone_ = true;
    RaiseCarrierLoss();
    return;
  }
  std::string utf8;
  if (charset_ == CallerCharset::kUtf8) {
    AppendCp437AsUtf8(utf8, text);
    text = utf8;
  }
  std::string escaped;
  // UTF-8 has no byte 255: only code page 437 doubles, and most screens have none.
  if (telnet_ && text.find(static_cast<char>(telnet::kIac)) != std::string_view::npos) {
    TelnetFilter::Escape(text, escaped);
    text = escaped;
  }
  // A piece of a screen, held whole until the door looks at the line.
  if (coalescing_ && held_.size() + text.size() < kCoalesceLimit) {
    Hold(text);
    return;
  }
  // Taken in pieces that keep the held output within its limit, waiting for room between.
  while (!text.empty()) {
    if (held_.size() >= kHeldLimit) {
      // While paused only input can change anything; keep reading it so XON is seen.
      WaitFd fds[2] = {{in_, false}, {out_, true}};
      clock_.Wait(std::span<const WaitFd>(fds, paused_ ? 1 : 2), kWaitSliceMs);
      if (LineGone()) {
        RaiseCarrierLoss();
        return;
      }
      continue;
    }
    const std::size_t piece = std::min(text.size(), kHeldLimit - held_.size());
    Hold(text.substr(0, piece));
    text.remove_prefix(piece);
    if (!coalescing_) {
      if (!WriteHeld()) return;
    } else if (held_.size() >= kCoalesceLimit && LineGone()) {
      // A screenful has piled up: it goes out now, after a look for the caller's XOFF.
      RaiseCarrierLoss();
      return;
    }
  }
}

void StreamPort::SendHeldOutput() {
  if (mode_ == Mode::kClosed || held_.empty()) return;
  if (LineGone()) RaiseCarrierLoss();
}

void StreamPort::DrainOutput(int giveUpMs) {
  while (mode_ != Mode::kClosed && !held_.empty()) {
    if (LineGone()) {
      RaiseCarrierLoss();
      return;
    }
    if (held_.empty() || paused_) return;
    if (clock_.MonotonicMs() - lastByteSent_ >= giveUpMs) return;
    WaitFd fds[2] = {{in_, false}, {out_, true}};
    clock_.Wait(std::span<const WaitFd>(fds, 2), kWaitSliceMs);
  }
}

int StreamPort::BytesWaiting() {
  if (mode_ == Mode::kClosed) return 0;
  // Keys already read are counted without another look: the door takes them before it
  // waits, and the look before that wait sees what came meanwhile.
  if (coalescing_ && !received_.empty() && !gone_ && !hangup_.Signalled()) {
    return static_cast<int>(std::min<std::size_t>(received_.size(), INT_MAX));
  }
  // Coalesced output waits for the door's next wait, so the echo of one key and the screen
  // the keys after it bring go out together.
  if (LineGone(coalescing_ ? Send::kNo : Send::kYes)) {
    RaiseCarrierLoss();
    return 0;
  }
  return static_cast<int>(std::min<std::size_t>(received_.size(), INT_MAX));
}

int StreamPort::BytesTaken() {
  return static_cast<int>(std::min<std::size_t>(received_.size(), INT_MAX));
}

std::uint8_t StreamPort::ReadByte() {
  if (mode_ == Mode::kClosed) return 0;
  if (received_.empty()) Pump();
  if (received_.empty()) return 0;
  std::uint8_t b = received_.front();
  received_.pop_front();
  return b;
}

void StreamPort::FlushInput() {
  if (mode_ == Mode::kClosed) return;
  Pump();  // XON/XOFF among the discarded bytes still count
  received_.clear();
  if (inKind_ == Kind::kTerminal) ::tcflush(in_, TCIFLUSH);
}

bool StreamPort::CarrierLost() {
  if (LineGone()) {
    RaiseCarrierLoss();
    return true;
  }
  return false;
}

bool StreamPort::CarrierLostTakingKeysFirst() {
  if (LineGone(coalescing_ ? Send::kUnlessKeysWaiting : Send::kYes)) {
    RaiseCarrierLoss();
    return true;
  }
  return false;
}

}  // namespace platform
