// The real hangdoor's lines in the sysop's log, read from a test's syslog socket (the door is
// pointed at it by HANGDOOR_SYSLOG_SOCKET): a missing drop file on a drive that is not
// mapped, a DOOR.SYS cut short, and a carrier loss. Each line names what the sysop needs.
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doorkit/door_test_call.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/syslog_socket.h"

namespace {

using Clock = std::chrono::steady_clock;
using ::testing::MatchesRegex;

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are on disk before a
  // door is started to read them.
  std::ofstream(path, std::ios::binary) << bytes;
}

// `hangdoor nosc1.cfg /FD` with the test as the caller and no console.
class LoggedDoor {
 public:
  // Forks the door with one end of a socket pair as its standard input and output. The parent
  // closes its copy of that end, so a read on `caller_` reports end of file once the door has
  // gone.
  explicit LoggedDoor(const std::string& syslogPath) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    caller_ = pair[1];
    pid_ = ::fork();
    // The child leads a session of its own, with no controlling terminal. If the exec fails it
    // leaves with 127 through `_exit`, so it never runs on into the test's code.
    if (pid_ == 0) {
      ::dup2(pair[0], 0);
      ::dup2(pair[0], 1);
      ::close(pair[0]);
      ::close(pair[1]);
      ::setsid();
      ::setenv("HANGDOOR_CONSOLE", "none", 1);
      ::setenv("HANGDOOR_SYSLOG_SOCKET", syslogPath.c_str(), 1);
      ::unsetenv("HANGDOOR_DRIVE_D");
      ::execl(HANGDOOR_BINARY, "hangdoor", "nosc1.cfg", "/FD", nullptr);
      ::_exit(127);
    }
    ::close(pair[0]);
  }
  ~LoggedDoor() {
    if (caller_ >= 0) ::close(caller_);
    // A child already reaped by `Wait` must not be signalled, as its pid may belong to another
    // process by then.
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Reads what the caller is sent, answering the ANSI probe, until `text` arrives, the door
  // closes the line or 20 seconds pass.
  bool Expect(const std::string& text) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && received_.find(text) == std::string::npos) {
      pollfd ready{caller_, POLLIN, 0};
      // Waiting in 100 ms slices lets the loop look at the deadline again while the line is
      // silent.
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(caller_, buffer, sizeof buffer);
      if (n <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(n));
      // The search starts at `answered_`, which moves only when a probe is found. A probe split
      // over two reads is therefore still seen, and one already answered is not answered again.
      if (received_.find("\x1B[6n", answered_) != std::string::npos) {
        answered_ = received_.size();
        (void)::send(caller_, "\x1B[1;1R", 6, MSG_NOSIGNAL);
      }
    }
    // `received_` keeps everything since the start, so text that came in during an earlier call
    // counts too.
    return received_.find(text) != std::string::npos;
  }
  void HangUp() {
    ::close(caller_);
    // Tells `Wait` to stop draining and the destructor not to close the descriptor a second time.
    caller_ = -1;
  }
  int Wait() {
    // Returned as it is when time runs out: the low seven bits of -1 are 0x7F, so `WIFEXITED` is
    // false and the tests' assertion fails.
    int status = -1;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return status;
      }
      // The text is not expected to arrive, so this reads until the door closes the line or
      // `Expect` reaches its own limit. The next turn then collects the exit status.
      if (caller_ >= 0) (void)Expect("\x01never");  // keeps the line drained
      ::usleep(20'000);
    }
    return status;
  }

 private:
  pid_t pid_ = -1;
  int caller_ = -1;
  bool exited_ = false;
  std::string received_;
  std::size_t answered_ = 0;
};

