// Reading and writing the drop file.
#include "doorkit/drop_file_io.h"

#include <algorithm>
#include <array>

#include "config/node_config.h"
#include "doorkit/end_call.h"
#include "doorkit/sysop_log.h"
#include "doorkit/timing.h"
#include "dropfiles/door_sys.h"
#include "dropfiles/drop_file_name.h"
#include "dropfiles/pcboard.h"
#include "dropfiles/text_drop_files.h"
#include "platform/files/file_system.h"
#include "platform/system/errors.h"
#include "platform/system/fixed_text.h"
#include "platform/system/signals.h"
#include "screen/local_screen.h"
#include "screen/show_text.h"

namespace doorkit {

namespace {

// Location numbers the readers report to the error trap.
constexpr int kCallInfoLocation = 20;
constexpr int kDoorSysLocation = 30;
constexpr int kDorInfoLocation = 40;
constexpr int kGtUserLocation = 45;
constexpr int kPcboardSysLocation = 50;
constexpr int kTriBbsLocation = 73;
constexpr int kUserInfoLocation = 75;
constexpr int kSfDoorsLocation = 120;
constexpr int kChainTxtLocation = 130;
constexpr int kDoor32SysLocation = 32;

// Runs a reader's file access, so that a failure reaches the error trap with the reader's
// location number.
template <typename Action>
void AtLocation(int location, Action action) {
  try {
    action();
  } catch (const platform::DosError& error) {
    if (error.Location() != 0) throw;
    throw platform::DosError(error.Number(), location, error.what());
  }
}

using TextReader = void (*)(const std::vector<std::string>&, const platform::LocalTime&,
                            dropfiles::CallerRecord&, dropfiles::ReadNotes*);

// The line-oriented formats: the type, its name for the sysop and the location the reader
// reports. The table holds no addresses, so it needs no relocation at load; ReaderOf gives
// each type's pure reader.
struct TextFormat {
  dropfiles::DropFileType type;
  platform::FixedText<12> name;
  int location;
};

constexpr std::array<TextFormat, 9> kTextFormats = {{
    {dropfiles::DropFileType::DoorSys, "DOOR.SYS", kDoorSysLocation},
    {dropfiles::DropFileType::CallInfoBbs, "CALLINFO.BBS", kCallInfoLocation},
    {dropfiles::DropFileType::ChainTxt, "CHAIN.TXT", kChainTxtLocation},
    {dropfiles::DropFileType::DorInfoDef, "DORINFOx.DEF", kDorInfoLocation},
    {dropfiles::DropFileType::SfDoorsDat, "SFDOORS.DAT", kSfDoorsLocation},
    {dropfiles::DropFileType::UserInfoDat, "USERINFO.DAT", kUserInfoLocation},
    {dropfiles::DropFileType::GtUserBbs, "GTUSER.BBS", kGtUserLocation},
    {dropfiles::DropFileType::TriBbsSys, "TRIBBS.SYS", kTriBbsLocation},
    {dropfiles::DropFileType::Door32Sys, "DOOR32.SYS", kDoor32SysLocation},
}};

TextReader ReaderOf(dropfiles::DropFileType type) {
  switch (type) {
    case dropfiles::DropFileType::CallInfoBbs:
      return dropfiles::ReadCallInfo;
    case dropfiles::DropFileType::ChainTxt:
      return dropfiles::ReadChainTxt;
    case dropfiles::DropFileType::DorInfoDef:
      return dropfiles::ReadDorInfo;
    case dropfiles::DropFileType::SfDoorsDat:
      return dropfiles::ReadSfDoors;
    case dropfiles::DropFileType::UserInfoDat:
      return dropfiles::ReadUserInfo;
    case dropfiles::DropFileType::GtUserBbs:
      return dropfiles::ReadGtUser;
    case dropfiles::DropFileType::TriBbsSys:
      return dropfiles::ReadTriBbs;
    case dropfiles::DropFileType::Door32Sys:
      return dropfiles::ReadDoor32Sys;
    case dropfiles::DropFileType::DoorSys:
    default:
      return dropfiles::ReadDoorSys;
  }
}

const TextFormat& FormatOf(dropfiles::DropFileType type) {
  for (const TextFormat& format : kTextFormats) {
    if (format.type == type) return format;
  }
  return kTextFormats[0];
}

// The common steps of a line-oriented reader: the type first, then the existence check, then
// the lines (CR LF or LF) into the record. What the reader noticed goes to the sysop's log.
void ReadTextFile(Call& call, const std::string& path, dropfiles::DropFileType type) {
  const TextFormat& format = FormatOf(type);
  call.caller.dropFileType = type;
  CheckDropFile(call, path, format.location);
  dropfiles::ReadNotes notes;
  AtLocation(format.location, [&] {
    const std::vector<std::string> lines =
        platform::SplitTextLines(call.machine.files.ReadAll(path));
    ReaderOf(format.type)(lines, call.machine.clock.Now(), call.caller, &notes);
  });
  if (!notes.empty()) LogDefectiveDropFile(call, format.name, path, notes);
}

// GTUSER.BBS names neither port nor node: lines 5 and 6 of the node configuration file do,
// when the sysop has added them.
void ReadGtUserFile(Call& call) {
  config::NodeConfig node;
  if (call.configFile) config::ReadGtUserLines(*call.configFile, node);
  call.caller.comPortText = node.comPortText;
  call.caller.comPort = node.comPort;
  call.caller.nodeNumber = node.nodeNumber;
  ReadTextFile(call, call.caller.dropFilePath, dropfiles::DropFileType::GtUserBbs);
}

// Record n of a file of fixed-length records, only as many bytes as the file holds of it.
std::string ReadRecordAsFound(const platform::FileSystem& files, const std::string& path,
                              int length, std::int64_t n) {
  const platform::RecordFile file = files.OpenRecords(path, length, /*create=*/false);
  std::string record = file.Read(n);  // a record number below 1 is DosError 63
  const std::int64_t there = std::clamp<std::int64_t>(file.Length() - (n - 1) * length, 0, length);
  record.resize(static_cast<std::size_t>(there));
  return record;
}

// Writes a record back in place. A record that was only partly in the file when it was read
// goes back only when it is the file's one record (a short PCBOARD.SYS or USERS.SYS), as the
// same bytes; a user record that ran past the end of the user file is not written, so the
// BBS's file never grows.
void WriteRecordBack(const platform::FileSystem& files, const std::string& path, int length,
                     std::int64_t n, const std::string& bytes) {
  if (static_cast<int>(bytes.size()) == length) {
    platform::RecordFile file = files.OpenRecords(path, length, /*create=*/false);
    file.Write(n, bytes);
  } else if (n == 1) {
    files.Replace(path, bytes);
  }
}

[[noreturn]] void ShortPcboardSys(Call& call, const std::string& path) {
  LogRefused(call, "refused drop file: PCBOARD.SYS " + DescribePath(call.machine, path) +
                       " is missing or shorter than its " +
                       std::to_string(dropfiles::kPcboardSysLength) + " bytes");
  screen::BeepLocal(call.display);
  screen::ShowLocal(call.display, "Error reading PCBOARD.SYS", screen::kPlain.Line());
  WaitForLocalKey(call, 4);
  throw platform::ProgramExit{0};
}

// The PCBOARD.SYS a PCBoard call uses: the drop file itself, or the one beside USERS.SYS.
std::string PcboardSysPath(const dropfiles::CallerRecord& caller) {
  return caller.dropFileType == dropfiles::DropFileType::UsersSys
             ? dropfiles::PcboardSysBesideUsersSys(caller.dropFilePath)
             : caller.dropFilePath;
}

void ReadPcboardDat(Call& call) {
  dropfiles::CallerRecord& caller = call.caller;
  const std::string path = dropfiles::PcboardDatPath(caller.dropFilePath, caller.dropFileType,
                                                     call.machine.env.GetOr("PCBDAT"));
  caller.usersFilePath =
      dropfiles::UsersFileOfPcboardDat(platform::SplitTextLines(call.machine.files.ReadAll(path)));
}

// A record that the file held only part of: what it lacks reads as zeros.
void NoteShortRecord(const std::string& what, std::size_t have, int length,
                     dropfiles::ReadNotes& notes) {
  const auto whole = static_cast<std::size_t>(length);
  if (have >= whole) return;
  notes.push_back(what + " has " + std::to_string(have) + " of its " + std::to_string(length) +
                  " bytes: the other " + std::to_string(whole - have) +
                  " read as zeros, and the write-back does not add them");
}

// PCBOARD.SYS, then PCBOARD.DAT for the user file, then the caller's record in it; for a
// USERS.SYS call USERS.SYS last. Records the files held only part of go to the sysop's log.
void ReadPcboardFamily(Call& call, dropfiles::DropFileType type) {
  dropfiles::CallerRecord& caller = call.caller;
  platform::FileSystem& files = call.machine.files;
  caller.dropFileType = type;
  const bool usersSys = type == dropfiles::DropFileType::UsersSys;
  const int location = usersSys ? 0 : kPcboardSysLocation;
  const std::string sysPath = PcboardSysPath(caller);
  if (usersSys) {
    // A PCBOARD.SYS that is missing is as unusable as a short one.
    bool whole = false;
    try {
      whole = files.Exists(sysPath) && files.Length(sysPath) >= dropfiles::kPcboardSysLength;
    } catch (const platform::DosError&) {
      whole = false;
    }
    if (!whole) ShortPcboardSys(call, sysPath);
  } else {
    CheckDropFile(call, sysPath, location);
  }
  dropfiles::ReadNotes notes;
  AtLocation(location, [&] {
    const std::string sys = ReadRecordAsFound(files, sysPath, dropfiles::kPcboardSysLength, 1);
    NoteShortRecord("PCBOARD.SYS", sys.size(), dropfiles::kPcboardSysLength, notes);
    dropfiles::ReadPcboardSys(sys, type, caller);
  });
  // No connect speed: PCBoard did not mean the door to run. End at once, writing nothing.
  if (caller.baudRate.empty()) {
    LogRefused(call, "refused drop file: PCBOARD.SYS " + DescribePath(call.machine, sysPath) +
                         " gives no connect speed, so PCBoard meant no door to run; "
                         "ended without a call");
    throw platform::ProgramExit{0};
  }
  AtLocation(location, [&] {
    ReadPcboardDat(call);
    const std::string record = ReadRecordAsFound(
        files, caller.usersFilePath, dropfiles::kUsersRecordLength, caller.recordNumber);
    NoteShortRecord("record " + std::to_string(caller.recordNumber) + " of the user file " +
                        DescribePath(call.machine, caller.usersFilePath),
                    record.size(), dropfiles::kUsersRecordLength, notes);
    dropfiles::ReadUsersRecord(record, type, caller);
    if (usersSys) {
      const std::string sys =
          ReadRecordAsFound(files, caller.dropFilePath, dropfiles::kUsersSysLength, 1);
      NoteShortRecord("USERS.SYS", sys.size(), dropfiles::kUsersSysLength, notes);
      dropfiles::ReadUsersSys(sys, caller);
    }
  });
  if (!notes.empty()) {
    LogDefectiveDropFile(call, usersSys ? "USERS.SYS" : "PCBOARD.SYS", caller.dropFilePath, notes);
  }
}

// Every record is built before any is written, so a value that does not fit its field stops
// the write-back with every file as it was.
void WritePcboardFamily(Call& call, const dropfiles::WriteBackValues& times) {
  const dropfiles::CallerRecord& caller = call.caller;
  platform::FileSystem& files = call.machine.files;
  const bool usersSys = caller.dropFileType == dropfiles::DropFileType::UsersSys;
  const std::string usersRecord = dropfiles::WriteUsersRecord(caller);
  const std::string pcboardSys = dropfiles::WritePcboardSys(caller, times);
  const std::string usersSysRecord =
      usersSys ? dropfiles::WriteUsersSys(caller, times, call.machine.clock.Now()) : "";
  WriteRecordBack(files, caller.usersFilePath, dropfiles::kUsersRecordLength, caller.recordNumber,
                  usersRecord);
  WriteRecordBack(files, PcboardSysPath(caller), dropfiles::kPcboardSysLength, 1, pcboardSys);
  if (usersSys) {
    WriteRecordBack(files, caller.dropFilePath, dropfiles::kUsersSysLength, 1, usersSysRecord);
  }
}

[[noreturn]] void ConfigurationError(Call& call) {
  LogRefused(call, "refused drop file " + DescribePath(call.machine, call.caller.dropFilePath) +
                       (call.dropFileOnCommandLine ? " (--drop-file on the command line)"
                                                   : " (line 1 of the node configuration file)") +
                       ": its name is none of USERS.SYS, "
                       "PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT, DORINFOx.DEF, "
                       "SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS");
  screen::BeepLocal(call.display);
  screen::ShowLocal(call.display, "", screen::kPlain.Line());
  screen::ShowLocal(call.display,
                    "Configuration error!  You must specify the path to one of the following:",
                    screen::kPlain.Line());
  screen::ShowLocal(call.display, "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,",
                    screen::kPlain.Line());
  screen::ShowLocal(call.display,
                    "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, or TRIBBS.SYS.",
                    screen::kPlain.Line());
  screen::ShowLocal(call.display, "or DOOR32.SYS.", screen::kPlain.Line());
  Pause(call, 3);
  throw platform::ProgramExit{0};
}

}  // namespace

DropFileTrial TryDropFile(const platform::Environment& env, const platform::FileSystem& files,
                          platform::Clock& clock, const std::string& path,
                          dropfiles::CallerRecord caller) {
  DropFileTrial trial;
  caller.dropFilePath = path;
  trial.type = dropfiles::RecogniseDropFile(path);
  caller.dropFileType = trial.type;
  const auto missing = [&](const std::string& file) {
    trial.problem = "drop file " + DescribePath(env, files, file) + " not found";
  };
  // A text format's file read into the record, its notes kept.
  const auto readText = [&](const std::string& file, dropfiles::DropFileType type) {
    const TextFormat& format = FormatOf(type);
    if (!files.Exists(file)) {
      missing(file);
      return false;
    }
    const std::vector<std::string> lines = platform::SplitTextLines(files.ReadAll(file));
    ReaderOf(format.type)(lines, clock.Now(), caller, &trial.notes);
    return true;
  };
  try {
    switch (trial.type) {
      case dropfiles::DropFileType::None:
        trial.problem =
            "its name is none of USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, "
            "USERINFO.DAT, DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, "
            "TRIBBS.SYS or DOOR32.SYS";
        break;
      case dropfiles::DropFileType::PcboardSys:
      case dropfiles::DropFileType::UsersSys: {
        const bool usersSys = trial.type == dropfiles::DropFileType::UsersSys;
        trial.format = usersSys ? "USERS.SYS" : "PCBOARD.SYS";
        const std::string sysPath = PcboardSysPath(caller);
        if (!files.Exists(sysPath)) {
          missing(sysPath);
          break;
        }
        // A USERS.SYS call needs PCBOARD.SYS whole; a PCBOARD.SYS call reads what there is.
        if (usersSys && files.Length(sysPath) < dropfiles::kPcboardSysLength) {
          trial.problem = "PCBOARD.SYS " + DescribePath(env, files, sysPath) +
                          " is shorter than its " + std::to_string(dropfiles::kPcboardSysLength) +
                          " bytes";
          break;
        }
        const std::string sys = ReadRecordAsFound(files, sysPath, dropfiles::kPcboardSysLength, 1);
        NoteShortRecord("PCBOARD.SYS", sys.size(), dropfiles::kPcboardSysLength, trial.notes);
        dropfiles::ReadPcboardSys(sys, trial.type, caller);
        if (caller.baudRate.empty()) {
          trial.problem = "PCBOARD.SYS gives no connect speed, so PCBoard meant no door to run";
          break;
        }
        const std::string datPath =
            dropfiles::PcboardDatPath(caller.dropFilePath, trial.type, env.GetOr("PCBDAT"));
        caller.usersFilePath =
            dropfiles::UsersFileOfPcboardDat(platform::SplitTextLines(files.ReadAll(datPath)));
        const std::string record = ReadRecordAsFound(
            files, caller.usersFilePath, dropfiles::kUsersRecordLength, caller.recordNumber);
        NoteShortRecord("record " + std::to_string(caller.recordNumber) + " of the user file " +
                            DescribePath(env, files, caller.usersFilePath),
                        record.size(), dropfiles::kUsersRecordLength, trial.notes);
        dropfiles::ReadUsersRecord(record, trial.type, caller);
        if (usersSys) {
          if (!files.Exists(path)) {
            missing(path);
            break;
          }
          const std::string users = ReadRecordAsFound(files, path, dropfiles::kUsersSysLength, 1);
          NoteShortRecord("USERS.SYS", users.size(), dropfiles::kUsersSysLength, trial.notes);
          dropfiles::ReadUsersSys(users, caller);
        }
        break;
      }
      case dropfiles::DropFileType::UserInfoDat:
        trial.format = "USERINFO.DAT";
        if (readText(dropfiles::UserInfoCompanionPath(path), dropfiles::DropFileType::DoorSys)) {
          readText(path, trial.type);
        }
        break;
      default:
        trial.format = FormatOf(trial.type).name;
        readText(path, trial.type);
        break;
    }
  } catch (const platform::DosError& error) {
    trial.problem = "error " + std::to_string(error.Number()) + " (" +
                    std::string(ErrorMessageText(error.Number())) + "): " + error.what();
  }
  trial.caller = std::move(caller);
  return trial;
}

void CheckDropFile(Call& call, const std::string& path, int location) {
  bool exists = false;
  try {
    exists = call.machine.files.Exists(path);
  } catch (const platform::DosError&) {
    exists = false;  // an unmapped drive or a missing directory: no such file either
  }
  if (exists) return;
  screen::ClearLocal(call.display);
  screen::BeepLocal(call.display);
  screen::ShowLocal(call.display, "Error reading System File!!", screen::kAlert.At(19, 20));
  WaitForLocalKey(call, 3);
  ReportError(call, platform::dos_error::kFileNotFound, location,
              "drop file " + DescribePath(call.machine, path) + " not found");
}

void LoadDropFile(Call& call) {
  dropfiles::CallerRecord& caller = call.caller;
  const dropfiles::DropFileType type = dropfiles::RecogniseDropFile(caller.dropFilePath);
  switch (type) {
    case dropfiles::DropFileType::None:
      ConfigurationError(call);
    case dropfiles::DropFileType::PcboardSys:
    case dropfiles::DropFileType::UsersSys:
      ReadPcboardFamily(call, type);
      return;
    case dropfiles::DropFileType::UserInfoDat:
      // The DOOR.SYS of the same directory first, then USERINFO.DAT over it.
      ReadTextFile(call, dropfiles::UserInfoCompanionPath(caller.dropFilePath),
                   dropfiles::DropFileType::DoorSys);
      ReadTextFile(call, caller.dropFilePath, type);
      return;
    case dropfiles::DropFileType::GtUserBbs:
      ReadGtUserFile(call);
      return;
    default:
      ReadTextFile(call, caller.dropFilePath, type);
      return;
  }
}

void SaveDropFile(Call& call) {
  const dropfiles::WriteBackValues times{call.door.minutesLeft, call.door.minutesOn,
                                         call.door.timeAdjust, call.door.localMode == 1};
  const dropfiles::CallerRecord& caller = call.caller;
  // The BBS reads the file as soon as the door ends: it gets the old file or the new one,
  // never an empty one. The new file's bytes are flushed before it is renamed into place, so
  // a crash of the system leaves one of the two whole; the directory is not flushed after the
  // rename. The new name is there for every reader the moment the rename returns, and the
  // flush would only keep it, rather than the old file, across a crash within the next few
  // seconds, when the BBS has read it already or is down with the door, and writes the drop
  // file anew for the next door it runs.
  const auto write = [&](std::string bytes) {
    call.machine.files.Replace(caller.dropFilePath, bytes, platform::DirectoryFlush::None);
  };
  switch (caller.dropFileType) {
    case dropfiles::DropFileType::PcboardSys:
    case dropfiles::DropFileType::UsersSys:
      WritePcboardFamily(call, times);
      return;
    case dropfiles::DropFileType::DoorSys:
      write(dropfiles::WriteDoorSys(caller, times));
      return;
    case dropfiles::DropFileType::CallInfoBbs:
      write(dropfiles::WriteCallInfo(caller, times));
      return;
    case dropfiles::DropFileType::DorInfoDef:
      write(dropfiles::WriteDorInfo(caller, times));
      return;
    case dropfiles::DropFileType::SfDoorsDat:
      write(dropfiles::WriteSfDoors(caller, times));
      return;
    case dropfiles::DropFileType::UserInfoDat:
      write(dropfiles::WriteUserInfo(caller, times));  // the DOOR.SYS read with it stays
      return;
    case dropfiles::DropFileType::TriBbsSys:
      write(dropfiles::WriteTriBbs(caller, times));
      return;
    case dropfiles::DropFileType::ChainTxt:
    case dropfiles::DropFileType::GtUserBbs:
    case dropfiles::DropFileType::Door32Sys:  // the BBS keeps its own user record
      return;                                 // never written back
    case dropfiles::DropFileType::None:
    default: {
      platform::TextScreen& local = call.machine.console.Screen();
      screen::BeepLocal(call.display);
      screen::ClearLocal(call.display);
      screen::BigText(local, "ERROR!",
                      {.fill = "#", .row = 8, .col = 20, .attr = screen::kErrorBanner});
      screen::ShowLocal(call.display, "Error writing System File!!", screen::kPlain.At(20, 20));
      Pause(call, 4);
      return;
    }
  }
}

}  // namespace doorkit
