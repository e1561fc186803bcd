// Loading the BBS's drop file into the caller record at start-up and writing it back at the
// end of the call. The formats themselves (bytes to record and back) live in dropfiles/;
// this is the file side, with the messages the sysop sees when a file is missing.
#pragma once

#include <string>
#include <vector>

#include "doorkit/call.h"
#include "dropfiles/caller_record.h"
#include "platform/files/file_system.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"

namespace doorkit {

// Picks the reader by the name at the end of caller.dropFilePath and fills the caller
// record; an unknown name shows the configuration error and ends the program.
void LoadDropFile(Call& call);
// Returns only if a file of that name exists; otherwise tells the sysop and hands error 53
// with the reader's location number to the error trap.
void CheckDropFile(Call& call, const std::string& path, int location);
// Writes the caller record back into the drop file it was read from.
void SaveDropFile(Call& call);

// What loading the drop file at `path` would find, found without a call: nothing is shown,
// logged or written. GTUSER.BBS takes its COM port and node from `caller`.
struct DropFileTrial {
  dropfiles::DropFileType type = dropfiles::DropFileType::None;
  std::string format;              // "DOOR.SYS"; empty when the name is none of the formats
  std::string problem;             // what would stop the call; empty when it would load
  std::vector<std::string> notes;  // what the readers noticed (missing lines, bad numbers)
  dropfiles::CallerRecord caller;  // as loaded
};
DropFileTrial TryDropFile(const platform::Environment& env, const platform::FileSystem& files,
                          platform::Clock& clock, const std::string& path,
                          dropfiles::CallerRecord caller = {});

}  // namespace doorkit
