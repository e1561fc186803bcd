// What the door tells the sysop's log (syslog on Linux): one line for each error that reaches
// the error trap, each drop file or node configuration file refused or loaded with defects,
// each carrier loss and each end of a call. Every line names what the sysop needs to put it
// right: the path as configured and as it resolves here, the drive mapping used, the line that
// was wrong or missing, the system's own reason, and the caller, node and minutes used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "doorkit/call.h"

namespace doorkit {

// A configured path and where it stands on this machine, for a log line:
//   "C:\BBS\DOOR.SYS" (/srv/bbs/door.sys; HANGDOOR_DRIVE_C=/srv/bbs)
//   "D:\NODE1\DOOR.SYS" (drive D: is not mapped: HANGDOOR_DRIVE_D is not set)
//   "door.sys" (would be /home/bbs/door/door.sys, which does not exist)
std::string DescribePath(const platform::Machine& machine, std::string_view path);
std::string DescribePath(const platform::Environment& env, const platform::FileSystem& files,
                         std::string_view path);

// "JOHN DOE on node 3, 12 minutes used", or "no caller loaded" before a drop file was read.
std::string DescribeCaller(const Call& call);

// An error the trap reports: "error 53 (File not found) at location 30: <detail>".
void LogTrappedError(Call& call, int errorNumber, int location, std::string_view detail);
// A drop file or configuration file the door refused before the game began.
void LogRefused(Call& call, std::string_view what);
// A drop file that loaded with the readers' notes (missing lines, numbers that did not fit).
void LogDefectiveDropFile(Call& call, std::string_view format, std::string_view path,
                          const std::vector<std::string>& notes);
void LogCarrierLost(Call& call);
// How the door came to use the caller's connection where the drop file said otherwise, or left
// the console's terminal because it carries the caller.
void LogConnectionNote(Call& call, std::string_view note);
// The end of a call; `how` says what became of the drop file.
void LogEndOfCall(Call& call, std::string_view how);

}  // namespace doorkit
