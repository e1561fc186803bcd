#include "platform/console/system_shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/console/console.h"
#include "platform/testing/fakes.h"
#include "platform/testing/process_group.h"

namespace platform {
namespace {

TEST(ShellProgramTest, ComspecThenShellThenBinSh) {
  struct {
    std::map<std::string, std::string> vars;
    const char* program;
  } const cases[] = {
      {{{"COMSPEC", "/opt/dos/command"}, {"SHELL", "/bin/bash"}}, "/opt/dos/command"},
      {{{"SHELL", "/bin/bash"}}, "/bin/bash"},
      {{{"COMSPEC", ""}, {"SHELL", "/bin/zsh"}}, "/bin/zsh"},
      {{{"COMSPEC", ""}, {"SHELL", ""}}, "/bin/sh"},
      {{}, "/bin/sh"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShellProgram(testing::MapEnvironment(c.vars)), c.program);
  }
}

class SystemShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "shellXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const char* name : {"/command", "/marker"}) unlink((dir_ + name).c_str());
    rmdir(dir_.c_str());
  }

  // An interpreter that reports what it started with and then presses Ctrl-C and Ctrl-\ at
  // the door, which must be ignoring them.
  std::string WriteInterpreter(int watchedFd) {
    std::string path = dir_ + "/command";
    std::string marker = dir_ + "/marker";
    std::ofstream script(path);
    script << "#!/bin/sh\n"
           << "{ echo \"args $#\"\n"
           << "  while read -r field value; do\n"
           << "    case $field in SigBlk:|SigIgn:) echo \"$field $value\";; esac\n"
           << "  done < /proc/$$/status\n"
           << "  if [ -e /proc/$$/fd/" << watchedFd
           << " ]; then echo leaked; else echo closed; fi\n"
           << "} > " << marker << "\n"
           << "kill -INT $PPID\nkill -QUIT $PPID\n";
    script.close();
    chmod(path.c_str(), 0755);
    return path;
  }
  std::string Marker() {
    std::ifstream in(dir_ + "/marker");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_;
};

TEST_F(SystemShellTest, RunsComspecOnTheSuspendedConsole) {
  int openFile = open("/dev/null", O_RDONLY);  // a descriptor of the door, not close-on-exec
  ASSERT_GE(openFile, 0);
  testing::MapEnvironment env({{"COMSPEC", WriteInterpreter(openFile)}, {"SHELL", "/bin/false"}});
  struct sigaction ignore {
  }, oldPipe{}, interruptBefore{}, interruptAfter{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &oldPipe);  // as the door runs
  sigaction(SIGINT, nullptr, &interruptBefore);

  testing::ScriptedConsole console;
  SystemShell(env).Run(console);

  sigaction(SIGINT, nullptr, &interruptAfter);
  sigaction(SIGPIPE, &oldPipe, nullptr);
  close(openFile);
  EXPECT_EQ(Marker(),
            "args 0\n"
            "SigBlk: 0000000000000000\n"
            "SigIgn: 0000000000000000\n"
            "closed\n");
  EXPECT_EQ(console.Suspends(), 1);
  EXPECT_EQ(console.Resumes(), 1);
  EXPECT_EQ(interruptAfter.sa_handler, interruptBefore.sa_handler);
}

// The sysop's own terminal, not the door's standard input (which may be the caller's
// connection), is what the interpreter reads and writes, in blocking mode; the door gets its
// non-blocking console back afterwards.
TEST_F(SystemShellTest, InterpreterRunsOnTheConsoleTerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  const std::string terminal = ptsname(master);
  const std::string path = dir_ + "/command";
  {
    std::ofstream script(path);
    script << "#!/bin/sh\n"
           << "in=$(readlink /proc/$$/fd/0)\n"
           << "out=$(readlink /proc/$$/fd/1)\n"
           << "flags=$(grep flags /proc/$$/fdinfo/0)\n"
           << "printf '%s\\n' \"$in\" \"$out\" \"$flags\" > " << dir_ << "/marker\n";
  }
  chmod(path.c_str(), 0755);
  testing::MapEnvironment env({{"COMSPEC", path}, {"HANGDOOR_CONSOLE", terminal}});
  testing::ManualClock clock;
  std::unique_ptr<Console> console = OpenLocalConsole(env, clock, -1);
  ASSERT_FALSE(console->Headless());

  SystemShell(env).Run(*console);

  std::istringstream marker(Marker());
  std::string in, out, flagsLine;
  std::getline(marker, in);
  std::getline(marker, out);
  std::getline(marker, flagsLine);
  EXPECT_EQ(in, terminal);
  EXPECT_EQ(out, terminal);
  const long flags = std::strtol(flagsLine.substr(flagsLine.find(':') + 1).c_str(), nullptr, 8);
  EXPECT_EQ(flags & O_NONBLOCK, 0) << flagsLine;
  ASSERT_GE(console->PollFd(), 0);
  EXPECT_NE(fcntl(console->PollFd(), F_GETFL) & O_NONBLOCK, 0);
  console.reset();
  close(master);
}

TEST_F(SystemShellTest, MissingInterpreterReturnsNormally) {
  testing::MapEnvironment env({{"COMSPEC", dir_ + "/no-such-command.com"}});
  testing::ScriptedConsole console;
  SystemShell(env).Run(console);
  EXPECT_EQ(console.Suspends(), 1);
  EXPECT_EQ(console.Resumes(), 1);
}

// The call must end while the sysop is in the shell: the interpreter's whole process group
// is hung up, and killed when it does not go, and the door has its terminal back. An
// interpreter left alone would write "finished" after its sleep.
TEST_F(SystemShellTest, TheInterpreterEndsWhenTheCallMust) {
  struct Case {
    const char* label;
    const char* body;
  };
  const Case cases[] = {
      {"takes the hang-up", "sleep 5\n"},
      {"ignores the hang-up", "trap '' HUP\nsleep 5\n"},
      {"leaves a job running", "trap '' HUP\n(trap '' HUP; sleep 5; echo job >> $M) &\nsleep 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir_ + "/command";
    const std::string marker = dir_ + "/marker";
    unlink(marker.c_str());
    {
      std::ofstream script(path);
      script << "#!/bin/sh\nM=" << marker << "\necho $$ > $M\n"
             << c.body << "echo finished >> $M\n";
    }
    chmod(path.c_str(), 0755);
    testing::MapEnvironment env({{"COMSPEC", path}});
    testing::ScriptedConsole console;
    int asked = 0;
    // The call must end once the interpreter is under way.
    SystemShell(env).Run(console, [&] {
      ++asked;
      return !Marker().empty();
    });
    EXPECT_GE(asked, 1);
    EXPECT_EQ(console.Resumes(), 1);
    const std::string started = Marker();
    EXPECT_EQ(started.find("finished"), std::string::npos) << "it was not left to finish";
    // What the interpreter started is gone too: no process of its group is left running.
    const pid_t group = static_cast<pid_t>(std::atoi(started.c_str()));
    ASSERT_GT(group, 1);
    EXPECT_TRUE(platform::testing::GroupGoneSoon(group));
  }
}

}  // namespace
}  // namespace platform
