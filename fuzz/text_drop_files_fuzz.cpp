// The text drop files other than DOOR.SYS on arbitrary bytes: the first byte picks the format,
// the rest is the file. Reading never fails (GTUSER.BBS may refuse a line with too few fields,
// as the error trap's case); for the formats written back, writing what was read and reading it
// again gives the same record, but for what the format's write-back itself turns into another
// value, and a second round changes nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dropfiles/door_sys.h"
#include "dropfiles/text_drop_files.h"
#include "platform/files/file_system.h"
#include "platform/system/errors.h"

namespace {

using Reader = void (*)(const std::vector<std::string>&, const platform::LocalTime&,
                        dropfiles::CallerRecord&, dropfiles::ReadNotes*);
using Writer = std::string (*)(const dropfiles::CallerRecord&, const dropfiles::WriteBackValues&);

struct Format {
  Reader read;
  Writer write;  // null: never written back
  const char* path;
};

void ReadUserInfoAlone(const std::vector<std::string>& lines, const platform::LocalTime& now,
                       dropfiles::CallerRecord& record, dropfiles::ReadNotes* notes) {
  dropfiles::ReadDoorSys({}, now, record);
  dropfiles::ReadUserInfo(lines, now, record, notes);
}

// The record as its write-back carries it. TRIBBS.SYS writes a locked speed of LOCAL as 0,
// which its reader takes for the connect speed.
dropfiles::CallerRecord AsWrittenBack(dropfiles::CallerRecord record) {
  if (record.dropFileType == dropfiles::DropFileType::TriBbsSys && record.lockedRate == "LOCAL") {
    record.lockedRate = record.baudRate;
  }
  return record;
}

constexpr Format kFormats[] = {
    {dropfiles::ReadCallInfo, dropfiles::WriteCallInfo, "CALLINFO.BBS"},
    {dropfiles::ReadChainTxt, nullptr, "CHAIN.TXT"},
    {dropfiles::ReadDorInfo, dropfiles::WriteDorInfo, "DORINFO2.DEF"},
    {dropfiles::ReadSfDoors, dropfiles::WriteSfDoors, "SFDOORS.DAT"},
    {ReadUserInfoAlone, dropfiles::WriteUserInfo, "USERINFO.DAT"},
    {dropfiles::ReadGtUser, nullptr, "GTUSER.BBS"},
    {dropfiles::ReadTriBbs, dropfiles::WriteTriBbs, "TRIBBS.SYS"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Format& format = kFormats[data[0] % std::size(kFormats)];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const platform::LocalTime now{1993, 12, 21, 14, 30, 0};
  dropfiles::CallerRecord record;
  record.dropFilePath = format.path;
  try {
    // The notes of a defective file are only for the log: what is read does not depend on them.
    dropfiles::ReadNotes notes;
    format.read(platform::SplitTextLines(bytes), now, record, &notes);
    dropfiles::CallerRecord unnoted;
    unnoted.dropFilePath = format.path;
    format.read(platform::SplitTextLines(bytes), now, unnoted, nullptr);
    if (!(unnoted == record)) std::abort();
  } catch (const platform::DosError&) {
    if (format.read != dropfiles::ReadGtUser) std::abort();
    return 0;
  }
  if (!format.write) return 0;
  const dropfiles::WriteBackValues times{.minutesLeft = record.minutesAllowed};
  const std::string written = format.write(record, times);
  // A Ctrl-Z ends a text file wherever it stands, so a line holding one cannot come back.
  if (written.find('\x1A') != std::string::npos) return 0;
  const auto readBack = [&](const std::string& bytes) {
    dropfiles::CallerRecord again;
    again.dropFilePath = format.path;
    format.read(platform::SplitTextLines(bytes), now, again, nullptr);
    return again;
  };
  const dropfiles::CallerRecord expected = AsWrittenBack(record);
  const dropfiles::CallerRecord again = readBack(written);
  if (!(again == expected)) std::abort();
  const std::string rewritten = format.write(again, times);
  if (expected == record && rewritten != written) std::abort();
  if (!(readBack(rewritten) == again) || format.write(readBack(rewritten), times) != rewritten) {
    std::abort();
  }
  return 0;
}
