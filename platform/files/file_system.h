// DOS file services on Linux. Paths may be written the DOS way (C:\BBS\DOOR.SYS, with the
// drive mapped by HANGDOOR_DRIVE_C) or the Unix way; every component is resolved
// case-insensitively (an exact match wins, else the first case-insensitive match in byte
// order), and a created file that matches no name keeps the spelling given. Files are opened
// without locks, as DOS shared opens; the door's own multi-node updates take an advisory
// lock. Every failure is a DosError with the run-time error number.
//
// Only regular files are read: every open is non-blocking (a FIFO or a device must never hold
// the door in open()), and anything else (a FIFO, a device, a socket, a directory) is 75
// "Path/File access error". Every read is capped to what its format can hold; a file over its
// cap is 7 "Out of Memory", before a byte of it is taken in.
#pragma once

#include <sys/stat.h>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/environment.h"
#include "platform/system/unique_fd.h"

namespace platform {

// The cap of a text file read whole: drop files, the node configuration, the top-ten
// bulletins. A DOOR.SYS of 52 lines is about 1 kB.
inline constexpr std::int64_t kTextFileCap = 32 * 1024;

// Sleeps up to `ms` while another process holds a lock the door waits for. It may throw to
// give the wait up (the door ends the call on a hang-up from inside it).
using LockWait = std::function<void(int ms)>;
// How long a lock wait sleeps between two tries.
inline constexpr int kLockRetryMs = 100;

// The steps of a write at which the disk can fail: the bytes going out, handing a new file the
// old one's owner and group, renaming it into place, and flushing the directory it was
// renamed into (a directory that cannot be flushed still holds the new name, so a failed
// flush is passed over).
enum class FileStep { Write, Owner, Rename, FlushDirectory };
// Asked before each such step with the host path it works on: 0 lets the step run, an errno
// value makes it fail as the kernel would have. Programs leave it empty; tests fill the disk.
using FileFault = std::function<int(FileStep step, const std::string& hostPath)>;

// Whether a rewrite that renames a new file into place flushes the directory afterwards, so
// that the new name, and not only the new file's bytes, is kept across a crash of the system
// right after. The new file is flushed before the rename either way: a crash leaves the old
// file or the new one, each whole.
enum class DirectoryFlush { AfterRename, None };

// Splits text into lines: CR LF or LF ends a line (not kept), a Ctrl-Z (26) ends the text,
// and a last line without a line end still counts. A CR not followed by LF stays in the line,
// except a CR at the very end of the text, which ends the last line. An empty text has no
// lines.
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

  int RecordLength() const { return recordLength_; }
  std::int64_t Length() const;  // bytes
  // Up to `count` records from record `first` on, as one string; shorter at the end of the
  // file (nothing padded). DosError 63 for a record number below 1.
  std::string ReadRecords(std::int64_t first, std::int64_t count) const;
  // The same into `bytes`, whose room is kept for the next read.
  void ReadRecords(std::int64_t first, std::int64_t count, std::string& bytes) const;
  // Record n; bytes past the end of the file read as NUL, as DOS gives them. DosError 63 for
  // a record number below 1.
  std::string Read(std::int64_t n) const;
  // Writes record n, padded with blanks or cut to the record length.
  void Write(std::int64_t n, std::string_view bytes);
  int Fd() const { return fd_.Get(); }

 private:
  UniqueFd fd_;
  int recordLength_ = 0;
  bool writable_ = true;
};

// A lock file's descriptor kept open from one lock to the next, so that a later lock needs no
// open: with the file it was opened on, and how it is locked. Empty until a lock fills it.
class LockFileKept {
 public:
  bool Held() const { return fd_.Valid(); }

 private:
  friend class FileSystem;
  UniqueFd fd_;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  int command_ = 0;  // F_OFD_SETLK, or F_SETLK on a kernel without it
};

// An advisory fcntl write lock, held until destroyed. The lock belongs to its own descriptor,
// so opening and closing the same file elsewhere in the process does not drop it. A lock on
// a kept descriptor is given back and the descriptor stays open.
class FileLock {
 public:
  FileLock(FileLock&& other) noexcept
      : owned_(std::move(other.owned_)),
        fd_(std::exchange(other.fd_, -1)),
        command_(other.command_) {}
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock();

  // The mark at the start of the lock file (up to 32 bytes), and a new one put there: a
  // writer under the lock leaves a mark of its own (the process and the time to the
  // nanosecond), so a later holder that finds its own mark knows no such writer came in
  // between. DosError on a failed read or write.
  std::string Mark() const;
  std::string NewMark() const;

 private:
  friend class FileSystem;
  FileLock(UniqueFd owned, int borrowed, int command)
      : owned_(std::move(owned)),
        fd_(owned_.Valid() ? owned_.Get() : borrowed),
        command_(command) {}
  UniqueFd owned_;
  int fd_ = -1;
  int command_ = 0;
};

