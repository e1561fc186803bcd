// The sysop's log: one printable line per event, the syslog priority of each level, and the
// lines on a test's syslog socket in the form a syslog daemon takes.
#include "platform/system/log.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/fakes.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/syslog_socket.h"

namespace platform {
namespace {

TEST(LogSafeText, EveryEventStaysOnePrintableLine) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"carrier lost: JOHN DOE", "carrier lost: JOHN DOE"},
      {"line 2\r\nline 3", "line 2\\x0D\\x0Aline 3"},
      {"\x1B[2J", "\\x1B[2J"},
      {"C:\\BBS\\DOOR.SYS", "C:\\BBS\\DOOR.SYS"},
      {"M\x81ller\x7F", "M\\x81ller\\x7F"},
      {std::string_view("a\0b", 3), "a\\x00b"},
  };
  for (const Case& c : cases) EXPECT_EQ(LogSafeText(c.in), c.out) << c.in;
}

TEST(SyslogPriority, FacilityUserWithTheLevelsSeverity) {
  EXPECT_EQ(SyslogPriority(LogLevel::kError), 8 + 3);
  EXPECT_EQ(SyslogPriority(LogLevel::kWarning), 8 + 4);
  EXPECT_EQ(SyslogPriority(LogLevel::kNotice), 8 + 5);
  EXPECT_EQ(SyslogPriority(LogLevel::kInfo), 8 + 6);
}

TEST(SystemLog, LinesGoToTheNamedSocketAsSyslogMessages) {
  testing::ScratchDirectory dir;
  testing::SyslogSocket syslog((dir.Path() / "log").string());
  testing::MapEnvironment env;
  env.Set("HANGDOOR_SYSLOG_SOCKET", syslog.Path());
  SystemLog log(env, "hangdoor");
  log.Write(LogLevel::kError, "error 53 \"File not found\"\r\n");
  log.Write(LogLevel::kInfo, "end of call");
  const std::vector<std::string> messages = syslog.Messages();
  ASSERT_EQ(messages.size(), 2u);
  const std::string tag = " hangdoor[" + std::to_string(::getpid()) + "]: ";
  EXPECT_EQ(messages[0].substr(0, 4), "<11>");
  EXPECT_NE(messages[0].find(tag + "error 53 \"File not found\"\\x0D\\x0A"), std::string::npos)
      << messages[0];
  EXPECT_EQ(messages[1].substr(0, 4), "<14>");
  EXPECT_EQ(messages[1].substr(messages[1].size() - tag.size() - 11), tag + "end of call");
}

// A syslog daemon that is not there loses the lines of that moment, and one that starts later
// gets the next ones.
TEST(SystemLog, NoSocketAtThePathLosesOnlyTheLinesOfThatMoment) {
  testing::ScratchDirectory dir;
  const std::string path = (dir.Path() / "log").string();
  testing::MapEnvironment env;
  env.Set("HANGDOOR_SYSLOG_SOCKET", path);
  SystemLog log(env, "hangdoor");
  log.Write(LogLevel::kNotice, "carrier lost");
  testing::SyslogSocket syslog(path);
  log.Write(LogLevel::kNotice, "end of call");
  const std::vector<std::string> messages = syslog.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("]: end of call"), std::string::npos) << messages[0];
}

}  // namespace
}  // namespace platform
