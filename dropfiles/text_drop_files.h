// The text drop files other than DOOR.SYS: CALLINFO.BBS (WildCat!), CHAIN.TXT (WWIV),
// DORINFOx.DEF (RBBS-PC and QuickBBS), SFDOORS.DAT (Spitfire), USERINFO.DAT (which comes with a
// DOOR.SYS), GTUSER.BBS (GT Power), TRIBBS.SYS and DOOR32.SYS (the BBS packages of today). Each
// reader takes the file's text lines as split from the file (line ends removed, see
// platform::SplitTextLines), at most the format's count, and fills the caller record; `now` is the
// moment of reading, which stands in for the logon time where the format gives none. Lines the
// file lacks and number lines it cannot hold are noted in `notes` when given (GTUSER.BBS, whose
// missing fields are an error, notes none). Each writer gives the file's bytes, CR LF after every
// line. CHAIN.TXT, GTUSER.BBS and DOOR32.SYS are never written back.
#pragma once

#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_text.h"
#include "platform/system/clock.h"

namespace dropfiles {

inline constexpr std::size_t kCallInfoLines = 36;
inline constexpr std::size_t kChainTxtLines = 29;
inline constexpr std::size_t kDorInfoLines = 13;
inline constexpr std::size_t kSfDoorsLines = 33;
inline constexpr std::size_t kUserInfoLines = 19;
inline constexpr std::size_t kTriBbsLines = 18;
inline constexpr std::size_t kDoor32SysLines = 11;

void ReadCallInfo(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                  CallerRecord& record, ReadNotes* notes = nullptr);
// 36 lines; line 5 gets the minutes left, line 9 the minutes on.
std::string WriteCallInfo(const CallerRecord& record, const WriteBackValues& times);

void ReadChainTxt(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                  CallerRecord& record, ReadNotes* notes = nullptr);

// The node number comes from the x of DORINFOx.DEF in record.dropFilePath.
void ReadDorInfo(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                 CallerRecord& record, ReadNotes* notes = nullptr);
// 12 lines, a 13th when the file had one; line 4 is COM0 for a local call.
std::string WriteDorInfo(const CallerRecord& record, const WriteBackValues& times);

void ReadSfDoors(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                 CallerRecord& record, ReadNotes* notes = nullptr);
// 32 lines, a 33rd when the file had one.
std::string WriteSfDoors(const CallerRecord& record, const WriteBackValues& times);

// Runs after ReadDoorSys has read the DOOR.SYS beside it; overwrites the fields USERINFO.DAT
// carries and keeps the rest.
void ReadUserInfo(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                  CallerRecord& record, ReadNotes* notes = nullptr);
std::string WriteUserInfo(const CallerRecord& record, const WriteBackValues& times);

// The first line only. comPort, comPortText and nodeNumber come from the node configuration
// file and are set before. A line with fewer fields than the format has is
// platform::DosError 5 (illegal function call), for the error trap.
void ReadGtUser(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                CallerRecord& record, ReadNotes* notes = nullptr);

// Lines are taken as read, blanks kept, except where a line's rule removes them.
void ReadTriBbs(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                CallerRecord& record, ReadNotes* notes = nullptr);
std::string WriteTriBbs(const CallerRecord& record, const WriteBackValues& times);

// Comm type 0 (and any type the door does not know) is a local logon; 1 takes the handle as
// the COM port number, a port outside 1 to 15 making it a local logon as in DOOR.SYS; 2 keeps
// the handle as the telnet socket's descriptor, with COM port 1 standing for the open line.
// The emulation line switches ANSI and colour on from 1 (ANSI) up.
void ReadDoor32Sys(const std::vector<std::string>& fileLines, const platform::LocalTime& now,
                   CallerRecord& record, ReadNotes* notes = nullptr);

}  // namespace dropfiles
