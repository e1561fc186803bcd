// DOS file services on Linux. Paths may be written the DOS way (C:\BBS\DOOR.SYS, with the
// drive mapped by HANGDOOR_DRIVE_C) or the Unix way; every component is resolved
// case-insensitively (an exact match wins, else the first case-insensitive match in byte
// order), and a created file that matches no name keeps the spelling given. Files are opened
// without locks, as DOS shared opens; the door's own multi-node updates take an advisory
// lock. Every failure is a DosError with the run-time error number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/environment.h"

namespace platform {

// Splits text into lines: CR LF or LF ends a line (not kept), a Ctrl-Z (26) ends the text,
// and a last line without a line end still counts. A CR not followed by LF stays in the line.
// An empty text has no lines.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// A text file read line by line, as a DOS program reads a sequential file.
class TextReader {
 public:
  explicit TextReader(std::string bytes);
  bool AtEnd() const;
  // The next line; DosError 62 (input past end) when there is none.
  std::string ReadLine();

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// Fixed-length records by number (1-based), as DOS random-access files. A file that may not
// be written is opened for reading only, and a write to it is DosError 70.
class RecordFile {
 public:
  RecordFile(int fd, int recordLength, bool writable = true);
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  ~RecordFile();

  int RecordLength() const { return recordLength_; }
  std::int64_t Length() const;  // bytes
  // Record n; bytes past the end of the file read as NUL, as DOS gives them. DosError 63 for
  // a record number below 1.
  std::string Read(std::int64_t n) const;
  // Writes record n, padded with blanks or cut to the record length.
  void Write(std::int64_t n, std::string_view bytes);
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  int recordLength_ = 0;
  bool writable_ = true;
};

// An advisory fcntl write lock, held until destroyed. The lock belongs to its own descriptor,
// so opening and closing the same file elsewhere in the process does not drop it.
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {}
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock();

 private:
  int fd_ = -1;
};

class FileSystem {
 public:
  explicit FileSystem(const Environment& env);

  // The host path of a DOS or Unix path. "." and ".." are taken by name, and ".." stops at
  // the root of a drive. With forCreate the last component need not exist (its given
  // spelling is used); the directories must. DosError 76 for an unmapped drive or a missing
  // directory, 53 for a missing file, 64 for a name that cannot be a file (empty, NUL byte,
  // a component or a whole host path too long), 70 for a directory that may not be searched.
  std::string Resolve(std::string_view path, bool forCreate = false) const;

  bool Exists(std::string_view path) const;  // a file (not a directory) of that name exists
  void Delete(std::string_view path) const;
  std::int64_t Length(std::string_view path) const;

  std::string ReadAll(std::string_view path) const;
  TextReader OpenText(std::string_view path) const;
  // Creates or truncates, then writes.
  void WriteAll(std::string_view path, std::string_view bytes) const;
  // Writes the file anew without ever leaving it half written: the bytes go to a new file
  // beside it (same directory, so the same disk), which is then renamed over it, keeping the
  // old file's permissions. A file of that name that may not be written is DosError 70, as
  // opening it for writing would be; a failed write leaves the old file as it was and no new
  // file behind.
  void Replace(std::string_view path, std::string_view bytes) const;
  // Creates when missing, then appends in one write: one open, one append, one close, so
  // several nodes can share a log.
  void Append(std::string_view path, std::string_view bytes) const;
  // Lines written with CR LF after each.
  void WriteLines(std::string_view path, const std::vector<std::string>& lines) const;

  // Opens for reading and writing (reading only when the file may not be written). Without
  // create a missing file is DosError 53.
  RecordFile OpenRecords(std::string_view path, int recordLength, bool create) const;
  // Takes an exclusive advisory lock on `path` (created when missing), waiting for it.
  FileLock Lock(std::string_view path) const;

 private:
  const Environment& env_;
};

}  // namespace platform
