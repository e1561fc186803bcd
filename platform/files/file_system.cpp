// DOS file services on Linux: path resolution (drive letters, backslashes, names matched
// without regard to case), whole-file and line reads and writes, fixed-length records,
// deletes, appends and the advisory lock for multi-node updates. Failures become the DOS
// run-time error numbers through DosErrorFromErrno, except where DOS itself decides
// differently (a missing directory is 76 even when the kernel says ENOENT). Every open is
// non-blocking, so a FIFO or a device named where a file belongs fails at once instead of
// holding the door.
#include "platform/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "platform/files/dos_path.h"
#include "platform/system/dos_text.h"
#include "platform/system/errors.h"

namespace platform {
namespace {

// BASIC's numbers for a bad argument to a file statement.
constexpr int kIllegalFunctionCall = 5;
constexpr int kBadRecordNumber = 63;

constexpr char kCtrlZ = '\x1A';

[[noreturn]] void Fail(int number, std::string_view what, std::string_view path) {
  std::string message(what);
  message += ": ";
  message += path;
  throw DosError(number, message);
}

[[noreturn]] void FailErrno(int err, std::string_view path) {
  Fail(DosErrorFromErrno(err), std::strerror(err), path);
}

// How a name stands in a directory: the spelling found on disk, if any.
struct Found {
  std::string name;
  bool present = false;
  bool directory = false;
};

bool IsDirectory(const std::string& full, const struct stat& linkStat) {
  if (!S_ISLNK(linkStat.st_mode)) return S_ISDIR(linkStat.st_mode);
  struct stat target;
  return ::stat(full.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

Found FindName(const std::string& dir, std::string_view name, std::string_view path) {
  std::string full = Join(dir, name);
  if (full.size() >= PATH_MAX) Fail(dos_error::kBadFileName, "path too long", path);
  struct stat st;
  if (::lstat(full.c_str(), &st) == 0) return {std::string(name), true, IsDirectory(full, st)};
  if (errno != ENOENT) FailErrno(errno, path);

  std::unique_ptr<DIR, DirCloser> listing(::opendir(dir.c_str()));
  if (!listing) FailErrno(errno, path);
  std::string best;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      if (errno != 0) FailErrno(errno, path);
      break;
    }
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    // std::string compares as unsigned bytes, which is the byte order wanted here.
    if (SameNameIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  if (best.empty()) return {std::string(name), false, false};
  full = Join(dir, best);
  if (::lstat(full.c_str(), &st) != 0) return {std::string(name), false, false};
  return {best, true, IsDirectory(full, st)};
}

// Closes now, so that a late write error (a full disk over NFS) is still reported.
void CloseReporting(UniqueFd& fd, std::string_view path) {
  if (::close(fd.Release()) != 0 && errno != EINTR) FailErrno(errno, path);
}

[[noreturn]] void FailNotRegular(std::string_view path) {
  Fail(dos_error::kPathFileAccess, "not a regular file", path);
}

// -1 with errno set when the open failed.
int TryOpenHost(const std::string& host, int flags) {
  for (;;) {
    int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int OpenHost(const std::string& host, int flags, std::string_view path) {
  int fd = TryOpenHost(host, flags);
  if (fd >= 0) return fd;
  // A FIFO without a reader, or a device with nothing behind it.
  if (errno == ENXIO) FailNotRegular(path);
  FailErrno(errno, path);
}

// A file the door reads must be a regular file: opening a directory for reading succeeds on
// Linux and DOS refuses it, and a FIFO, a socket or a device (/dev/zero) has no end and no
// size. Returns the file's length.
std::int64_t RegularFileLength(int fd, std::string_view path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) FailErrno(errno, path);
  if (S_ISDIR(st.st_mode)) Fail(dos_error::kPathFileAccess, "is a directory", path);
  if (!S_ISREG(st.st_mode)) FailNotRegular(path);
  return st.st_size;
}

void MakeBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// RegularFileLength for a descriptor that is kept: it goes back to blocking mode, which a
// regular file never needs on a local disk (a network or FUSE file system may still honour
// the flag).
std::int64_t RequireRegularFile(int fd, std::string_view path) {
  const std::int64_t length = RegularFileLength(fd, path);
  MakeBlocking(fd);
  return length;
}

[[noreturn]] void FailTooBig(std::string_view path) {
  Fail(dos_error::kOutOfMemory, "file too big", path);
}

// The whole of a file open for reading, refused (DosError 7) when longer than maxBytes.
// `length` is what the file's fstat said.
std::string ReadOpenFile(int fd, std::string_view path, std::int64_t maxBytes,
                         std::int64_t length) {
  if (length > maxBytes) FailTooBig(path);
  // Read straight into the text, no buffer on the stack: the first read asks for a byte more
  // than the length found (a page when there is none), so that a file another process is
  // still making longer shows up as longer.
  std::string bytes(length > 0 ? static_cast<std::size_t>(length) + 1 : 4096, '\0');
  std::size_t used = 0;
  bool blocking = false;
  for (;;) {
    if (used == bytes.size()) bytes.resize(used + std::max<std::size_t>(4096, used / 2 + 1));
    const std::size_t asked = bytes.size() - used;
    ssize_t n = ::read(fd, bytes.data() + used, asked);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The descriptor was opened without waiting; a file system that holds a read up for it
      // is waited for after all, as for any regular file.
      if (errno == EAGAIN && !blocking) {
        MakeBlocking(fd);
        blocking = true;
        continue;
      }
      FailErrno(errno, path);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
    // Another process may still be making it longer.
    if (static_cast<std::int64_t>(used) > maxBytes) FailTooBig(path);
    // A read that stops short once the length found is reached is at the end of the file.
    // Short of that length (the file was cut meanwhile, or a kernel file that gives its text
    // a page at a time and its length as 0) the reading goes on until a read finds nothing.
    if (static_cast<std::size_t>(n) < asked && length > 0 &&
        static_cast<std::int64_t>(used) >= length) {
      break;
    }
  }
  bytes.resize(used);
  return bytes;
}

// Whether the regular file open on `fd` holds exactly `bytes`: one read of a byte more than
// them. A read that fails answers no, and the file is written as it would have been.
bool HoldsExactly(int fd, std::string_view bytes) {
  std::string there(bytes.size() + 1, '\0');
  std::size_t got = 0;
  while (got < there.size()) {
    const std::size_t asked = there.size() - got;
    const ssize_t n = ::pread(fd, there.data() + got, asked, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    // Short, with the length the file had: its end, as ReadOpenFile takes it.
    if (static_cast<std::size_t>(n) < asked && got >= bytes.size()) break;
  }
  return got == bytes.size() && std::string_view(there).substr(0, got) == bytes;
}

// A write may go to a device (/dev/null, /dev/full) but never to a FIFO or a socket, whose
// reader decides how long a write takes.
void RefuseStreams(int fd, std::string_view path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) FailErrno(errno, path);
  if (S_ISDIR(st.st_mode)) Fail(dos_error::kPathFileAccess, "is a directory", path);
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) FailNotRegular(path);
}

void WriteFully(int fd, std::string_view bytes, std::string_view path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // A device that would make the write wait.
      if (errno == EAGAIN) Fail(dos_error::kDeviceIo, "device not ready", path);
      FailErrno(errno, path);
    }
    if (n == 0) Fail(dos_error::kDeviceIo, "write made no progress", path);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A step a test has made fail fails here as the kernel's own error would.
void Inject(const FileFault& fault, FileStep step, const std::string& host, std::string_view path) {
  if (!fault) return;
  if (const int err = fault(step, host); err != 0) FailErrno(err, path);
}

// The file a chain of symbolic links leads to (the path itself when it is none); a link whose
// target does not exist yet leads to the name the file will be created under. `file` gets
// what stat says of it, when it exists.
std::string FollowLinks(std::string host, std::string_view path, std::optional<struct stat>& file) {
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0) {
      file.reset();
      return host;
    }
    if (!S_ISLNK(st.st_mode)) {
      file = st;
      return host;
    }
    if (hops >= 40) FailErrno(ELOOP, path);
    // On the heap: a buffer of PATH_MAX in this frame would reach a page of stack that every
    // idle node then keeps.
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(host.c_str(), target.data(), target.size() - 1);
    if (n < 0) FailErrno(errno, path);
    if (n == 0) FailErrno(ENOENT, path);
    target.resize(static_cast<std::size_t>(n));
    host = target[0] == '/' ? target : host.substr(0, host.rfind('/') + 1) + target;
    if (host.size() >= PATH_MAX) Fail(dos_error::kBadFileName, "path too long", path);
  }
}

// The directory a host file is in.
std::string DirectoryOf(const std::string& host) {
  return host.substr(0, std::max<std::size_t>(host.rfind('/'), 1));
}

// Asks the disk to keep the names renamed into a directory across a crash; a directory that
// cannot be flushed (some network file systems) still holds the new names.
void SyncDirectory(const std::string& dir) {
  const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) (void)::fsync(fd.Get());
}

std::int64_t RecordOffset(std::int64_t n, int recordLength) {
  if (n < 1 || n > std::numeric_limits<off_t>::max() / recordLength) {
    throw DosError(kBadRecordNumber, "bad record number " + std::to_string(n));
  }
  return (n - 1) * recordLength;
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  std::size_t end = bytes.find(kCtrlZ);
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  while (!bytes.empty()) {
    std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (lf == std::string_view::npos) {
      bytes = {};
      // A CR as the very last byte ends the line too (a DOS editor that saved without the LF).
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    } else {
      bytes.remove_prefix(lf + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    lines.emplace_back(line);
  }
  return lines;
}

TextReader::TextReader(std::string bytes) : lines_(SplitTextLines(bytes)) {}

bool TextReader::AtEnd() const {
  return next_ >= lines_.size();
}

std::string TextReader::ReadLine() {
  if (AtEnd()) throw DosError(dos_error::kInputPastEnd, "input past end");
  return std::move(lines_[next_++]);
}

RecordFile::RecordFile(int fd, int recordLength, bool writable)
    : fd_(fd), recordLength_(recordLength), writable_(writable) {}

std::int64_t RecordFile::Length() const {
  struct stat st;
  if (::fstat(fd_.Get(), &st) != 0) FailErrno(errno, "record file");
  return st.st_size;
}

std::string RecordFile::ReadRecords(std::int64_t first, std::int64_t count) const {
  std::string bytes;
  ReadRecords(first, count, bytes);
  return bytes;
}

void RecordFile::ReadRecords(std::int64_t first, std::int64_t count, std::string& bytes) const {
  const std::int64_t offset = RecordOffset(first, recordLength_);
  if (count < 1) {
    bytes.clear();
    return;
  }
  const std::int64_t length =
      std::min(count, (std::numeric_limits<off_t>::max() - offset) / recordLength_) * recordLength_;
  const std::int64_t size = Length();
  // resize keeps the room the string has: a search reading run after run into one string
  // reuses its pages.
  bytes.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(size - offset, 0, length)));
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t r = ::pread(fd_.Get(), bytes.data() + got, bytes.size() - got,
                        static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (r < 0) {
      if (errno == EINTR) continue;
      FailErrno(errno, "record file");
    }
    if (r == 0) break;  // the file was cut meanwhile
    got += static_cast<std::size_t>(r);
  }
  bytes.resize(got);
}

std::string RecordFile::Read(std::int64_t n) const {
  std::int64_t offset = RecordOffset(n, recordLength_);
  std::string record(static_cast<std::size_t>(recordLength_), '\0');
  std::size_t got = 0;
  while (got < record.size()) {
    ssize_t r = ::pread(fd_.Get(), record.data() + got, record.size() - got,
                        static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (r < 0) {
      if (errno == EINTR) continue;
      FailErrno(errno, "record file");
    }
    if (r == 0) break;  // the rest stays NUL
    got += static_cast<std::size_t>(r);
  }
  return record;
}

void RecordFile::Write(std::int64_t n, std::string_view bytes) {
  std::int64_t offset = RecordOffset(n, recordLength_);
  if (!writable_) Fail(dos_error::kPermissionDenied, "file is read-only", "record file");
  std::string record(bytes.substr(0, static_cast<std::size_t>(recordLength_)));
  record.resize(static_cast<std::size_t>(recordLength_), ' ');
  std::size_t put = 0;
  while (put < record.size()) {
    ssize_t w = ::pwrite(fd_.Get(), record.data() + put, record.size() - put,
                         static_cast<off_t>(offset + static_cast<std::int64_t>(put)));
    if (w < 0) {
      if (errno == EINTR) continue;
      FailErrno(errno, "record file");
    }
    if (w == 0) Fail(dos_error::kDeviceIo, "write made no progress", "record file");
    put += static_cast<std::size_t>(w);
  }
}

FileSystem::FileSystem(const Environment& env) : env_(env) {}

std::string FileSystem::Resolve(std::string_view path, bool forCreate) const {
  DosPath parsed = ParseDosPath(path);

  // `host` grows one component at a time; `marks` remembers where each began, so ".."
  // cuts the last one off and never climbs above the drive root.
  std::string host;
  std::vector<std::size_t> marks;
  if (parsed.drive != 0) {
    std::string variable = "HANGDOOR_DRIVE_";
    variable += parsed.drive;
    std::optional<std::string> root = env_.Get(variable);
    if (!root || root->empty()) Fail(dos_error::kPathNotFound, "drive not mapped", path);
    host = *root;
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
      Fail(errno == EACCES ? dos_error::kPermissionDenied : dos_error::kPathNotFound,
           "drive root not usable", path);
    }
    if (!S_ISDIR(st.st_mode)) Fail(dos_error::kPathNotFound, "drive root not a directory", path);
  } else if (parsed.rooted) {
    host = "/";
  } else {
    host.assign(PATH_MAX, '\0');  // on the heap, as a link's target is
    if (::getcwd(host.data(), host.size()) == nullptr) {
      Fail(dos_error::kPathNotFound, "no current directory", path);
    }
    host.resize(std::strlen(host.c_str()));
    for (std::size_t i = 1; i < host.size(); ++i) {
      if (host[i] == '/') marks.push_back(i);
    }
    if (host.size() > 1) marks.insert(marks.begin(), 1);
  }

  // The path as spelled first: when it names what is there, every component matched
  // exactly, which is what the search below would find too, without listing a directory.
  {
    std::string direct = host;
    std::vector<std::size_t> directMarks = marks;
    for (std::string_view name : parsed.names) {
      if (name == ".") continue;
      if (name == "..") {
        if (!directMarks.empty()) {
          direct.resize(directMarks.back());
          directMarks.pop_back();
        }
        continue;
      }
      directMarks.push_back(direct.size());
      direct = Join(direct, name);
    }
    struct stat st;
    if (direct.size() < PATH_MAX && ::stat(direct.c_str(), &st) == 0 &&
        (!parsed.endsWithSeparator || S_ISDIR(st.st_mode))) {
      return direct;
    }
  }

  for (std::size_t i = 0; i < parsed.names.size(); ++i) {
    std::string_view name = parsed.names[i];
    if (name == ".") continue;
    if (name == "..") {
      if (!marks.empty()) {
        host.resize(marks.back());
        marks.pop_back();
      }
      continue;
    }
    bool last = i + 1 == parsed.names.size() && !parsed.endsWithSeparator;
    Found found = FindName(host, name, path);
    if (!last && !(found.present && found.directory)) {
      Fail(dos_error::kPathNotFound, "path not found", path);
    }
    if (last && !found.present && !forCreate) {
      Fail(dos_error::kFileNotFound, "file not found", path);
    }
    marks.push_back(host.size());
    host = Join(host, found.name);
  }
  return host;
}

std::string FileSystem::SpelledHost(std::string_view path) const {
  // A bare name (the door's own files in its directory) is its own host name.
  if (!path.empty() && path.size() <= NAME_MAX && !StartsWithDrive(path) && path != "." &&
      path != ".." && path.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos) {
    return std::string(path);
  }
  const DosPath parsed = ParseDosPath(path);
  if (parsed.endsWithSeparator) return {};
  std::string host;
  if (parsed.drive != 0) {
    std::string variable = "HANGDOOR_DRIVE_";
    variable += parsed.drive;
    std::optional<std::string> root = env_.Get(variable);
    if (!root || root->empty()) return {};
    host = std::move(*root);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
  } else if (parsed.rooted) {
    host = "/";
  }
  bool named = false;
  for (std::string_view name : parsed.names) {
    if (name == ".") continue;
    if (name == "..") return {};
    host = host.empty() ? std::string(name) : Join(host, name);
    named = true;
  }
  if (!named || host.size() >= PATH_MAX) return {};
  return host;
}

int FileSystem::OpenForReading(std::string_view path) const {
  // A name that opens as spelled is the file Resolve finds first; anything else (a name in
  // another case, a missing file, a refusal) goes the whole way, with its own errors.
  if (const std::string spelled = SpelledHost(path); !spelled.empty()) {
    const int fd = TryOpenHost(spelled, O_RDONLY);
    if (fd >= 0) return fd;
  }
  return OpenHost(Resolve(path), O_RDONLY, path);
}

bool FileSystem::StatFound(std::string_view path, struct stat& st) const {
  if (const std::string spelled = SpelledHost(path);
      !spelled.empty() && ::stat(spelled.c_str(), &st) == 0) {
    return true;
  }
  const std::string host = Resolve(path);
  return ::stat(host.c_str(), &st) == 0;
}

bool FileSystem::Exists(std::string_view path) const {
  try {
    struct stat st;
    return StatFound(path, st) && !S_ISDIR(st.st_mode);
  } catch (const DosError&) {
    return false;
  }
}

std::optional<std::int64_t> FileSystem::LengthIfExists(std::string_view path) const {
  try {
    struct stat st;
    if (!StatFound(path, st) || S_ISDIR(st.st_mode)) return std::nullopt;
    return st.st_size;
  } catch (const DosError&) {
    return std::nullopt;
  }
}

int FileSystem::WriteProblem(std::string_view path) const {
  std::string host;
  try {
    host = Resolve(path, /*forCreate=*/true);
  } catch (const DosError& error) {
    return error.Number();
  }
  struct stat st;
  if (::stat(host.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return dos_error::kPathFileAccess;
    return ::access(host.c_str(), W_OK) == 0 ? 0 : dos_error::kPermissionDenied;
  }
  const std::size_t slash = host.rfind('/');
  const std::string dir = slash == 0 ? "/" : host.substr(0, slash);
  return ::access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : dos_error::kPermissionDenied;
}

void FileSystem::Delete(std::string_view path) const {
  std::string host = Resolve(path);
  if (::unlink(host.c_str()) != 0) FailErrno(errno, path);
}

std::int64_t FileSystem::Length(std::string_view path) const {
  struct stat st;
  if (!StatFound(path, st)) FailErrno(errno, path);
  if (S_ISDIR(st.st_mode)) Fail(dos_error::kPathFileAccess, "is a directory", path);
  return st.st_size;
}

std::string FileSystem::ReadAll(std::string_view path, std::int64_t maxBytes) const {
  const UniqueFd fd(OpenForReading(path));
  return ReadOpenFile(fd.Get(), path, maxBytes, RegularFileLength(fd.Get(), path));
}

TextReader FileSystem::OpenText(std::string_view path, std::int64_t maxBytes) const {
  return TextReader(ReadAll(path, maxBytes));
}

void FileSystem::WriteAll(std::string_view path, std::string_view bytes) const {
  const std::string host = Resolve(path, true);
  UniqueFd fd(OpenHost(host, O_WRONLY | O_CREAT | O_TRUNC, path));
  RefuseStreams(fd.Get(), path);
  Inject(fault_, FileStep::Write, host, path);
  WriteFully(fd.Get(), bytes, path);
  CloseReporting(fd, path);
}

void FileSystem::FlushDirectories(const std::vector<std::string>& directories) const {
  for (const std::string& dir : directories) {
    if (!fault_ || fault_(FileStep::FlushDirectory, dir) == 0) SyncDirectory(dir);
  }
}

void FileSystem::Replace(std::string_view path, std::string_view bytes,
                         DirectoryFlush flush) const {
  std::vector<std::string> directories;
  ReplaceFile(path, bytes, directories);
  if (flush == DirectoryFlush::AfterRename) FlushDirectories(directories);
}

void FileSystem::ReplaceAll(std::initializer_list<NewFile> files) const {
  std::vector<std::string> directories;
  try {
    for (const NewFile& file : files) ReplaceFile(file.path, file.bytes, directories);
  } catch (...) {
    FlushDirectories(directories);
    throw;
  }
  FlushDirectories(directories);
}

void FileSystem::ReplaceFile(std::string_view path, std::string_view bytes,
                             std::vector<std::string>& directories) const {
  // Most often the name is there as spelled, a regular file of the bytes' length and no
  // link: the file Resolve and FollowLinks come to, looked at here without getcwd. Opened
  // for writing, it has passed the check a rewrite makes; holding the bytes, it is done.
  bool checked = false;
  if (const std::string spelled = SpelledHost(path); !spelled.empty()) {
    struct stat st;
    if (::lstat(spelled.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size == static_cast<off_t>(bytes.size())) {
      if (UniqueFd file(TryOpenHost(spelled, O_RDWR)); file.Valid()) {
        const bool same = HoldsExactly(file.Get(), bytes);
        CloseReporting(file, path);
        if (same) return;
        checked = true;
      }
    }
  }
  std::optional<struct stat> found;
  const std::string host = FollowLinks(Resolve(path, true), path, found);
  const bool existed = found.has_value();
  struct stat old {};
  if (existed) old = *found;
  if (existed) {
    if (S_ISDIR(old.st_mode)) Fail(dos_error::kPathFileAccess, "is a directory", path);
    // A rename asks only the directory; the file's own permission decides, as on DOS. Not
    // waiting keeps a FIFO of that name from holding the open up. A regular file of the
    // same length is opened for reading too, to see whether it already holds the bytes.
    if (!checked) {
      int opened = -1;
      if (S_ISREG(old.st_mode) && old.st_size == static_cast<off_t>(bytes.size())) {
        opened = TryOpenHost(host, O_RDWR);
      }
      UniqueFd check(opened >= 0 ? opened : OpenHost(host, O_WRONLY | O_NONBLOCK, path));
      const bool same = opened >= 0 && HoldsExactly(check.Get(), bytes);
      CloseReporting(check, path);
      if (same) return;
    }
    // A device stays the device, and a file with more than one name keeps them all.
    if (!S_ISREG(old.st_mode) || old.st_nlink > 1) return RewriteInPlace(host, bytes, path);
  }
  const std::string beside =
      host.substr(0, host.rfind('/') + 1) + ".new-" + std::to_string(::getpid()) + "-";
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = beside + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno == EEXIST || errno == EINTR) {
      if (fd < 0 && attempt >= 100) FailErrno(EEXIST, path);
      continue;
    }
    // A directory that takes no new file, where the file itself may still be written.
    if (existed && (errno == EACCES || errno == EPERM)) return RewriteInPlace(host, bytes, path);
    FailErrno(errno, path);
  }
  bool inPlace = false;
  try {
    UniqueFd file(fd);
    if (existed) {
      // The new file must belong to whoever the old one belonged to (the BBS's user when the
      // sysop works as root), with the same permissions; the owner goes first, since handing
      // a file on clears its set-id bits.
      struct stat made {};
      if (::fstat(fd, &made) != 0) FailErrno(errno, path);
      int err = 0;
      bool handedOn = false;
      if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        err = fault_ ? fault_(FileStep::Owner, host) : 0;
        if (err == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) err = errno;
        handedOn = true;
      }
      if (err == 0 && (handedOn || (made.st_mode & 07777) != (old.st_mode & 07777)) &&
          ::fchmod(fd, old.st_mode & 07777) != 0) {
        err = errno;
      }
      inPlace = err != 0;
    }
    if (!inPlace) {
      Inject(fault_, FileStep::Write, host, path);
      WriteFully(fd, bytes, path);
      if (::fsync(fd) != 0 && errno != EINVAL) FailErrno(errno, path);
      CloseReporting(file, path);
      Inject(fault_, FileStep::Rename, host, path);
      if (::rename(temp.c_str(), host.c_str()) != 0) FailErrno(errno, path);
    }
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  if (inPlace) {
    ::unlink(temp.c_str());
    return RewriteInPlace(host, bytes, path);
  }
  std::string dir = DirectoryOf(host);
  if (std::find(directories.begin(), directories.end(), dir) == directories.end()) {
    directories.push_back(std::move(dir));
  }
}

void FileSystem::RewriteInPlace(const std::string& host, std::string_view bytes,
                                std::string_view path) const {
  UniqueFd fd(OpenHost(host, O_WRONLY, path));
  RefuseStreams(fd.Get(), path);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) FailErrno(errno, path);
  const bool regular = S_ISREG(st.st_mode);
  if (regular && !bytes.empty()) {
    // The room first: a disk that is full, or a quota used up, is found before a byte of the
    // old file is touched. A file system that cannot reserve room says so and is written as
    // it is.
    const int err = ::posix_fallocate(fd.Get(), 0, static_cast<off_t>(bytes.size()));
    if (err != 0 && err != EOPNOTSUPP && err != EINVAL) FailErrno(err, path);
  }
  Inject(fault_, FileStep::Write, host, path);
  WriteFully(fd.Get(), bytes, path);
  if (regular) {
    if (::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0) FailErrno(errno, path);
    if (::fsync(fd.Get()) != 0 && errno != EINVAL) FailErrno(errno, path);
  }
  CloseReporting(fd, path);
}

