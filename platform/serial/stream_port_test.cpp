// The stream port against real kernel streams: a pseudo-terminal standing in for the modem
// line (the UART, and a terminal handed over with /FD) and a socketpair standing in for the
// connection a Linux BBS hands a native door. The test holds the caller's end.
#include "platform/serial/stream_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/system/errors.h"
#include "platform/system/signals.h"
#include "platform/testing/fakes.h"

namespace platform {
namespace {

constexpr char kXon = '\x11';
constexpr char kXoff = '\x13';
// How long a test waits for something that must happen; only a failing test waits this long.
constexpr int kPatienceMs = 5000;

// The real clock, telling the test every time the port goes to sleep in it.
class WatchedClock final : public Clock {
 public:
  LocalTime Now() override { return real_.Now(); }
  std::int64_t MonotonicMs() override { return real_.MonotonicMs(); }
  bool Wait(std::span<const WaitFd> fds, int timeoutMs) override {
    {
      std::lock_guard lock(mutex_);
      ++waits_;
    }
    changed_.notify_all();
    return real_.Wait(fds, timeoutMs);
  }
  int Waits() {
    std::lock_guard lock(mutex_);
    return waits_;
  }
  // True once the port has gone to sleep more than `seen` times.
  bool AwaitWaitAfter(int seen) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                             [&] { return waits_ > seen; });
  }

 private:
  SystemClock real_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int waits_ = 0;
};

bool Readable(int fd, int timeoutMs = 0) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) > 0;
}