// One version of a file as its inode tells it: a rename over the name gives another inode,
// and a write into it moves its times (to the nanosecond where the file system keeps them).
struct FileVersion {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileVersion&) const = default;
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
  // What Length says when Exists says yes, else nothing: both from one look at the file.
  std::optional<std::int64_t> LengthIfExists(std::string_view path) const;
  // Whether this process could write the file, or create it when missing, without trying:
  // 0 when it could, else the DosError number a write would fail with (76 for a missing
  // directory or unmapped drive, 70 when the file or its directory may not be written, 75
  // when the name is a directory or a device rather than a file). Nothing is created.
  int WriteProblem(std::string_view path) const;
  void Delete(std::string_view path) const;
  std::int64_t Length(std::string_view path) const;

  // The whole file, refused (DosError 7) when longer than maxBytes.
  std::string ReadAll(std::string_view path, std::int64_t maxBytes = kTextFileCap) const;
  TextReader OpenText(std::string_view path, std::int64_t maxBytes = kTextFileCap) const;
  // What ReadAll gives when Exists says yes, else nothing, most often from one open: a file
  // there that is not a regular one (a FIFO, a device) gives no bytes, as its length says,
  // rather than DosError 75.
  std::optional<std::string> ReadAllIfExists(std::string_view path,
                                             std::int64_t maxBytes = kTextFileCap) const;
  // Creates or truncates, then writes.
  void WriteAll(std::string_view path, std::string_view bytes) const;
  // Writes the file anew without ever leaving it half written, for files a BBS or another
  // node reads: the bytes go to a new file beside it (same directory, so the same disk), are
  // flushed, and the new file is renamed over the old one with the old one's owner, group and
  // permissions. A symbolic link is written through: its target gets the bytes, the link
  // stays. Where a rename would change who the file belongs to (the owner cannot be handed
  // on, the directory takes no new file) or cut a hard link, the file is rewritten in place
  // instead, after the room for the bytes is claimed, so a full disk still leaves it as it
  // was. A file of that name that may not be written is DosError 70, as opening it for
  // writing would be; a failed write leaves the old file as it was and no new file behind.
  // A regular file that already holds exactly these bytes is left as it is (its inode and
  // times too): it is checked for writing all the same, and compared with one read.
  // DirectoryFlush::None is for a file handed to a program that reads it at once, where only
  // whether the old or the new version outlasts a crash is left open.
  void Replace(std::string_view path, std::string_view bytes,
               DirectoryFlush flush = DirectoryFlush::AfterRename) const;
  // Replace for each file in turn, in the order given, with each directory they are in
  // flushed once, after the last of them (also when a later one fails, for those renamed
  // before it): a crash leaves every file old or new, and each one whole.
  struct NewFile {
    std::string_view path;
    std::string_view bytes;
  };
  void ReplaceAll(std::initializer_list<NewFile> files) const;
  // Creates when missing, then appends in one write: one open, one append, one close, so
  // several nodes can share a log.
  void Append(std::string_view path, std::string_view bytes) const;
  // Lines written with CR LF after each.
  void WriteLines(std::string_view path, const std::vector<std::string>& lines) const;

  // Opens for reading and writing (reading only when the file may not be written). Without
  // create a missing file is DosError 53; a file longer than maxBytes (when not 0) is 7.
  RecordFile OpenRecords(std::string_view path, int recordLength, bool create,
                         std::int64_t maxBytes = 0) const;
  // Takes an exclusive advisory lock on `path` (created when missing). While another process
  // holds it, `wait` sleeps between tries (a plain sleep when empty), so whoever waits can
  // still act on a hang-up.
  FileLock Lock(std::string_view path, const LockWait& wait = {}) const;
  // Lock on the descriptor `kept` holds, once the name as spelled is seen, under the lock, to
  // still name the file it was opened on; else (the first time, or the sysop deleted or
  // replaced the file) on a new open of the name, which `kept` then holds.
  FileLock Lock(std::string_view path, const LockWait& wait, LockFileKept& kept) const;
  // The mark at the start of the lock file `kept` holds (as FileLock::Mark gives it), read
  // without taking the lock: nothing when nothing is kept or, looked at after the mark is
  // read, the name as spelled no longer names that file (the sysop deleted or replaced it, and
  // other writers mark another file). A writer marks the file before it changes anything, so
  // a mark of one's own seen here says no writer that marks this file had begun by then.
  std::optional<std::string> KeptMark(std::string_view path, const LockFileKept& kept) const;

  // The version of the regular file `path` names as spelled, from one stat: nothing when it is
  // not there as spelled, or is on a file system with no block device of its own (a network
  // or memory one), where a look at the name is not known to see every change another
  // machine made, nor a name used again at once.
  std::optional<FileVersion> SpelledVersion(std::string_view path) const;

  // Makes the steps of later writes fail as `fault` says (empty: never).
  void InjectFaults(FileFault fault) { fault_ = std::move(fault); }

 private:
  // The host path `path` names when every component is taken as spelled, for a first try
  // that neither lists a directory nor asks for the working directory: a relative path stays
  // relative, so the kernel starts it where Resolve's getcwd would. Empty where that try
  // could find something Resolve would not: a ".." (Resolve cuts it by name, the kernel
  // after following a link), a trailing separator, no name at all, an unmapped drive.
  std::string SpelledHost(std::string_view path) const;
  // A descriptor open for reading on the file Resolve(path) names.
  int OpenForReading(std::string_view path) const;
  // The status of what Resolve(path) names, tried as spelled first; Resolve's errors are
  // thrown. False, with errno set, when nothing is there.
  bool StatFound(std::string_view path, struct stat& st) const;
  // Whether the name as spelled names the file of `device` and `inode` (a kept lock file).
  bool SpelledNames(std::string_view path, std::uint64_t device, std::uint64_t inode) const;
  // The lock file `path` open for reading and writing (created when missing); `spelled` says
  // whether it was opened by the name as spelled.
  UniqueFd OpenLockFile(std::string_view path, bool& spelled) const;
  // Replace, with the directory to flush added to `directories` rather than flushed.
  void ReplaceFile(std::string_view path, std::string_view bytes,
                   std::vector<std::string>& directories) const;
  void RewriteInPlace(const std::string& host, std::string_view bytes, std::string_view path) const;
  // Flushes each directory, as the fault allows.
  void FlushDirectories(const std::vector<std::string>& directories) const;

  const Environment& env_;
  FileFault fault_;
};

}  // namespace platform