void FileSystem::Append(std::string_view path, std::string_view bytes) const {
  const std::string host = Resolve(path, true);
  UniqueFd fd(OpenHost(host, O_WRONLY | O_CREAT | O_APPEND, path));
  RefuseStreams(fd.Get(), path);
  Inject(fault_, FileStep::Write, host, path);
  WriteFully(fd.Get(), bytes, path);
  CloseReporting(fd, path);
}

void FileSystem::WriteLines(std::string_view path, const std::vector<std::string>& lines) const {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  WriteAll(path, bytes);
}

RecordFile FileSystem::OpenRecords(std::string_view path, int recordLength, bool create,
                                   std::int64_t maxBytes) const {
  if (recordLength < 1) {
    throw DosError(kIllegalFunctionCall, "bad record length " + std::to_string(recordLength));
  }
  bool writable = true;
  // A file there as spelled that opens for writing is what the search would find; anything
  // else (another case, a file to create, one that may only be read) goes the whole way.
  int fd = -1;
  if (const std::string spelled = SpelledHost(path); !spelled.empty()) {
    fd = TryOpenHost(spelled, O_RDWR);
  }
  if (fd < 0) {
    const std::string host = Resolve(path, create);
    fd = TryOpenHost(host, O_RDWR | (create ? O_CREAT : 0));
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      // DOS opens a random file for reading alone when it may not be written.
      int err = errno;
      fd = TryOpenHost(host, O_RDONLY);
      if (fd < 0) errno = err;
      writable = false;
    }
    if (fd < 0 && errno == ENXIO) FailNotRegular(path);
    if (fd < 0) FailErrno(errno, path);
  }
  UniqueFd guard(fd);
  const std::int64_t length = RequireRegularFile(fd, path);
  if (maxBytes > 0 && length > maxBytes) FailTooBig(path);
  return RecordFile(guard.Release(), recordLength, writable);
}