// The text after "hangdoor[pid]: " of each message, checking the syslog form on the way.
std::vector<std::string> Texts(const std::vector<std::string>& messages) {
  std::vector<std::string> texts;
  for (const std::string& message : messages) {
    EXPECT_EQ(message.rfind("<1", 0), 0u) << "facility user: " << message;
    const std::size_t tag = message.find(" hangdoor[");
    const std::size_t colon = message.find("]: ", tag);
    EXPECT_NE(tag, std::string::npos) << message;
    // A message without the tag is left out, so the callers' size checks fail as well.
    if (tag == std::string::npos || colon == std::string::npos) continue;
    texts.push_back(message.substr(colon + 3));
  }
  return texts;
}

TEST(HangdoorLog, AMissingDropFileOnAnUnmappedDrive) {
  platform::testing::ScratchDirectory dir;
  platform::testing::SyslogSocket syslog((dir.Path() / "log").string());
  WriteFile(dir.Path() / "nosc1.cfg", "D:\\NODE1\\DOOR.SYS\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
  LoggedDoor door(syslog.Path());
  const int status = door.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<std::string> texts = Texts(syslog.Messages());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0],
            "error 53 (File not found) at location 30: drop file \"D:\\NODE1\\DOOR.SYS\" "
            "(drive D: is not mapped: HANGDOOR_DRIVE_D is not set) not found");
  // Only the start is compared, since the rest of the line is not fixed here.
  EXPECT_EQ(texts[1].rfind("end of call: no caller loaded, ", 0), 0u) << texts[1];
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "PORTIX.ERR")) << "kept as ever";
}

TEST(HangdoorLog, ATruncatedDoorSys) {
  platform::testing::ScratchDirectory dir;
  platform::testing::SyslogSocket syslog((dir.Path() / "log").string());
  WriteFile(dir.Path() / "nosc1.cfg", "door.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
  std::vector<std::string> lines = doorkit::testing::DoorSysLines();
  lines.resize(12);
  WriteFile(dir.Path() / "door.sys", doorkit::testing::TextFile(lines));
  LoggedDoor door(syslog.Path());
  const int status = door.Wait();  // no time left: the door ends the call at once
  ASSERT_TRUE(WIFEXITED(status)) << status;
  const std::vector<std::string> texts = Texts(syslog.Messages());
  // Other lines may stand between the first and the last, the two checked here.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "drop file DOOR.SYS \"DOOR.SYS\" (" + dir.Path().string() +
                          "/door.sys) loaded with defects: the file has 12 lines of the 31 its "
                          "format needs: lines 13 to 31 read as empty; the caller is \"JOHN "
                          "DOE\" on node 1 with 0 minutes");
  EXPECT_EQ(texts.back().rfind("end of call: JOHN DOE on node 1, ", 0), 0u) << texts.back();
  EXPECT_NE(texts.back().find("drop file written back"), std::string::npos) << texts.back();
}

TEST(HangdoorLog, ACarrierLoss) {
  platform::testing::ScratchDirectory dir;
  platform::testing::SyslogSocket syslog((dir.Path() / "log").string());
  WriteFile(dir.Path() / "nosc1.cfg", "door.sys\r\nThe Test BBS\r\nSam\r\nSysop\r\n");
  WriteFile(dir.Path() / "door.sys", doorkit::testing::TextFile(doorkit::testing::DoorSysLines()));
  LoggedDoor door(syslog.Path());
  // Waiting for this prompt ensures that the caller is loaded before the line drops, so the log
  // can name them.
  ASSERT_TRUE(door.Expect("Ansi Music (Y,N) > "));
  door.HangUp();
  const int status = door.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<std::string> texts = Texts(syslog.Messages());
  ASSERT_EQ(texts.size(), 2u);
  // A minute may turn while the call lasts.
  EXPECT_THAT(texts[0],
              MatchesRegex("carrier lost: JOHN DOE on node 1, (0 minutes|1 minute) used"));
  EXPECT_THAT(texts[1], MatchesRegex("end of call: JOHN DOE on node 1, (0 minutes|1 minute) "
                                     "used, drop file written back"));
}

}  // namespace
