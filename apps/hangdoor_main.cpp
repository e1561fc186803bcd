// hangdoor: the Noosecraft door. Builds the machine from the real platform services (the
// clock, the environment, the file system, the serial component on standard input and output
// or a tty device, the local console, the speaker, the sysop's shell and syslog) and runs
// one call.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "doorkit/call.h"
#include "doorkit/command_line.h"
#include "game/node_check.h"
#include "game/run_game.h"
#include "platform/console/console.h"
#include "platform/console/system_shell.h"
#include "platform/files/file_system.h"
#include "platform/machine.h"
#include "platform/serial/stream_port.h"
#include "platform/system/clock.h"
#include "platform/system/console_speaker.h"
#include "platform/system/environment.h"
#include "platform/system/errors.h"
#include "platform/system/log.h"
#include "platform/system/memory.h"
#include "platform/system/signals.h"
#include "platform/video/renderer.h"

namespace {

constexpr std::string_view kUsage =
    "usage: hangdoor <node-config-file> [/FD] [/<irq> | /%IRQ%] [--drop-file <path>]\n"
    "       hangdoor LOCAL\n"
    "       hangdoor --check <node-config-file> [--drop-file <path>]\n"
    "       hangdoor --help | --version\n"
    "\n"
    "Noosecraft, a hangman door game. The BBS writes a drop file and runs the door for one\n"
    "caller; the door reads the node configuration file (written by doorcfg), loads the drop\n"
    "file it names, plays and writes the drop file back.\n"
    "  <node-config-file>  the node's file, e.g. nosc1.cfg: drop-file path, BBS name, the\n"
    "                      sysop's first and last name, one a line\n"
    "  /FD                 the caller's connection is standard input and output (how a Linux\n"
    "                      BBS runs a native door), whatever port the drop file names; without\n"
    "                      it the door opens the COM port's serial device itself\n"
    "  /<irq>, /%IRQ%      the UART's interrupt line (accepted, no effect on Linux)\n"
    "  --drop-file <path>  the drop file to read, in place of the configuration file's line 1\n"
    "                      (for a BBS that writes it where it chooses, e.g. {dropFilePath})\n"
    "  LOCAL               a local game at the console: no drop file, no caller\n"
    "  --check <file>      check the node before its first caller: the node file, the\n"
    "                      drop file it names (its path, drive variable and format, and\n"
    "                      whether it reads cleanly), Categor.eis and the word files, and\n"
    "                      that hang.usr, NOSC.BUL and PORTIX.ERR can be written here; one\n"
    "                      line a check, no file touched, exit 0 only when a call would start\n"
    "The switches are words after the configuration file's path; nothing inside a path is one.\n"
    "Environment: HANGDOOR_DRIVE_<X> (host directory of DOS drive X:), HANGDOOR_COM<n>\n"
    "(serial device of COM n), HANGDOOR_CONSOLE (the sysop's terminal, or none), NO_COLOR,\n"
    "HANGDOOR_CHARSET (the caller's character set: cp437, utf-8 or auto),\n"
    "HANGDOOR_SYSLOG_SOCKET (a datagram socket that gets the log lines instead of syslog).\n"
    "In a call, the console is never the terminal of standard input or output or of the port.\n"
    "Runs in the directory holding Categor.eis and the word files; writes hang.usr,\n"
    "NOSC.BUL, NOSC.BLT, NOSCG.BLT, NOSC.LCK and PORTIX.ERR there. Errors, refused drop\n"
    "files, carrier losses and the end of each call go to syslog (ident hangdoor); an error\n"
    "that ends the door goes to standard error too when that is a terminal apart from the\n"
    "caller's line. The exit code is always 0. See hangdoor(1).\n";

// Asked for the usage or the version: answered before anything is opened, so the screen,
// the log and PORTIX.ERR stay untouched. Any other command line is the door's.
bool AnswersInformationRequest(int argc, char** argv) {
  if (argc != 2) return false;
  const std::string_view arg = argv[1];
  if (arg == "--help" || arg == "-h") {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return true;
  }
  if (arg == "--version" || arg == "-V") {
    std::fputs("hangdoor (Noosecraft) " NOOSE_VERSION "\n", stdout);
    return true;
  }
  return false;
}

// `hangdoor --check <node-config-file>`: the node's set-up looked at and reported on standard
// output before the normal start, with no console, port or log opened and no file written.
// Returns the exit code, or none when the command line is not a check.
std::optional<int> RunsCheck(int argc, char** argv) {
  if (argc < 3 || std::string_view(argv[1]) != "--check") return std::nullopt;
  platform::SystemClock clock;
  platform::ProcessEnvironment env;
  platform::FileSystem files(env);
  // The rest is the door's own command line, so a menu entry can be checked as it stands: its
  // --drop-file names the drop file as the door would read it (upper-cased, as DOS did), else
  // line 1 of the node file does.
  const doorkit::CommandLine rest =
      doorkit::ParseCommandLine(doorkit::JoinArguments(argc - 1, argv + 1), env);
  const game::NodeCheck check = game::CheckNode({env, files, clock}, argv[2], rest.dropFile);
  for (const std::string& line : check.lines) std::printf("%s\n", line.c_str());
  return check.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswersInformationRequest(argc, argv)) return 0;
  if (const std::optional<int> checked = RunsCheck(argc, argv)) return *checked;
  // Before anything is opened: a BBS that started the door with standard input closed has
  // handed over no caller's line, and the console's terminal must not land on descriptor 0
  // and be taken for one. The missing line is the FOSSIL driver that does not answer.
  const platform::StandardStreams streams = platform::ReserveStandardDescriptors();
  platform::KeepIdleMemorySmall();
  platform::InstallCallSignalHandlers();
  const std::string commandLine = doorkit::JoinArguments(argc, argv);
  // The door sets no variable of its own environment: TZ stays as the BBS started it.
  platform::SystemClock clock(platform::SystemClock::Zone::kFirstReading);
  platform::ProcessEnvironment env;
  // The sysop's console is never the caller's line. In any call but LOCAL, standard input and
  // output may carry the caller (with /FD they do; a BBS that runs doors on a pseudo-terminal
  // puts the caller there and makes it the controlling terminal, /FD or not), so a console on
  // either is headless; the port the door opens later is checked the same way. LOCAL alone
  // makes a local call with no caller at all, so the terminal is the sysop's.
  const doorkit::CommandLine parsed = doorkit::ParseCommandLine(commandLine, env);
  const int callerIn = !parsed.local && streams.input ? 0 : -1;
  const int callerOut = !parsed.local && streams.output ? 1 : -1;
  platform::FileSystem files(env);
  platform::SignalHangup hangup;
  platform::StreamPort port(env, clock, hangup, streams.input ? 0 : -1, streams.output ? 1 : -1);
  std::unique_ptr<platform::Console> console =
      platform::OpenLocalConsole(env, clock, {callerIn, callerOut});
  // SIGINT from the BBS is a request to stop like SIGTERM, not the fatal signal the console's
  // emergency restore takes it for.
  platform::InstallStopSignalHandlers();
  std::unique_ptr<platform::Speaker> speaker =
      platform::MakeSpeaker(console->ToneFd(), console->PollFd(), console->Headless());
  platform::SystemShell shell(env);
  platform::SystemLog systemLog(env, "hangdoor");
  // An error that ends the door also goes to standard error when that is a terminal apart from
  // the caller's line and from the console, which shows it already: a sysop who started the
  // door at a shell. The caller's line is the port the door opened; with /FD it is standard
  // input and output from the start. Without /FD a terminal shared with standard input or
  // output is taken for the sysop's only when the door does not lead its session: a BBS that
  // runs doors on a pseudo-terminal makes each the leader of a session of its own, where a
  // sysop's shell leads the session of the door it starts.
  const bool fossil = parsed.fossil && !parsed.local;
  const bool leadsSession = ::getsid(0) == ::getpid();
  platform::ErrorEchoLog log(systemLog, "hangdoor", [&] {
    if (!::isatty(2)) return false;
    const bool onStandardStreams = platform::SameTerminal(2, 0) || platform::SameTerminal(2, 1);
    if (onStandardStreams && (fossil || leadsSession)) return false;
    if (port.IsOpen() && platform::SameTerminal(2, port.PollFd())) return false;
    return console->Headless() || !platform::SameTerminal(2, console->PollFd());
  });
  console->SetLog(systemLog);
  platform::SystemMemory memory;
  platform::Machine machine{clock,    env,   files,  *console, port,
                            *speaker, shell, hangup, log,      memory};

  doorkit::Call call(machine);
  int code = 0;
  try {
    game::RunGame(call, commandLine);
  } catch (const platform::ProgramExit& exit) {
    code = exit.code;
  }
  // A local game at a terminal ends as a DOS program did: its last screen (the farewell and
  // "Returning you to DOS") stays readable once the terminal has its own screen back.
  if (parsed.local && !console->Headless()) {
    const std::string last = platform::PlainScreenText(console->Screen(), 1, 23);
    console.reset();
    std::fwrite(last.data(), 1, last.size(), stdout);
  }
  return code;
}