namespace {

// Takes the whole-file write lock on `fd`, `wait` sleeping between tries while another holds
// it; returns the fcntl command that took it.
int LockDescriptor(int fd, std::string_view path, const LockWait& wait, int command) {
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  // An open-file-description lock: unlike a classic POSIX lock it is not dropped when the
  // process closes some other descriptor of the same file. Kernels before 3.15 lack it.
  // It is tried, never waited for in the kernel: a wait there could not see a caller who
  // hangs up, so the waiting is done by `wait`, between tries.
  while (::fcntl(fd, command, &whole) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL && command == F_OFD_SETLK) {
      command = F_SETLK;
      continue;
    }
    if (errno != EAGAIN && errno != EACCES) FailErrno(errno, path);
    if (wait) {
      wait(kLockRetryMs);
    } else {
      ::poll(nullptr, 0, kLockRetryMs);
    }
  }
  return command;
}

void Unlock(int fd, int command) {
  struct flock whole = {};
  whole.l_type = F_UNLCK;
  whole.l_whence = SEEK_SET;
  while (::fcntl(fd, command, &whole) != 0 && errno == EINTR) {
  }
}

constexpr std::size_t kMarkCap = 32;

std::string ReadMark(int fd) {
  std::string mark(kMarkCap, '\0');
  for (;;) {
    const ssize_t got = ::pread(fd, mark.data(), mark.size(), 0);
    if (got >= 0) {
      mark.resize(static_cast<std::size_t>(got));
      return mark;
    }
    if (errno != EINTR) FailErrno(errno, "lock file");
  }
}

}  // namespace

