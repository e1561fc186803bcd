// The PCBoard family: PCBOARD.SYS (128 bytes about the call), USERS.SYS (a 40-byte header and
// the caller's full user record, 258 bytes) and the caller's 400-byte record of PCBoard's user
// file, whose path is line 29 of PCBOARD.DAT. The records are read byte by byte into the
// caller record and kept whole as images; the write-back replaces only the positions PCBoard
// expects a door to change and writes every other byte back as it was read.
//
// A record shorter than its length (a short file, or a user record that runs past the end of
// the user file) reads as if the missing bytes were zero, and only the bytes that were there
// are written back, with no field that the end cuts through changed, so no write-back ever
// lengthens a file the BBS owns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/caller_record.h"
#include "platform/system/clock.h"

namespace dropfiles {

inline constexpr int kPcboardSysLength = 128;
inline constexpr int kUsersRecordLength = 400;
inline constexpr int kUsersSysLength = 258;
inline constexpr std::size_t kPcboardDatLines = 119;
inline constexpr std::size_t kPcboardDatUsersLine = 29;

// PCBOARD.SYS's bytes (record 1; a shorter file gives fewer) into the record for `type`
// (PcboardSys or UsersSys, which reads fewer fields), kept in pcboardSysImage. An empty
// baudRate afterwards means the BBS left the call's speed blank: the door ends at once.
void ReadPcboardSys(std::string_view bytes, DropFileType type, CallerRecord& record);
// The caller's record of the user file (record recordNumber) into the record for `type`.
void ReadUsersRecord(std::string_view bytes, DropFileType type, CallerRecord& record);
// USERS.SYS's bytes (record 1).
void ReadUsersSys(std::string_view bytes, CallerRecord& record);

// PCBoard's user file named by PCBOARD.DAT's lines as split from the file: line 29 as read.
// A file of fewer than 119 lines is platform::DosError 62 (input past end).
std::string UsersFileOfPcboardDat(const std::vector<std::string>& lines);
// Where PCBOARD.DAT is: the PCBDAT variable when set, else beside the drop file.
std::string PcboardDatPath(std::string_view dropFilePath, DropFileType type,
                           std::string_view pcbdat);
// The PCBOARD.SYS that a USERS.SYS comes with: the same directory.
std::string PcboardSysBesideUsersSys(std::string_view usersSysPath);

// The bytes to write back, as many as were read. PCBOARD.SYS: the switches, the sysop flag,
// graphics, node chat, minutes on, the K allowance, the language (PCBOARD.SYS calls only) and
// the minutes left.
std::string WritePcboardSys(const CallerRecord& record, const WriteBackValues& times);
// The user record with the caller's values. A security level or page length outside 0 to 255
// is platform::DosError 5 (illegal function call): nothing may be written then.
std::string WriteUsersRecord(const CallerRecord& record);
// USERS.SYS with the caller's values, the time of day of `now` and the time the sysop took.
std::string WriteUsersSys(const CallerRecord& record, const WriteBackValues& times,
                          const platform::LocalTime& now);

// Whether a call of `type` writes the security level back into one byte (PCBoard's user
// record, which PCBOARD.SYS and USERS.SYS calls both rewrite): it can then only go back as 0 to
// kByteLevelMax.
bool LevelStoredInAByte(DropFileType type);
inline constexpr std::int32_t kByteLevelMax = 255;

// PCBoard's day number of a date: 1 January 1900 is 1, 21 December 1993 is 34323.
std::int32_t PcbDayNumber(int year, int month, int day);
// The day number of a YYMMDD date of the 1900s, as USERS.SYS stores it; a blank date gives 0.
std::uint16_t PcbDayNumberOfYymmdd(std::string_view yymmdd);

}  // namespace dropfiles
