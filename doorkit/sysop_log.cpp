// The door's lines for the sysop's log.
#include "doorkit/sysop_log.h"

#include "doorkit/end_call.h"
#include "platform/system/dos_text.h"
#include "platform/system/errors.h"

namespace doorkit {
namespace {

// The drive letter of a DOS path, 0 for none.
char DriveOf(std::string_view path) {
  // The length is tested before path[1] is read, so an empty or one-character path counts as
  // having no drive.
  if (path.size() < 2 || path[1] != ':') return 0;
  const char drive = platform::UpperChar(path[0]);
  // The letter comes back in upper case, so "c:" and "C:" lead to the same variable; "1:" gives 0.
  return drive >= 'A' && drive <= 'Z' ? drive : 0;
}

int MinutesUsed(const Call& call) {
  const platform::LocalTime now = call.machine.clock.Now();
  int minute = now.hour * 60 + now.minute;
  // A start minute above the present one means midnight has passed: 23:50 is 1430 and 00:05 is 5,
  // so 5 + 1440 - 1430 gives 15. One midnight is allowed for, so a call of a full day starts again
  // at 0.
  if (call.door.doorStartMinute > minute) minute += 1440;
  return minute - call.door.doorStartMinute;
}

// "1 minute", "12 minutes".
std::string Minutes(int count) {
  return std::to_string(count) + (count == 1 ? " minute" : " minutes");
}

}  // namespace

std::string DescribePath(const platform::Machine& machine, std::string_view path) {
  return DescribePath(machine.env, machine.files, path);
}

std::string DescribePath(const platform::Environment& env, const platform::FileSystem& files,
                         std::string_view path) {
  // Each return below builds a new string from this opening, so an attempt that throws leaves it
  // intact for the next.
  std::string text = "\"" + std::string(path) + "\" (";
  std::string mapping;
  if (const char drive = DriveOf(path); drive != 0) {
    const std::string variable = std::string("HANGDOOR_DRIVE_") + drive;
    const std::optional<std::string> root = env.Get(variable);
    // An empty value counts as unset, and the return comes before Resolve is tried.
    if (!root || root->empty()) {
      return text + "drive " + drive + ": is not mapped: " + variable + " is not set)";
    }
    mapping = "; " + variable + "=" + *root;
  }
  // A DosError from this first lookup is dropped, because the second attempt decides what the line
  // says.
  try {
    return text + files.Resolve(path) + mapping + ")";
  } catch (const platform::DosError&) {
  }
  // With forCreate the file itself may be absent, as for gone.sys; if this throws too, as for
  // C:\NODE9\DOOR.SYS, the error's own text becomes the explanation.
  try {
    return text + "would be " + files.Resolve(path, /*forCreate=*/true) + ", which does not exist" +
           mapping + ")";
  } catch (const platform::DosError& error) {
    return text + error.what() + mapping + ")";
  }
}

std::string DescribeCaller(const Call& call) {
  const dropfiles::CallerRecord& caller = call.caller;
  const std::string minutes = Minutes(MinutesUsed(call)) + " used";
  // An empty name is taken as no caller; the minutes are still given, since they count from the
  // door's start.
  if (caller.userName.empty()) return "no caller loaded, " + minutes;
  return caller.userName + " on node " + std::to_string(caller.nodeNumber) + ", " + minutes;
}

void LogTrappedError(Call& call, int errorNumber, int location, std::string_view detail) {
  std::string line = "error " + std::to_string(errorNumber) + " (" +
                     std::string(ErrorMessageText(errorNumber)) + ") at location " +
                     std::to_string(location);
  if (!detail.empty()) line += ": " + std::string(detail);
  call.machine.log.Write(platform::LogLevel::kError, line);
}

void LogRefused(Call& call, std::string_view what) {
  call.machine.log.Write(platform::LogLevel::kError, what);
}

void LogDefectiveDropFile(Call& call, std::string_view format, std::string_view path,
                          const std::vector<std::string>& notes) {
  std::string line = "drop file " + std::string(format) + " " + DescribePath(call.machine, path) +
                     " loaded with defects:";
  // The first note follows the colon after a blank and later ones after "; ", so two notes read
  // "defects: a; b".
  for (std::size_t i = 0; i < notes.size(); ++i) line += (i == 0 ? " " : "; ") + notes[i];
  const dropfiles::CallerRecord& caller = call.caller;
  line += "; the caller is \"" + caller.userName + "\" on node " +
          std::to_string(caller.nodeNumber) + " with " + Minutes(caller.minutesAllowed);
  call.machine.log.Write(platform::LogLevel::kWarning, line);
}

void LogCarrierLost(Call& call) {
  const std::string how =
      call.machine.hangup.Signalled() ? "hang-up signal (SIGHUP or SIGTERM)" : "carrier lost";
  call.machine.log.Write(platform::LogLevel::kNotice, how + ": " + DescribeCaller(call));
}

void LogConnectionNote(Call& call, std::string_view note) {
  call.machine.log.Write(platform::LogLevel::kNotice, note);
}

void LogEndOfCall(Call& call, std::string_view how) {
  call.machine.log.Write(platform::LogLevel::kInfo,
                         "end of call: " + DescribeCaller(call) + ", " + std::string(how));
}

}  // namespace doorkit