FileLock::~FileLock() {
  if (fd_ >= 0 && !owned_.Valid()) Unlock(fd_, command_);
}

std::string FileLock::Mark() const {
  return ReadMark(fd_);
}

std::string FileLock::NewMark() const {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Blank-padded to a fixed width, so that a shorter mark never leaves the end of a longer
  // one behind it.
  std::string mark = std::to_string(::getpid()) + " " + std::to_string(now.tv_sec) + "." +
                     std::to_string(now.tv_nsec);
  mark.resize(kMarkCap - 2, ' ');
  mark += "\r\n";
  const std::string_view put = mark;
  for (;;) {
    const ssize_t wrote = ::pwrite(fd_, put.data(), put.size(), 0);
    if (wrote == static_cast<ssize_t>(put.size())) return mark;
    if (wrote >= 0) Fail(dos_error::kDeviceIo, "short write", "lock file");
    if (errno != EINTR) FailErrno(errno, "lock file");
  }
}

UniqueFd FileSystem::OpenLockFile(std::string_view path, bool& spelled) const {
  // A lock file that is there as spelled is opened at once (without O_CREAT, so that a name
  // in another case is found rather than a second file made beside it); the lock descriptor
  // is only read and written at its start with nothing to wait for, so it may stay
  // non-blocking.
  int opened = -1;
  if (const std::string host = SpelledHost(path); !host.empty()) {
    opened = TryOpenHost(host, O_RDWR);
  }
  spelled = opened >= 0;
  UniqueFd fd(opened >= 0 ? opened : OpenHost(Resolve(path, true), O_RDWR | O_CREAT, path));
  return fd;
}