void Send(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    long n = ::write(fd, bytes.data(), bytes.size());
    ASSERT_GT(n, 0);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// What the caller receives: `count` bytes, or fewer when nothing more comes.
std::string Receive(int fd, std::size_t count) {
  std::string got;
  static thread_local char buffer[65536];
  while (got.size() < count && Readable(fd, kPatienceMs)) {
    long n = ::read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// What the door receives, read the way its input loop does.
std::string ReceiveAtPort(StreamPort& port, std::size_t count) {
  std::string got;
  while (got.size() < count && !port.CarrierLossRaised()) {
    if (port.BytesWaiting() > 0) {
      got.push_back(static_cast<char>(port.ReadByte()));
    } else if (!Readable(port.PollFd(), kPatienceMs)) {
      break;
    }
  }
  return got;
}

std::string EveryByteButXonXoff() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (b != kXon && b != kXoff) bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

// kFossilSocketTwice hands over one socket on two descriptors, as standard input and output.
enum class Backend { kUart, kFossilSocket, kFossilSocketTwice, kFossilTerminal };

bool IsSocket(Backend backend) {
  return backend == Backend::kFossilSocket || backend == Backend::kFossilSocketTwice;
}

// A line to a caller: the caller's end (a pty master or a socket), and a port on the other.
// The port watches `hangup`, or `watched` when one is given (the real signal flag).
struct Link {
  Link(Backend backend, Clock& clock, const Hangup* watched = nullptr)
      : fossil(backend != Backend::kUart) {
    if (IsSocket(backend)) {
      int ends[2];
      EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
      local = ends[0];
      localOut = backend == Backend::kFossilSocketTwice ? ::dup(local) : local;
      peer = ends[1];
    } else {
      peer = ::posix_openpt(O_RDWR | O_NOCTTY);
      EXPECT_GE(peer, 0);
      EXPECT_EQ(::grantpt(peer), 0);
      EXPECT_EQ(::unlockpt(peer), 0);
      char name[128];
      EXPECT_EQ(::ptsname_r(peer, name, sizeof name), 0);
      device = name;
      env.Set("HANGDOOR_COM1", device);
      if (backend == Backend::kFossilTerminal) local = ::open(name, O_RDWR | O_NOCTTY);
      localOut = local;
    }
    port = std::make_unique<StreamPort>(env, clock, watched ? *watched : hangup, local, localOut);
  }
  ~Link() {
    port.reset();
    if (peer >= 0) ::close(peer);
    if (local >= 0) ::close(local);
    if (localOut != local) ::close(localOut);
  }
  void Open() { port->Open(1, status, 0, 0, 0, 3, fossil); }
  void HangUp() {
    ::close(peer);
    peer = -1;
  }

  bool fossil;
  testing::MapEnvironment env;
  testing::ManualHangup hangup;
  std::string device;  // the pty slave's name
  int peer = -1;
  int local = -1;     // the descriptor handed over with /FD
  int localOut = -1;  // the same, or a second descriptor on its socket
  std::int16_t status = 0;
  std::unique_ptr<StreamPort> port;
};

class StreamPortTest : public ::testing::TestWithParam<Backend> {
 protected:
  static void SetUpTestSuite() { InstallCallSignalHandlers(); }  // SIGPIPE ignored
  WatchedClock clock;
};

TEST_P(StreamPortTest, IdleLineReadsNothingAtOnceAndKeepsCarrier) {
  Link link(GetParam(), clock);
  link.Open();
  StreamPort& port = *link.port;
  EXPECT_TRUE(port.IsOpen());
  EXPECT_GE(port.PollFd(), 0);
  if (link.fossil) {
    EXPECT_EQ(link.status, kFossilAnswer);
  }
  EXPECT_EQ(port.ReadByte(), 0);
  EXPECT_EQ(port.BytesWaiting(), 0);
  EXPECT_FALSE(port.CarrierLost());
  EXPECT_FALSE(port.CarrierLossRaised());
}

TEST_P(StreamPortTest, CarriesEveryByteBothWaysInOrder) {
  Link link(GetParam(), clock);
  link.Open();
  StreamPort& port = *link.port;
  const std::string bytes = EveryByteButXonXoff();
  port.SendText(bytes);
  EXPECT_EQ(Receive(link.peer, bytes.size()), bytes);
  Send(link.peer, bytes);
  EXPECT_EQ(ReceiveAtPort(port, bytes.size()), bytes);

  // Far more than any kernel buffer holds, read by the caller as it comes.
  std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<char>(i * 7 + i / 256);
  }
  std::string received;
  std::thread caller([&] { received = Receive(link.peer, block.size()); });
  port.SendText(block);
  port.DrainOutput(kPatienceMs);  // what the door's waits do while the caller reads
  caller.join();
  EXPECT_EQ(received.size(), block.size());
  EXPECT_TRUE(received == block);
  EXPECT_FALSE(port.CarrierLossRaised());
}

TEST_P(StreamPortTest, FlushInputDiscardsWhatArrived) {
  Link link(GetParam(), clock);
  link.Open();
  StreamPort& port = *link.port;
  Send(link.peer, "typed ahead");
  ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
  port.FlushInput();
  EXPECT_EQ(port.BytesWaiting(), 0);
  Send(link.peer, "y");
  EXPECT_EQ(ReceiveAtPort(port, 1), "y");
}

// A paste is taken by the look that finds it: a socket's whole burst, many reads' worth, is
// there after one look. (A terminal's line discipline holds a few kB at a time.)
TEST_P(StreamPortTest, OneLookTakesAWholeBurst) {
  if (!IsSocket(GetParam())) GTEST_SKIP() << "a terminal holds only a few kB at a time";
  Link link(GetParam(), clock);
  link.Open();
  StreamPort& port = *link.port;
  std::string burst(40000, '\0');
  for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<char>('a' + i % 26);
  Send(link.peer, burst);
  ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
  EXPECT_EQ(port.BytesWaiting(), static_cast<int>(burst.size()));
  EXPECT_EQ(ReceiveAtPort(port, burst.size()), burst);
}

// Output held by XOFF puts nothing on the line and returns at once; XON lets it go, a hang-up
// or SIGHUP while it is held is carrier loss.
TEST_P(StreamPortTest, XoffHoldsOutputUntilXonHangUpOrSignal) {
  enum class Release { kXonSent, kHangUp, kHangupSignal };
  for (Release release : {Release::kXonSent, Release::kHangUp, Release::kHangupSignal}) {
    SCOPED_TRACE(static_cast<int>(release));
    Link link(GetParam(), clock);
    link.Open();
    StreamPort& port = *link.port;
    // Once the 'k' behind it can be read, the XOFF has been taken too.
    Send(link.peer, std::string{kXoff} + "k");
    ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
    const int waits = clock.Waits();
    port.SendText("held text");
    EXPECT_EQ(clock.Waits(), waits) << "the send waited";
    // On a terminal the line discipline holds it; on a socket this component does.
    if (IsSocket(GetParam())) {
      EXPECT_TRUE(port.OutputHeld());
    }
    EXPECT_FALSE(port.CarrierLost());
    EXPECT_FALSE(Readable(link.peer)) << "sent while held by XOFF";
    switch (release) {
      case Release::kXonSent:
        Send(link.peer, std::string{kXon});
        // A terminal's line discipline takes the XON itself and lets the output go.
        if (IsSocket(GetParam())) {
          ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
        }
        break;
      case Release::kHangUp:
        link.HangUp();
        break;
      case Release::kHangupSignal:
        link.hangup.raised = true;
        break;
    }
    const bool lost = port.CarrierLost();  // the door's next look at the line
    if (release == Release::kXonSent) {
      EXPECT_FALSE(lost);
      EXPECT_FALSE(port.OutputHeld());
      EXPECT_EQ(Receive(link.peer, 9), "held text");
      EXPECT_FALSE(port.CarrierLossRaised());
      EXPECT_EQ(port.ReadByte(), 'k');  // XON and XOFF are not input
      EXPECT_EQ(port.BytesWaiting(), 0);
    } else {
      EXPECT_TRUE(lost);
      EXPECT_TRUE(port.CarrierLossRaised());
    }
  }
}

// Coalesced output stays off the line until the door looks at it, a screenful or more goes
// at once, and a caller's XOFF holds either until XON.
TEST_P(StreamPortTest, CoalescedOutputWaitsForALookAndKeepsToXoff) {
  for (const std::size_t size : {std::size_t{9}, StreamPort::kCoalesceLimit * 5 / 2}) {
    for (const bool xoff : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (xoff ? " bytes after XOFF" : " bytes"));
      Link link(GetParam(), clock);
      link.Open();
      StreamPort& port = *link.port;
      port.SetCoalescing(true);
      if (xoff) {
        Send(link.peer, std::string{kXoff} + "k");
        ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
      }
      std::string text;
      for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
      port.SendText(text);
      if (xoff) {
        EXPECT_FALSE(Readable(link.peer)) << "sent while held by XOFF";
        Send(link.peer, std::string{kXon});
        if (IsSocket(GetParam())) {
          ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
        }
      } else {
        EXPECT_EQ(Readable(link.peer), size >= StreamPort::kCoalesceLimit)
            << "a short text before the door looked, or a long one held back";
      }
      std::string got;
      while (got.size() < size) {
        ASSERT_FALSE(port.CarrierLost());  // the door's look at the line
        if (!Readable(link.peer, kPatienceMs)) break;
        char buffer[65536];
        const ssize_t n = ::read(link.peer, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
      }
      EXPECT_EQ(got, text);
    }
  }
}

// The room given back at a prompt is only room: output held by XOFF stays held and goes out
// on XON, and output sent after the room went takes new room.
TEST_P(StreamPortTest, GivingBackTheRoomKeepsHeldOutput) {
  Link link(GetParam(), clock);
  link.Open();
  StreamPort& port = *link.port;
  port.SetCoalescing(true);
  Send(link.peer, std::string{kXoff} + "k");
  ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
  port.SendText("held by XOFF");
  ASSERT_FALSE(port.CarrierLost());  // the XOFF is read; the text stays held
  port.GiveBackRoom();
  EXPECT_FALSE(Readable(link.peer)) << "sent while held by XOFF";
  Send(link.peer, std::string{kXon});
  if (IsSocket(GetParam())) {
    ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
  }
  ASSERT_FALSE(port.CarrierLost());
  EXPECT_EQ(Receive(link.peer, 12), "held by XOFF");
  port.GiveBackRoom();
  const std::string after = "after" + std::string(5000, 'x');
  port.SendText(after.substr(0, 5));
  port.SendText(after.substr(5));
  ASSERT_FALSE(port.CarrierLost());
  EXPECT_EQ(Receive(link.peer, after.size()), after);
}

// A piece of a coalesced screen is held only while the line may still take it: after a
// hang-up signal or a lost line it raises the carrier loss instead, and a closed port holds
// nothing.
TEST_P(StreamPortTest, CoalescedOutputIsNotHeldForALineThatIsGone) {
  enum class Gone { kHangupSignal, kLineLost, kClosed };
  for (const Gone gone : {Gone::kHangupSignal, Gone::kLineLost, Gone::kClosed}) {
    SCOPED_TRACE(static_cast<int>(gone));
    Link link(GetParam(), clock);
    link.Open();
    StreamPort& port = *link.port;
    port.SetCoalescing(true);
    port.SendText("kept");
    ASSERT_GE(port.HeldSize(), 4u);
    switch (gone) {
      case Gone::kHangupSignal:
        link.hangup.raised = true;
        break;
      case Gone::kLineLost:
        link.HangUp();
        ASSERT_TRUE(port.CarrierLost());
        port.ClearCarrierLoss();
        break;
      case Gone::kClosed:
        port.Close();
        break;
    }
    const std::size_t held = port.HeldSize();
    port.SendText("not for anyone");
    EXPECT_EQ(port.HeldSize(), held);
    EXPECT_EQ(port.CarrierLossRaised(), gone != Gone::kClosed);
  }
}

// The input loop's look: keys read are counted without another read, coalesced output stays
// held while one is waiting and goes once none is, and only output the line was offered and
// did not take (XOFF) counts as refused.
TEST_P(StreamPortTest, TheInputLoopsLookTakesKeysBeforeCoalescedOutput) {
  Link link(GetParam(), clock);
  link.Open();
  StreamPort& port = *link.port;
  port.SetCoalescing(true);
  Send(link.peer, "ab");
  ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
  EXPECT_EQ(port.BytesTaken(), 0) << "counting read the line";
  port.SendText("echo");
  EXPECT_FALSE(port.CarrierLostTakingKeysFirst());
  EXPECT_FALSE(Readable(link.peer)) << "sent with keys waiting";
  EXPECT_FALSE(port.OutputRefused()) << "output never offered counts as refused";
  EXPECT_EQ(port.BytesTaken(), 2);
  EXPECT_EQ(port.ReadByte(), 'a');
  EXPECT_FALSE(port.CarrierLostTakingKeysFirst());
  EXPECT_FALSE(Readable(link.peer));
  EXPECT_EQ(port.ReadByte(), 'b');
  EXPECT_FALSE(port.CarrierLostTakingKeysFirst());
  EXPECT_EQ(Receive(link.peer, 4), "echo");
  EXPECT_FALSE(port.OutputHeld());

  // The caller's XOFF on a socket: offered and refused, and the keys behind it wait.
  if (IsSocket(GetParam())) {
    Send(link.peer, std::string{kXoff} + "c");
    ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
    port.SendText("held");
    EXPECT_FALSE(port.CarrierLost());
    EXPECT_TRUE(port.OutputRefused());
    EXPECT_EQ(port.BytesTaken(), 1);
    Send(link.peer, std::string{kXon});
    ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
    EXPECT_FALSE(port.CarrierLost());
    EXPECT_FALSE(port.OutputRefused());
    EXPECT_EQ(Receive(link.peer, 4), "held");
  }
  EXPECT_FALSE(port.CarrierLossRaised());
}

// While keys read from the line wait, the input loop's look does not read it again: the look
// once they are taken reads what came meanwhile (an XOFF, more keys, the end of the line)
// before the output held behind them goes. A hang-up signal still counts at once.
TEST_P(StreamPortTest, TheInputLoopsLookReadsTheLineOnceTheKeysReadAreTaken) {
  const bool software = IsSocket(GetParam());  // a terminal's XOFF is the kernel's
  {
    Link link(GetParam(), clock);
    link.Open();
    StreamPort& port = *link.port;
    port.SetCoalescing(true);
    Send(link.peer, "ab");
    ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
    port.SendText("echo");
    EXPECT_FALSE(port.CarrierLostTakingKeysFirst());
    ASSERT_EQ(port.BytesTaken(), 2);
    Send(link.peer, software ? std::string("c") + kXoff : std::string("c"));
    ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
    EXPECT_FALSE(port.CarrierLostTakingKeysFirst());
    EXPECT_EQ(port.BytesTaken(), 2) << "read the line with keys read still waiting";
    EXPECT_EQ(port.ReadByte(), 'a');
    EXPECT_EQ(port.ReadByte(), 'b');
    EXPECT_FALSE(port.CarrierLostTakingKeysFirst());
    EXPECT_EQ(port.BytesTaken(), 1) << "the keys that came meanwhile";
    EXPECT_FALSE(Readable(link.peer)) << "sent with keys waiting";
    EXPECT_EQ(port.ReadByte(), 'c');
    EXPECT_FALSE(port.CarrierLostTakingKeysFirst());
    if (software) {
      EXPECT_FALSE(Readable(link.peer)) << "sent after the caller's XOFF";
      EXPECT_TRUE(port.OutputRefused());
      Send(link.peer, std::string{kXon});
      ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
      EXPECT_FALSE(port.CarrierLostTakingKeysFirst());
    }
    EXPECT_EQ(Receive(link.peer, 4), "echo");
    EXPECT_FALSE(port.CarrierLossRaised());

    // The caller hangs up behind a key: the look after the key is taken finds the line lost.
    Send(link.peer, "d");
    ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
    EXPECT_FALSE(port.CarrierLostTakingKeysFirst());
    link.HangUp();
    EXPECT_EQ(port.ReadByte(), 'd');
    EXPECT_TRUE(port.CarrierLostTakingKeysFirst());
    EXPECT_TRUE(port.CarrierLossRaised());
  }
  {
    SCOPED_TRACE("a hang-up signal with keys waiting");
    Link link(GetParam(), clock);
    link.Open();
    StreamPort& port = *link.port;
    port.SetCoalescing(true);
    Send(link.peer, "ab");
    ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
    EXPECT_FALSE(port.CarrierLostTakingKeysFirst());
    ASSERT_EQ(port.BytesTaken(), 2);
    link.hangup.raised = true;
    EXPECT_TRUE(port.CarrierLostTakingKeysFirst());
    EXPECT_TRUE(port.CarrierLossRaised());
  }
}

TEST_P(StreamPortTest, XoffWithoutXonIsReleasedAfterTheLimit) {
  testing::ManualClock manual;
  Link link(GetParam(), manual);
  link.Open();
  StreamPort& port = *link.port;
  Send(link.peer, std::string{kXoff} + "k");
  ASSERT_TRUE(Readable(port.PollFd(), kPatienceMs));
  port.SendText("late");
  manual.AdvanceMs(StreamPort::kDefaultXoffLimitMs - 1);
  EXPECT_FALSE(port.CarrierLost());
  EXPECT_TRUE(port.OutputHeld()) << "released before the limit";
  manual.AdvanceMs(1);
  EXPECT_FALSE(port.CarrierLost());
  EXPECT_EQ(Receive(link.peer, 4), "late");
  EXPECT_FALSE(port.OutputHeld());
  EXPECT_FALSE(port.CarrierLossRaised());
}

// A caller whose end died without hanging up: nothing is read any more, the buffers fill,
// and the send gives up as for a lost carrier instead of holding the node for ever.
TEST_P(StreamPortTest, SendThatCannotMoveForTheStallLimitIsCarrierLoss) {
  testing::ManualClock manual;
  Link link(GetParam(), manual);
  link.Open();
  StreamPort& port = *link.port;
  port.SendText(std::string(4 << 20, 'x'));  // every wait moves the clock on
  EXPECT_TRUE(port.CarrierLossRaised());
  EXPECT_GE(manual.MonotonicMs(), StreamPort::kStallLimitMs);
  EXPECT_TRUE(port.CarrierLost());
}

TEST_P(StreamPortTest, HangUpIsCarrierLossEvenAfterReopening) {
  struct Check {
    const char* name;
    void (*run)(StreamPort&);
  };
  const Check kChecks[] = {
      {"CarrierLost", [](StreamPort& p) { EXPECT_TRUE(p.CarrierLost()); }},
      {"BytesWaiting", [](StreamPort& p) { EXPECT_EQ(p.BytesWaiting(), 0); }},
      {"SendText", [](StreamPort& p) { p.SendText("anyone there?"); }},
  };
  for (const Check& check : kChecks) {
    SCOPED_TRACE(check.name);
    Link link(GetParam(), clock);
    link.Open();
    StreamPort& port = *link.port;
    ASSERT_FALSE(port.CarrierLost());
    link.HangUp();
    check.run(port);
    EXPECT_TRUE(port.CarrierLossRaised());
    // The idle refresh re-opens a line whose caller has gone: a carrier loss, not an error.
    port.ClearCarrierLoss();
    ASSERT_NO_THROW(link.Open());
    EXPECT_TRUE(port.CarrierLost());
  }
}

// Past the held limit a send waits for room, and the end of the call waits while the rest goes,
// both sleeping rather than spinning.
TEST_P(StreamPortTest, FullOutputWaitsWithoutSpinning) {
  Link link(GetParam(), clock);
  link.Open();
  std::string block(StreamPort::kHeldLimit * 2, 'x');
  std::string received;
  std::thread caller([&] {
    timespec away{0, 300'000'000};
    ::nanosleep(&away, nullptr);
    received = Receive(link.peer, block.size());
  });
  auto ms = [](clockid_t id) {
    timespec t{};
    ::clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  double cpuStart = ms(CLOCK_THREAD_CPUTIME_ID);
  double wallStart = ms(CLOCK_MONOTONIC);
  link.port->SendText(block);
  link.port->DrainOutput(kPatienceMs);
  EXPECT_FALSE(link.port->OutputHeld());
  double cpu = ms(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
  double wall = ms(CLOCK_MONOTONIC) - wallStart;
  caller.join();
  EXPECT_EQ(received.size(), block.size());
  EXPECT_GE(wall, 200) << "the send never had to wait";
  EXPECT_LT(cpu, wall / 4) << "cpu " << cpu << " ms in " << wall << " ms";
}

TEST_P(StreamPortTest, CloseGivesTheLineBackWithoutHangingUp) {
  Link link(GetParam(), clock);
  StreamPort& port = *link.port;
  const bool terminal = !IsSocket(GetParam());
  // The line as the BBS left it: cooked, and set to hang up on close.
  int probe = terminal ? ::open(link.device.c_str(), O_RDWR | O_NOCTTY) : -1;
  termios found{};
  if (terminal) {
    ASSERT_EQ(::tcgetattr(probe, &found), 0);
    found.c_lflag |= ICANON | ECHO;
    found.c_cflag |= HUPCL;
    ASSERT_EQ(::tcsetattr(probe, TCSANOW, &found), 0);
    ::close(probe);
  }
  const int foundFlags = link.local >= 0 ? ::fcntl(link.local, F_GETFL) : 0;

  link.Open();
  const int fd = port.PollFd();
  if (terminal) {
    termios raw{};
    ASSERT_EQ(::tcgetattr(fd, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
    EXPECT_EQ(raw.c_iflag & (IXON | IXOFF), tcflag_t{IXON | IXOFF});
    if (!link.fossil) {
      EXPECT_FALSE(raw.c_cflag & HUPCL);
    }
  }
  port.SendText("before ");
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.PollFd(), -1);
  if (terminal) {
    // The door's own device keeps its descriptor, and what it restores never hangs up.
    termios back{};
    ASSERT_EQ(::tcgetattr(link.fossil ? link.local : fd, &back), 0);
    EXPECT_EQ(back.c_iflag, found.c_iflag);
    EXPECT_EQ(back.c_oflag, found.c_oflag);
    EXPECT_EQ(back.c_lflag, found.c_lflag);
    EXPECT_EQ(back.c_cflag, link.fossil ? found.c_cflag : found.c_cflag & ~HUPCL);
  }
  if (link.local >= 0) {
    EXPECT_EQ(::fcntl(link.local, F_GETFL), foundFlags);
  }
  pollfd caller{link.peer, POLLIN, 0};
  ::poll(&caller, 1, 0);
  EXPECT_FALSE(caller.revents & (POLLHUP | POLLERR)) << "the caller saw a hang-up";

  link.Open();
  EXPECT_EQ(port.PollFd(), fd);
  port.SendText("after");
  EXPECT_EQ(Receive(link.peer, 12), "before after");
  Send(link.peer, "y");
  EXPECT_EQ(ReceiveAtPort(port, 1), "y");
  EXPECT_FALSE(port.CarrierLossRaised());
}

INSTANTIATE_TEST_SUITE_P(Lines, StreamPortTest,
                         ::testing::Values(Backend::kUart, Backend::kFossilSocket,
                                           Backend::kFossilSocketTwice, Backend::kFossilTerminal),
                         [](const ::testing::TestParamInfo<Backend>& test) {
                           switch (test.param) {
                             case Backend::kUart:
                               return "Uart";
                             case Backend::kFossilSocket:
                               return "FossilSocket";
                             case Backend::kFossilSocketTwice:
                               return "FossilSocketTwice";
                             case Backend::kFossilTerminal:
                               return "FossilTerminal";
                           }
                           return "";
                         });

TEST(StreamPortSignals, HangupAndTerminateCountAsCarrierLossPipeIsIgnored) {
  InstallCallSignalHandlers();
  WatchedClock clock;
  const SignalHangup signalled;
  for (int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    SetHangupSignalled(false);
    Link link(Backend::kFossilSocket, clock, &signalled);
    link.Open();
    StreamPort& port = *link.port;
    ASSERT_FALSE(port.CarrierLost());
    ::raise(signal);
    EXPECT_TRUE(HangupSignalled());
    port.SendText("after the signal");
    EXPECT_TRUE(port.CarrierLossRaised());
    EXPECT_FALSE(Readable(link.peer));
    port.ClearCarrierLoss();
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_TRUE(port.CarrierLossRaised());
    EXPECT_TRUE(port.CarrierLost());
  }
  SetHangupSignalled(false);
  ::raise(SIGPIPE);
  EXPECT_FALSE(HangupSignalled());
}

TEST(StreamPortFossil, AnswersOnlyWhenBothDescriptorsAreOpen) {
  struct Case {
    const char* name;
    bool inOpen;
    bool outOpen;
    std::int16_t answer;
  };
  constexpr Case kCases[] = {
      {"both open", true, true, kFossilAnswer},
      {"input closed", false, true, 0},
      {"output closed", true, false, 0},
  };
  WatchedClock clock;
  testing::MapEnvironment env;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    int closed = ::dup(ends[0]);
    ::close(closed);
    testing::ManualHangup hangup;
    StreamPort port(env, clock, hangup, c.inOpen ? ends[0] : closed, c.outOpen ? ends[0] : closed);
    std::int16_t status = -1;
    port.Open(1, status, 0, 0, 0, 3, true);
    EXPECT_EQ(status, c.answer);
    // Without a connection the call goes on until the door's carrier check ends it.
    EXPECT_EQ(port.CarrierLost(), c.answer != kFossilAnswer);
    port.SendText("x");
    EXPECT_EQ(Readable(ends[1]), c.answer == kFossilAnswer);
    ::close(ends[0]);
    ::close(ends[1]);
  }
}

// A DOOR32.SYS telnet call: the socket named by its descriptor, nothing else taken for one.
TEST(StreamPortTelnet, OnlyAnOpenStreamSocketIsTaken) {
  WatchedClock clock;
  testing::MapEnvironment env;
  int stream[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, stream), 0);
  int datagram[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, datagram), 0);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const int closed = ::dup(stream[0]);
  ::close(closed);
  const int file = ::open("/dev/null", O_RDONLY);
  const struct {
    const char* name;
    int fd;
    bool taken;
  } cases[] = {
      {"a stream socket", stream[0], true},
      {"closed", closed, false},
      {"negative", -1, false},
      {"a datagram socket", datagram[0], false},
      {"a pipe", pipeEnds[0], false},
      {"a file", file, false},
      {"far out of range", 1 << 30, false},
  };
  for (const auto& c : cases) {
    testing::ManualHangup hangup;
    StreamPort port(env, clock, hangup, -1, -1);
    EXPECT_EQ(port.UseTelnetSocket(c.fd), c.taken) << c.name;
  }
  for (int fd : {stream[0], stream[1], datagram[0], datagram[1], pipeEnds[0], pipeEnds[1], file}) {
    ::close(fd);
  }
}

TEST(StreamPortTelnet, SpeaksTelnetOnTheSocketAndOffersOncePerCall) {
  WatchedClock clock;
  testing::MapEnvironment env;
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  const int caller = ends[1];
  // Standard input and output are not the caller's here.
  testing::ManualHangup hangup;
  StreamPort port(env, clock, hangup, -1, -1);
  ASSERT_TRUE(port.UseTelnetSocket(ends[0]));
  std::int16_t status = 0;
  port.Open(1, status, 0, 0, 0, 3, true);
  EXPECT_EQ(status, kFossilAnswer);
  const std::string offers("\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x03\xFF\xFD\x00", 15);
  EXPECT_EQ(Receive(caller, offers.size()), offers);

  // The client's answers and wishes, keys among them.
  Send(caller,
       "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x03\xFF\xFB\x1F"
       "a\r\n\xFF\xFF"
       "b\r");
  Send(caller, std::string("\0", 1));
  EXPECT_EQ(ReceiveAtPort(port, 5),
            "a\r\xFF"
            "b\r");
  EXPECT_FALSE(port.CarrierLost());
  EXPECT_EQ(Receive(caller, 3), "\xFF\xFE\x1F") << "NAWS refused, the rest taken as asked";

  port.SendText("\xC9\xFF\xCD");
  EXPECT_EQ(Receive(caller, 4), "\xC9\xFF\xFF\xCD");

  // The idle refresh closes and re-opens: the negotiation is not started again.
  port.Close();
  port.Open(1, status, 0, 0, 0, 3, true);
  port.SendText("z");
  EXPECT_EQ(Receive(caller, 1), "z");
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(StreamPortTelnet, ATcpCallerGetsEachSendWithoutNagle) {
  WatchedClock clock;
  testing::MapEnvironment env;
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int caller = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int door = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(door, 0);
  testing::ManualHangup hangup;
  StreamPort port(env, clock, hangup, -1, -1);
  ASSERT_TRUE(port.UseTelnetSocket(door));
  int noDelay = 0;
  length = sizeof noDelay;
  ASSERT_EQ(::getsockopt(door, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
  EXPECT_NE(noDelay, 0);
  for (int fd : {listener, caller, door}) ::close(fd);
}

TEST(StreamPortTelnet, ACallerWhoAsksWithoutEverReadingIsAStalledLine) {
  WatchedClock clock;
  testing::MapEnvironment env;
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  const int caller = ends[1];
  ::fcntl(caller, F_SETFL, ::fcntl(caller, F_GETFL) | O_NONBLOCK);
  testing::ManualHangup hangup;
  StreamPort port(env, clock, hangup, -1, -1);
  ASSERT_TRUE(port.UseTelnetSocket(ends[0]));
  std::int16_t status = 0;
  port.Open(1, status, 0, 0, 0, 3, true);
  port.SetCoalescing(true);
  // DO 99 again and again: every one is refused with three bytes the caller never takes.
  std::string flood;
  for (int i = 0; i < 4096; ++i) flood += "\xFF\xFD\x63";
  std::size_t sent = 0;
  bool lost = false;
  while (!lost && sent < (std::size_t{64} << 20)) {
    const ssize_t n = ::send(caller, flood.data(), flood.size(), MSG_NOSIGNAL);
    if (n > 0) sent += static_cast<std::size_t>(n);
    lost = port.CarrierLost();
    ASSERT_LE(port.HeldSize(), StreamPort::kHeldLimit + StreamPort::kReplyRoom)
        << "after " << sent << " bytes of asking";
  }
  EXPECT_TRUE(lost) << "the line never counted as lost";
  EXPECT_TRUE(port.CarrierLossRaised());
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(StreamPortCharset, Utf8CallerGetsCharactersAndTypesThemBack) {
  WatchedClock clock;
  testing::MapEnvironment env;
  for (const bool telnet : {false, true}) {
    SCOPED_TRACE(telnet ? "telnet" : "/FD");
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    testing::ManualHangup hangup;
    StreamPort port(env, clock, hangup, telnet ? -1 : ends[0], telnet ? -1 : ends[0]);
    if (telnet) {
      ASSERT_TRUE(port.UseTelnetSocket(ends[0]));
    }
    std::int16_t status = 0;
    port.Open(1, status, 0, 0, 0, 3, true);
    if (telnet) (void)Receive(ends[1], 15);  // the offers
    port.SetCharset(CallerCharset::kUtf8);
    port.SendText("\xC9\xCD\xBB\r\n\xFF");  // ╔═╗, CR LF, the blank of byte 255
    const std::string want = "\u2554\u2550\u2557\r\n\u00A0";
    EXPECT_EQ(Receive(ends[1], want.size()), want);
    Send(ends[1], "x\u00E9\u2500\r");
    EXPECT_EQ(ReceiveAtPort(port, 4), "x\x82\xC4\r");
    port.SetCharset(CallerCharset::kCp437);
    port.SendText("\xC9");
    EXPECT_EQ(Receive(ends[1], 1), "\xC9");
    ::close(ends[0]);
    ::close(ends[1]);
  }
}

TEST(StreamPortFossil, PipesLoseCarrierOnEndOfFileOrWhenTheReaderGoes) {
  struct Case {
    const char* name;
    bool closeInput;  // else the reader of the output goes
  };
  constexpr Case kCases[] = {{"end of file", true}, {"reader gone", false}};
  WatchedClock clock;
  testing::MapEnvironment env;
  // Even where SIGPIPE is not ignored, a vanished reader must not end the door.
  struct sigaction fallback {};
  struct sigaction previous {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &fallback, &previous);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(output), 0);
    testing::ManualHangup hangup;
    StreamPort port(env, clock, hangup, input[0], output[1]);
    std::int16_t status = 0;
    port.Open(1, status, 0, 0, 0, 3, true);
    EXPECT_EQ(status, kFossilAnswer);
    port.SendText("hello");
    EXPECT_EQ(Receive(output[0], 5), "hello");
    ::close(c.closeInput ? input[1] : output[0]);
    port.SendText("goodbye");
    EXPECT_TRUE(port.CarrierLossRaised());
    EXPECT_TRUE(port.CarrierLost());
    port.Close();
    ::close(input[0]);
    ::close(output[1]);
    ::close(c.closeInput ? output[0] : input[1]);
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
}

TEST(StreamPortUart, DeviceThatCannotBeOpenedIsDeviceUnavailable) {
  struct Case {
    const char* name;
    int port;
    const char* device;  // HANGDOOR_COM1, or nullptr for the default
  };
  constexpr Case kCases[] = {
      {"missing device", 1, "/nonexistent/ttyS0"},
      {"not a terminal", 1, "/dev/null"},
      {"default name of a port with no device", 200, nullptr},
      {"negative port", -1, nullptr},
  };
  WatchedClock clock;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::MapEnvironment env;
    if (c.device) env.Set("HANGDOOR_COM1", c.device);
    testing::ManualHangup hangup;
    StreamPort port(env, clock, hangup);
    std::int16_t irq = 4;
    try {
      port.Open(c.port, irq, 0, 0, 0, 3, false);
      ADD_FAILURE() << "opened";
    } catch (const DosError& e) {
      EXPECT_EQ(e.Number(), dos_error::kDeviceUnavailable);
    }
    EXPECT_FALSE(port.IsOpen());
  }
}

TEST(StreamPortUart, PortNumberOrBaseAddressNamesTheDeviceAndSpeedZeroLeavesTheLine) {
  struct Case {
    const char* name;
    int port;
    std::int32_t speed;
    speed_t expected;
  };
  constexpr Case kCases[] = {
      {"COM2, speed left as found", 2, 0, B2400},
      {"base address 2F8h, 19200 bps", 0x2F8, 19200, B19200},
  };
  WatchedClock clock;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Link line(Backend::kFossilTerminal, clock);  // only for a pty and a descriptor on it
    termios found{};
    ASSERT_EQ(::tcgetattr(line.local, &found), 0);
    cfsetispeed(&found, B2400);
    cfsetospeed(&found, B2400);
    ASSERT_EQ(::tcsetattr(line.local, TCSANOW, &found), 0);
    testing::MapEnvironment env;
    env.Set("HANGDOOR_COM2", line.device);
    testing::ManualHangup hangup;
    StreamPort port(env, clock, hangup);
    std::int16_t irq = 3;
    port.Open(c.port, irq, 0, 0, c.speed, 3, false);
    ASSERT_TRUE(port.IsOpen());
    termios set{};
    ASSERT_EQ(::tcgetattr(port.PollFd(), &set), 0);
    EXPECT_EQ(cfgetospeed(&set), c.expected);
    EXPECT_TRUE(set.c_cflag & CRTSCTS);
    port.SendText("ok");
    EXPECT_EQ(Receive(line.peer, 2), "ok");
  }
}

// Port 0 leaves the UART unopened. The FOSSIL connection is the stream handed over whatever
// port the drop file names, port 0 too.
TEST(StreamPortZero, FossilOnPortZeroIsTheStreamAndNoUartIsNotOpen) {
  WatchedClock clock;
  {
    Link link(Backend::kFossilSocket, clock);
    StreamPort& port = *link.port;
    link.status = -1;
    port.Open(0, link.status, 0, 0, 0, 3, true);
    EXPECT_EQ(link.status, kFossilAnswer);
    ASSERT_TRUE(port.IsOpen());
    port.SendText("caller");
    EXPECT_EQ(Receive(link.peer, 6), "caller");
    link.HangUp();
    EXPECT_TRUE(port.CarrierLost());
  }
  {
    Link link(Backend::kFossilSocket, clock);
    StreamPort& port = *link.port;
    link.status = -1;
    port.Open(0, link.status, 0, 0, 0, 3, false);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.PollFd(), -1);
    port.SendText("nobody");
    EXPECT_FALSE(Readable(link.peer));
    Send(link.peer, "z");
    EXPECT_EQ(port.ReadByte(), 0);
    EXPECT_EQ(port.BytesWaiting(), 0);
    link.HangUp();
    link.hangup.raised = true;
    EXPECT_FALSE(port.CarrierLost());
    EXPECT_FALSE(port.CarrierLossRaised());
  }
}

}  // namespace
}  // namespace platform
