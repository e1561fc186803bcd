// DOOR.SYS, the 52-line drop file that most BBS packages write (older ones write the first 31
// or 32 lines only). Reading fills the caller record; writing puts the record back into the
// same layout with the caller's time left, a short file staying short and a full one full.
#pragma once

#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_text.h"
#include "platform/system/clock.h"

namespace dropfiles {

// The most lines a DOOR.SYS reader takes; later lines are ignored.
inline constexpr std::size_t kDoorSysLines = 52;
// The fewest lines a BBS writes: the old short form.
inline constexpr std::size_t kDoorSysShortLines = 31;

// Fills `record` from the file's text lines as split from the file (line ends removed, see
// platform::SplitTextLines). Blanks are removed from both ends of each line, missing lines
// read as empty. Sets dropFileType to DoorSys. `now` is the moment of reading, the logon time
// of a short file that gives none. Fields DOOR.SYS does not carry are left as they were.
// A file of fewer than 31 lines (the old short form) and number lines that hold no number or
// one their field cannot hold are noted in `notes` when given.
void ReadDoorSys(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                 CallerRecord& record, ReadNotes* notes = nullptr);

// The file's bytes, CR LF after every line: 32 lines, a 33rd when mainDirectory is known, all
// 52 when genDirectory is known as well. Line 19 gets times.minutesLeft.
std::string WriteDoorSys(const CallerRecord& record, const WriteBackValues& times);

}  // namespace dropfiles