FileLock FileSystem::Lock(std::string_view path, const LockWait& wait) const {
  bool spelled = false;
  UniqueFd fd = OpenLockFile(path, spelled);
  RegularFileLength(fd.Get(), path);
  const int command = LockDescriptor(fd.Get(), path, wait, F_OFD_SETLK);
  return FileLock(std::move(fd), -1, command);
}

FileLock FileSystem::Lock(std::string_view path, const LockWait& wait, LockFileKept& kept) const {
  if (kept.fd_.Valid()) {
    kept.command_ = LockDescriptor(kept.fd_.Get(), path, wait, kept.command_);
    // Under the lock, the name must still be the file locked: a sysop who deleted it leaves
    // this descriptor on a file no other node can open, and a new one made by the name is
    // the one they lock.
    if (SpelledNames(path, kept.device_, kept.inode_)) {
      return FileLock(UniqueFd(), kept.fd_.Get(), kept.command_);
    }
    Unlock(kept.fd_.Get(), kept.command_);
    kept.fd_.Reset();
  }
  bool spelled = false;
  UniqueFd fd = OpenLockFile(path, spelled);
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) FailErrno(errno, path);
  if (!S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) Fail(dos_error::kPathFileAccess, "is a directory", path);
    FailNotRegular(path);
  }
  const int command = LockDescriptor(fd.Get(), path, wait, F_OFD_SETLK);
  // Only a file the name as spelled names is kept: the check above looks at that name. One
  // just made by that name (or found in another case) is looked at once more.
  const auto device = static_cast<std::uint64_t>(st.st_dev);
  const auto inode = static_cast<std::uint64_t>(st.st_ino);
  if (!spelled && !SpelledNames(path, device, inode)) return FileLock(std::move(fd), -1, command);
  kept.fd_ = std::move(fd);
  kept.device_ = device;
  kept.inode_ = inode;
  kept.command_ = command;
  return FileLock(UniqueFd(), kept.fd_.Get(), command);
}

