// hangdoor: the Noosecraft door. Builds the machine from the real platform services (the
// clock, the environment, the file system, the serial component on standard input and output
// or a tty device, the local console, the speaker and the sysop's shell) and runs one call.
#include <memory>
#include <string>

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
#include "platform/system/memory.h"
#include "platform/system/signals.h"

int main(int argc, char** argv) {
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
  std::unique_ptr<platform::Speaker> speaker =
      platform::MakeSpeaker(console->ToneFd(), console->PollFd(), console->Headless());
  platform::SystemShell shell(env);
  platform::SignalHangup hangup;
  platform::Machine machine{clock, env, files, *console, port, *speaker, shell, hangup};

  doorkit::Call call(machine);
  try {
    game::RunGame(call, commandLine);
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
}
