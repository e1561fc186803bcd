// The PCBoard records on arbitrary bytes: the first byte picks a PCBOARD.SYS or a USERS.SYS
// call, the rest is cut into PCBOARD.SYS, the user record and USERS.SYS (each may be short).
// Reading never fails; what is written back is no longer than what was read, and reads back
// into the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dropfiles/pcboard.h"
#include "platform/system/dos_text.h"
#include "platform/system/errors.h"

namespace {

dropfiles::CallerRecord Read(dropfiles::DropFileType type, std::string_view sys,
                             std::string_view user, std::string_view users) {
  dropfiles::CallerRecord record;
  record.dropFileType = type;
  dropfiles::ReadPcboardSys(sys, type, record);
  dropfiles::ReadUsersRecord(user, type, record);
  if (type == dropfiles::DropFileType::UsersSys) dropfiles::ReadUsersSys(users, record);
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto type =
      data[0] % 2 ? dropfiles::DropFileType::UsersSys : dropfiles::DropFileType::PcboardSys;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto take = [&](std::size_t n) {
    const std::string_view part = bytes.substr(0, std::min(n, bytes.size()));
    bytes.remove_prefix(part.size());
    return part;
  };
  const std::string_view sys = take(128), user = take(400), users = take(258);
  const dropfiles::CallerRecord record = Read(type, sys, user, users);
  const dropfiles::WriteBackValues times{.minutesLeft = record.minutesAllowed};
  const platform::LocalTime now{1993, 12, 21, 14, 30, 0};

  std::string userOut;
  try {
    userOut = dropfiles::WriteUsersRecord(record);
  } catch (const platform::DosError&) {
    // A USERS.SYS level or page length outside one byte: the error trap's case.
    if (record.securityLevel >= 0 && record.securityLevel <= 255 && record.pageLength >= 0 &&
        record.pageLength <= 255) {
      std::abort();
    }
    return 0;
  }
  const std::string sysOut = dropfiles::WritePcboardSys(record, times);
  const std::string usersOut = type == dropfiles::DropFileType::UsersSys
                                   ? dropfiles::WriteUsersSys(record, times, now)
                                   : std::string(users);
  if (sysOut.size() != sys.size() || userOut.size() != user.size()) std::abort();
  if (type == dropfiles::DropFileType::UsersSys && usersOut.size() != users.size()) std::abort();

  dropfiles::CallerRecord again = Read(type, sysOut, userOut, usersOut);
  // The images differ where the write-back changed bytes; every value read is the same.
  again.pcboardSysImage = record.pcboardSysImage;
  again.usersRecordImage = record.usersRecordImage;
  again.usersSysImage = record.usersSysImage;
  // The language goes back without blanks at its ends, as PCBoard expects it.
  if (platform::TrimBlanks(again.languageExt) != platform::TrimBlanks(record.languageExt)) {
    std::abort();
  }
  again.languageExt = record.languageExt;
  if (!(again == record)) std::abort();
  return 0;
}