std::optional<std::string> FileSystem::KeptMark(std::string_view path,
                                                const LockFileKept& kept) const {
  if (!kept.fd_.Valid()) return std::nullopt;
  // The mark first, the name after: a writer who found another file by that name could only
  // have marked that one, and this name names the kept file again only if someone put it back.
  std::string mark = ReadMark(kept.fd_.Get());
  if (!SpelledNames(path, kept.device_, kept.inode_)) return std::nullopt;
  return mark;
}

bool FileSystem::SpelledNames(std::string_view path, std::uint64_t device,
                              std::uint64_t inode) const {
  struct stat st;
  const std::string host = SpelledHost(path);
  return !host.empty() && ::stat(host.c_str(), &st) == 0 &&
         static_cast<std::uint64_t>(st.st_dev) == device &&
         static_cast<std::uint64_t>(st.st_ino) == inode;
}

namespace {

std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::optional<FileVersion> VersionFromStat(const struct stat& st) {
  if (!S_ISREG(st.st_mode) || major(st.st_dev) == 0) return std::nullopt;
  return FileVersion{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_size), Nanoseconds(st.st_mtim),
                     Nanoseconds(st.st_ctim)};
}

}  // namespace

std::optional<FileVersion> FileSystem::SpelledVersion(std::string_view path) const {
  const std::string host = SpelledHost(path);
  struct stat st;
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return std::nullopt;
  return VersionFromStat(st);
}

std::optional<std::string> FileSystem::ReadAllIfExists(std::string_view path,
                                                       std::int64_t maxBytes) const {
  int opened = -1;
  if (const std::string host = SpelledHost(path); !host.empty()) {
    opened = TryOpenHost(host, O_RDONLY);
  }
  if (opened < 0) {
    if (!Exists(path)) return std::nullopt;
    opened = OpenForReading(path);
  }
  const UniqueFd fd(opened);
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) FailErrno(errno, path);
  if (S_ISDIR(st.st_mode)) return std::nullopt;
  if (!S_ISREG(st.st_mode)) return std::string();
  return ReadOpenFile(fd.Get(), path, maxBytes, st.st_size);
}

}  // namespace platform
