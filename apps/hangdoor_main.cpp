// hangdoor: the Noosecraft door. Builds the machine from the real platform services (the
// clock, the environment, the file system, the serial component on standard input and output
// or a tty device, the local console, the speaker, the sysop's shell and syslog) and runs
// one call.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "doorkit/call.h"
#include "doorkit/command_line.h"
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
    "usage: hangdoor <node-config-file> [/FD] [/<irq> | /%IRQ%]\n"
    "       hangdoor LOCAL\n"
    "       hangdoor --help | --version\n"
    "\n"
    "Noosecraft, a hangman door game. The BBS writes a drop file and runs the door for one\n"
    "caller; the door reads the node configuration file (written by doorcfg), loads the drop\n"
    "file it names, plays and writes the drop file back.\n"
    "  <node-config-file>  the node's file, e.g. nosc1.cfg: drop-file path, BBS name, the\n"
    "                      sysop's first and last name, one a line\n"
    "  /FD                 the caller's connection is standard input and output (how a Linux\n"
    "                      BBS runs a native door); without it the door opens the COM port's\n"
    "                      serial device itself\n"
    "  /<irq>, /%IRQ%      the UART's interrupt line (accepted, no effect on Linux)\n"
    "  LOCAL               a local game at the console: no drop file, no caller\n"
    "Environment: HANGDOOR_DRIVE_<X> (host directory of DOS drive X:), HANGDOOR_COM<n>\n"
    "(serial device of COM n), HANGDOOR_CONSOLE (the sysop's terminal, or none), NO_COLOR.\n"
    "Runs in the directory holding Categor.eis and the word files; writes hang.usr,\n"
    "NOSC.BUL, NOSC.BLT, NOSCG.BLT, NOSC.LCK and PORTIX.ERR there. Errors, refused drop\n"
    "files, carrier losses and the end of each call go to syslog (ident hangdoor). The exit\n"
    "code is always 0. See hangdoor(1).\n";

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

}  // namespace

int main(int argc, char** argv) {
  if (AnswersInformationRequest(argc, argv)) return 0;
  // Before anything is opened: a BBS that started the door with standard input closed has
  // handed over no caller's line, and the console's terminal must not land on descriptor 0
  // and be taken for one. The missing line is the FOSSIL driver that does not answer.
  const platform::StandardStreams streams = platform::ReserveStandardDescriptors();
  platform::KeepIdleMemorySmall();
  platform::InstallCallSignalHandlers();
  const std::string commandLine = doorkit::JoinArguments(argc, argv);
  platform::SystemClock clock;
  platform::ProcessEnvironment env;
  // With /FD the caller's connection is standard input and output; a console that is that
  // very terminal stays headless. LOCAL anywhere makes a local call with no caller at all, so
  // the terminal is the sysop's whatever else the line says.
  const doorkit::CommandLine parsed = doorkit::ParseCommandLine(commandLine, env);
  const int callerFd = parsed.fossil && !parsed.local && streams.input ? 0 : -1;
  platform::FileSystem files(env);
  platform::StreamPort port(env, clock, streams.input ? 0 : -1, streams.output ? 1 : -1);
  std::unique_ptr<platform::Console> console = platform::OpenLocalConsole(env, clock, callerFd);
  // SIGINT from the BBS is a request to stop like SIGTERM, not the fatal signal the console's
  // emergency restore takes it for.
  platform::InstallStopSignalHandlers();
  std::unique_ptr<platform::Speaker> speaker =
      platform::MakeSpeaker(console->ToneFd(), console->PollFd(), console->Headless());
  platform::SystemShell shell(env);
  platform::SignalHangup hangup;
  platform::SystemLog log(env, "hangdoor");
  platform::Machine machine{clock, env, files, *console, port, *speaker, shell, hangup, log};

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
