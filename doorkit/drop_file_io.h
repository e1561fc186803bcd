// Loading the BBS's drop file into the caller record at start-up and writing it back at the
// end of the call. The formats themselves (bytes to record and back) live in dropfiles/;
// this is the file side, with the messages the sysop sees when a file is missing.
#pragma once

#include <string>

#include "doorkit/call.h"

namespace doorkit {

// Picks the reader by the name at the end of caller.dropFilePath and fills the caller
// record; an unknown name shows the configuration error and ends the program.
void LoadDropFile(Call& call);
// Returns only if a file of that name exists; otherwise tells the sysop and hands error 53
// with the reader's location number to the error trap.
void CheckDropFile(Call& call, const std::string& path, int location);
// Writes the caller record back into the drop file it was read from.
void SaveDropFile(Call& call);

}  // namespace doorkit
