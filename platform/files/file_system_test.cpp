// The DOS file services against a real temporary directory: path resolution with drives,
// backslashes and case, the error numbers, text lines, records, appends and the lock that
// makes another node wait.
#include "platform/files/file_system.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/system/errors.h"
#include "platform/testing/fakes.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The DOS error number `body` failed with, 0 when it did not fail.
int ErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const DosError& e) {
    return e.Number();
  }
  return 0;
}

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "noose-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    env_.Set("HANGDOOR_DRIVE_C", root_.string());
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    savedCwd_ = cwd;
  }

  void TearDown() override {
    ASSERT_EQ(::chdir(savedCwd_.c_str()), 0);
    // Give back the rights the permission tests took away, then clean up.
    for (auto it = fs::recursive_directory_iterator(root_); it != fs::end(it); ++it) {
      if (it->is_directory() && !it->is_symlink()) {
        fs::permissions(it->path(), fs::perms::owner_all);
      }
    }
    fs::remove_all(root_);
  }

  void Put(const std::string& relative, const std::string& bytes) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }

  std::string Host(const std::string& relative) const {
    return relative.empty() ? root_.string() : (root_ / relative).string();
  }

  std::set<std::string> Listing(const std::string& relative) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / relative)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path root_;
  std::string savedCwd_;
  platform::testing::MapEnvironment env_;
  FileSystem files_{env_};
};

TEST_F(FileSystemTest, ResolvesDosAndUnixPaths) {
  Put("bbs/node1/door.sys", "");
  Put("Mixed/DOOR.SYS", "");
  Put("Mixed/Door.Sys", "");
  Put("Mixed/door.sys", "");
  // Every case of "door": with sixteen names, directory order is unlikely to give the answer.
  for (int variant = 0; variant < 16; ++variant) {
    std::string name = "door.sys";
    for (int letter = 0; letter < 4; ++letter) {
      if (variant & (1 << letter)) name[letter] = static_cast<char>(name[letter] - 'a' + 'A');
    }
    Put("Many/" + name, "");
  }
  env_.Set("HANGDOOR_DRIVE_E", Host("gone"));
  ASSERT_EQ(::chdir(Host("bbs").c_str()), 0);

  struct Case {
    std::string name;
    std::string request;
    bool forCreate;
    std::string expected;  // relative to the drive root when no error
    int error;
  };
  const std::string longName(300, 'A');
  const Case cases[] = {
      {"drive, upper-case request", R"(C:\BBS\NODE1\DOOR.SYS)", false, "bbs/node1/door.sys", 0},
      {"small drive letter, slashes", "c:/bbs/Node1/Door.Sys", false, "bbs/node1/door.sys", 0},
      {"drive without root", R"(C:BBS\NODE1\DOOR.SYS)", false, "bbs/node1/door.sys", 0},
      {"doubled and mixed separators", R"(C:\\BBS//NODE1\/DOOR.SYS)", false, "bbs/node1/door.sys",
       0},
      {"unix path", Host("") + "/BBS/node1/DOOR.SYS", false, "bbs/node1/door.sys", 0},
      {"relative to current directory", R"(NODE1\DOOR.SYS)", false, "bbs/node1/door.sys", 0},
      {"relative, dot-dot", R"(..\MIXED\door.sys)", false, "Mixed/door.sys", 0},
      {"dot and dot-dot", R"(C:\BBS\.\NODE1\..\NODE1\DOOR.SYS)", false, "bbs/node1/door.sys", 0},
      {"dot-dot stops at drive root", R"(C:\..\..\BBS\NODE1\DOOR.SYS)", false, "bbs/node1/door.sys",
       0},
      {"drive root", R"(C:\)", false, "", 0},
      {"exact spelling wins", R"(C:\MIXED\Door.Sys)", false, "Mixed/Door.Sys", 0},
      {"first in byte order", R"(C:\MIXED\dOOR.sYS)", false, "Mixed/DOOR.SYS", 0},
      {"first in byte order of many", R"(C:\MANY\DOOR.SYS)", false, "Many/DOOR.sys", 0},
      {"create keeps spelling", R"(C:\BBS\NODE1\NewFile.Txt)", true, "bbs/node1/NewFile.Txt", 0},
      {"create finds existing", R"(C:\BBS\NODE1\DOOR.SYS)", true, "bbs/node1/door.sys", 0},
      {"unmapped drive", R"(D:\DOOR.SYS)", false, "", 76},
      {"unmapped drive, create", R"(D:\NEW.TXT)", true, "", 76},
      {"drive mapped to nothing", R"(E:\DOOR.SYS)", false, "", 76},
      {"missing file", R"(C:\BBS\NODE1\NOPE.SYS)", false, "", 53},
      {"missing directory", R"(C:\BBS\NODE9\DOOR.SYS)", false, "", 76},
      {"missing directory, create", R"(C:\BBS\NODE9\NEW.TXT)", true, "", 76},
      {"file used as directory", R"(C:\BBS\NODE1\DOOR.SYS\X)", false, "", 76},
      {"empty name", "", false, "", 64},
      {"NUL byte", "C:\\BBS\\DO\0R.SYS"s, true, "", 64},
      {"name too long", "C:\\" + longName, true, "", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string got;
    EXPECT_EQ(ErrorOf([&] { got = files_.Resolve(c.request, c.forCreate); }), c.error);
    if (c.error == 0) {
      EXPECT_EQ(got, Host(c.expected));
    }
  }
}

// Reads, lengths, records and locks open a name as spelled before they search: whatever they
// open is what Resolve finds, also where the spelling is not there, a drive is mapped, the
// path is relative, or a ".." follows a link (taken by name, it climbs back out of the link;
// the kernel would climb out of the link's target).
TEST_F(FileSystemTest, EveryOperationOpensWhatResolveFinds) {
  Put("bbs/node1/door.sys", "node1");
  Put("bbs/DOOR.SYS", "bbs");
  Put("DOOR.SYS", "root");
  Put("Mixed/DOOR.SYS", "upper");
  Put("Mixed/Door.Sys", "capitals");
  Put("Mixed/door.sys", "lower");
  fs::create_symlink(root_ / "bbs/node1", root_ / "link");
  fs::create_symlink("Mixed/door.sys", root_ / "ALIAS.SYS");
  ASSERT_EQ(::chdir(Host("bbs").c_str()), 0);
  const std::set<std::string> before = Listing("Mixed");

  struct Case {
    const char* request;
    const char* bytes;
  };
  const Case cases[] = {
      {R"(C:\BBS\NODE1\DOOR.SYS)", "node1"}, {R"(c:/bbs/node1/door.sys)", "node1"},
      {R"(C:BBS\NODE1\DOOR.SYS)", "node1"},  {R"(NODE1\DOOR.SYS)", "node1"},
      {R"(.\node1\.\door.sys)", "node1"},    {R"(..\MIXED\door.sys)", "lower"},
      {R"(C:\MIXED\Door.Sys)", "capitals"},  {R"(C:\MIXED\dOOR.sYS)", "upper"},
      {R"(C:\LINK\DOOR.SYS)", "node1"},      {R"(C:\link\..\DOOR.SYS)", "root"},
      {R"(C:\..\DOOR.SYS)", "root"},         {R"(C:\alias.sys)", "lower"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const std::int64_t length = static_cast<std::int64_t>(std::strlen(c.bytes));
    EXPECT_EQ(files_.ReadAll(c.request), c.bytes);
    EXPECT_TRUE(files_.Exists(c.request));
    EXPECT_EQ(files_.Length(c.request), length);
    EXPECT_EQ(files_.LengthIfExists(c.request), length);
    EXPECT_EQ(files_.OpenRecords(c.request, 64, /*create=*/false).ReadRecords(1, 1), c.bytes);
    EXPECT_EQ(files_.OpenRecords(c.request, 64, /*create=*/true).ReadRecords(1, 1), c.bytes);
    const FileLock lock = files_.Lock(c.request);
  }
  EXPECT_EQ(Listing("Mixed"), before) << "no name made in another case";
  EXPECT_EQ(Listing("bbs"), (std::set<std::string>{"DOOR.SYS", "node1"}));
  EXPECT_EQ(Listing("bbs/node1"), std::set<std::string>{"door.sys"});
}

TEST_F(FileSystemTest, WritesKeepSpellingOrReuseName) {
  Put("bbs/node1/door.sys", "old");
  files_.WriteAll(R"(C:\BBS\NODE1\NewFile.Txt)", "new file");
  files_.WriteAll(R"(C:\BBS\NODE1\DOOR.SYS)", "rewritten");
  files_.Append(R"(C:\BBS\NODE1\Door.Sys)", "+");
  EXPECT_EQ(Listing("bbs/node1"), (std::set<std::string>{"NewFile.Txt", "door.sys"}));
  EXPECT_EQ(files_.ReadAll(Host("bbs/node1/door.sys")), "rewritten+");
  EXPECT_EQ(files_.ReadAll(R"(c:\bbs\node1\newfile.txt)"), "new file");
}

TEST_F(FileSystemTest, FileOperationErrors) {
  Put("bbs/door.sys", "x");
  struct Case {
    const char* name;
    std::function<void()> body;
    int error;
  };
  const Case cases[] = {
      {"read missing file", [&] { files_.ReadAll(R"(C:\BBS\NONE.SYS)"); }, 53},
      {"read in missing directory", [&] { files_.ReadAll(R"(C:\NONE\DOOR.SYS)"); }, 76},
      {"read a directory", [&] { files_.ReadAll(R"(C:\BBS)"); }, 75},
      {"write over a directory", [&] { files_.WriteAll(R"(C:\BBS)", "x"); }, 75},
      {"records on a directory", [&] { files_.OpenRecords(R"(C:\BBS)", 4, true); }, 75},
      {"length of a directory", [&] { files_.Length(R"(C:\BBS\)"); }, 75},
      {"length of missing file", [&] { files_.Length(R"(C:\BBS\NONE.SYS)"); }, 53},
      {"delete a directory", [&] { files_.Delete(R"(C:\BBS)"); }, 75},
      {"delete missing file", [&] { files_.Delete(R"(C:\BBS\NONE.SYS)"); }, 53},
      {"records, no create", [&] { files_.OpenRecords(R"(C:\BBS\HANG.USR)", 4, false); }, 53},
      {"record length 0", [&] { files_.OpenRecords(R"(C:\BBS\DOOR.SYS)", 0, false); }, 5},
      {"record number 0", [&] { files_.OpenRecords(R"(C:\BBS\DOOR.SYS)", 4, false).Read(0); }, 63},
      {"disk full", [&] { files_.WriteAll("/dev/full", "x"); }, 61},
      {"disk full on append", [&] { files_.Append("/dev/full", "x"); }, 61},
      {"read error", [&] { files_.ReadAll("/proc/self/mem"); }, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.body), c.error);
  }
}

// Runs `body` in a child process that has given up root's right to ignore permission bits,
// and returns the DOS error number it failed with (0 for none, 254 when rights could not be
// given up).
int ErrorAsUnprivileged(const std::function<void()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(254);
    }
    int number = 255;
    try {
      body();
      number = 0;
    } catch (const DosError& e) {
      number = e.Number();
    } catch (...) {
    }
    ::_exit(number);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Why a process without rights cannot get into `dir` at all, or empty when it can: the
// temporary directory the tests work in may be closed to other users.
std::string WhyClosedToOthers(const fs::path& dir) {
  const int error = ErrorAsUnprivileged([&] {
    if (::access(dir.c_str(), X_OK) != 0) throw DosError(dos_error::kPermissionDenied, "closed");
  });
  if (error == 254) return "cannot drop root rights here";
  if (error != 0) return "a user without rights cannot enter " + dir.string();
  return {};
}

TEST_F(FileSystemTest, ReadOnlyFilesAndDirectoriesArePermissionDenied) {
  Put("ro.txt", "read me");
  Put("rodir/inner.txt", "x");
  fs::create_directory(root_ / "shut");
  fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(root_ / "ro.txt", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(root_ / "rodir", fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(root_ / "shut", fs::perms::none);
  if (const std::string why = WhyClosedToOthers(root_); !why.empty()) GTEST_SKIP() << why;

  struct Case {
    const char* name;
    std::function<void()> body;
    int error;
  };
  const Case cases[] = {
      {"read a read-only file", [&] { files_.ReadAll(R"(C:\RO.TXT)"); }, 0},
      {"records read from a read-only file",
       [&] { files_.OpenRecords(R"(C:\RO.TXT)", 4, false).Read(1); }, 0},
      {"write a read-only file", [&] { files_.WriteAll(R"(C:\RO.TXT)", "x"); }, 70},
      {"append to a read-only file", [&] { files_.Append(R"(C:\RO.TXT)", "x"); }, 70},
      {"record write to a read-only file",
       [&] { files_.OpenRecords(R"(C:\RO.TXT)", 4, false).Write(1, "x"); }, 70},
      {"lock a read-only file", [&] { files_.Lock(R"(C:\RO.TXT)"); }, 70},
      {"create in a read-only directory", [&] { files_.WriteAll(R"(C:\RODIR\NEW.TXT)", "x"); }, 70},
      {"delete in a read-only directory", [&] { files_.Delete(R"(C:\RODIR\INNER.TXT)"); }, 70},
      {"directory that may not be searched", [&] { files_.ReadAll(R"(C:\SHUT\X.TXT)"); }, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int error = ErrorAsUnprivileged(c.body);
    if (error == 254) GTEST_SKIP() << "cannot drop root rights here";
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(FileSystemTest, ReplaceRenamesANewFileOverTheOld) {
  Put("nosc1.cfg", "old");
  fs::permissions(root_ / "nosc1.cfg",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  files_.Replace(R"(C:\NOSC1.CFG)", "new\r\nlines");
  files_.Replace(R"(C:\NOSC2.CFG)", "two");
  EXPECT_EQ(Listing(""), (std::set<std::string>{"nosc1.cfg", "NOSC2.CFG"}));
  EXPECT_EQ(files_.ReadAll(R"(C:\nosc1.cfg)"), "new\r\nlines");
  EXPECT_EQ(files_.ReadAll(R"(C:\nosc2.cfg)"), "two");
  EXPECT_EQ(fs::status(root_ / "nosc1.cfg").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(ErrorOf([&] { files_.Replace(R"(C:\NONE\NOSC1.CFG)", "x"); }), 76);
  fs::create_directory(root_ / "nosc3.cfg");
  EXPECT_EQ(ErrorOf([&] { files_.Replace(R"(C:\NOSC3.CFG)", "x"); }), 75);
}

TEST_F(FileSystemTest, ReplaceLeavesTheOldFileWhenItCannotWrite) {
  Put("nosc1.cfg", "old");
  fs::permissions(root_, fs::perms::all);  // the directory would allow the rename
  fs::permissions(root_ / "nosc1.cfg", fs::perms::owner_read | fs::perms::others_read);
  const int readOnly = ErrorAsUnprivileged([&] { files_.Replace(R"(C:\NOSC1.CFG)", "new"); });
  if (readOnly == 254) GTEST_SKIP() << "cannot drop root rights here";
  EXPECT_EQ(readOnly, 70) << "a read-only file stays";
  fs::permissions(root_ / "nosc1.cfg", fs::perms::owner_read | fs::perms::owner_write);

  // A disk that fills up part way: the file size limit makes the write fail as ENOSPC would.
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit small{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &small);
    ::_exit(ErrorOf([&] { files_.Replace(R"(C:\NOSC1.CFG)", std::string(100, 'x')); }));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 61);
  EXPECT_EQ(files_.ReadAll(R"(C:\NOSC1.CFG)"), "old");
  EXPECT_EQ(Listing(""), (std::set<std::string>{"nosc1.cfg"})) << "nothing left beside it";
}

// A disk that fails at each step of a rewrite: the file keeps its old bytes, the error
// number is the kernel's error as DOS names it, and nothing is left beside the file.
TEST_F(FileSystemTest, ReplaceKeepsTheOldFileWhateverStepFails) {
  struct Case {
    FileStep step;
    int err;
    int number;
  };
  const Case cases[] = {
      {FileStep::Write, ENOSPC, 61},  {FileStep::Write, EIO, 57},     {FileStep::Write, EROFS, 70},
      {FileStep::Rename, EACCES, 70}, {FileStep::Rename, EDQUOT, 61}, {FileStep::Rename, EIO, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.step)) + " " + std::strerror(c.err));
    Put("NOSC.BUL", "old list");
    files_.InjectFaults(
        [&](FileStep step, const std::string&) { return step == c.step ? c.err : 0; });
    EXPECT_EQ(ErrorOf([&] { files_.Replace("C:\\NOSC.BUL", "new list"); }), c.number);
    files_.InjectFaults({});
    EXPECT_EQ(files_.ReadAll("C:\\NOSC.BUL"), "old list");
    EXPECT_EQ(Listing(""), (std::set<std::string>{"NOSC.BUL"}));
  }
}

// A rewrite keeps what the file is: who owns it, its mode, its other names and the symbolic
// link it is reached by. Where only an in-place rewrite keeps that, the file is written in
// place.
// A file that already holds the bytes is not written at all: same inode, same times, no step
// of a write taken (so none can fail). Other bytes, also of the same length, are written.
TEST_F(FileSystemTest, ReplaceLeavesAFileThatHoldsTheBytesAsItIs) {
  const std::string bytes = "COM1:\r\n60\r\n";
  Put("DOOR.SYS", bytes);
  const timespec longAgo[2] = {{1'000'000, 0}, {1'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Host("DOOR.SYS").c_str(), longAgo, 0), 0);
  struct stat before {};
  struct stat after {};
  ASSERT_EQ(::stat(Host("DOOR.SYS").c_str(), &before), 0);
  for (const char* name : {R"(C:\DOOR.SYS)", R"(C:\door.sys)", "DOOR.SYS"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(::chdir(root_.c_str()), 0);
    files_.InjectFaults([](FileStep, const std::string&) { return EIO; });
    EXPECT_EQ(ErrorOf([&] { files_.Replace(name, bytes); }), 0);
    files_.InjectFaults({});
    ASSERT_EQ(::stat(Host("DOOR.SYS").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, 1'000'000);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
  }

  int turn = 0;
  for (const std::string& other :
       {"COM1:\r\n59\r\n"s, "COM1:\r\n58\r\n"s, bytes + "\x1A", bytes.substr(1), ""s}) {
    SCOPED_TRACE(other);
    before = after;
    files_.Replace(++turn % 2 == 0 ? R"(C:\DOOR.SYS)" : R"(C:\Door.Sys)", other);
    ASSERT_EQ(::stat(Host("DOOR.SYS").c_str(), &after), 0);
    EXPECT_EQ(files_.ReadAll(R"(C:\DOOR.SYS)"), other);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old";
  }
  EXPECT_EQ(Listing(""), std::set<std::string>{"DOOR.SYS"});

  // A file that may not be written is refused even when it holds the bytes, as it was.
  Put("ro.sys", "same");
  fs::permissions(root_, fs::perms::all);
  fs::permissions(root_ / "ro.sys", fs::perms::owner_read | fs::perms::others_read);
  for (const char* name : {R"(C:\RO.SYS)", R"(C:\ro.sys)"}) {
    const int readOnly = ErrorAsUnprivileged([&] { files_.Replace(name, "same"); });
    if (readOnly == 254) GTEST_SKIP() << "cannot drop root rights here";
    EXPECT_EQ(readOnly, 70) << name;
  }
}

// Several files in turn: each is replaced whole in the order given, and a failure stops the
// run with the files before it new and the rest as they were.
TEST_F(FileSystemTest, ReplaceAllReplacesInTurnAndStopsAtAFailure) {
  Put("NOSC.BLT", "old plain");
  Put("nosc.bul", "old data");
  Put("ansi/NOSCG.BLT", "old ansi");
  files_.ReplaceAll({{R"(C:\NOSC.BLT)", "plain 1"},
                     {R"(C:\NOSC.BUL)", "data 1"},
                     {R"(C:\ANSI\NOSCG.BLT)", "ansi 1"}});
  EXPECT_EQ(files_.ReadAll(R"(C:\NOSC.BLT)"), "plain 1");
  EXPECT_EQ(files_.ReadAll(R"(C:\NOSC.BUL)"), "data 1");
  EXPECT_EQ(files_.ReadAll(R"(C:\ANSI\NOSCG.BLT)"), "ansi 1");

  files_.InjectFaults([](FileStep step, const std::string& host) {
    return step == FileStep::Rename && host.ends_with("/nosc.bul") ? EIO : 0;
  });
  EXPECT_EQ(ErrorOf([&] {
              files_.ReplaceAll({{R"(C:\NOSC.BLT)", "plain 2"},
                                 {R"(C:\NOSC.BUL)", "data 2"},
                                 {R"(C:\ANSI\NOSCG.BLT)", "ansi 2"}});
            }),
            57);
  files_.InjectFaults({});
  EXPECT_EQ(files_.ReadAll(R"(C:\NOSC.BLT)"), "plain 2");
  EXPECT_EQ(files_.ReadAll(R"(C:\NOSC.BUL)"), "data 1");
  EXPECT_EQ(files_.ReadAll(R"(C:\ANSI\NOSCG.BLT)"), "ansi 1");
  EXPECT_EQ(Listing(""), (std::set<std::string>{"NOSC.BLT", "ansi", "nosc.bul"}));
  EXPECT_EQ(Listing("ansi"), std::set<std::string>{"NOSCG.BLT"});
}

// The directory a new file is renamed into is flushed once, after the last rename, unless the
// rewrite asks for none; the file's own bytes go out and are renamed into place either way.
TEST_F(FileSystemTest, RewritesFlushEachDirectoryOnceAfterTheLastRename) {
  Put("NOSC.BLT", "old plain");
  Put("NOSC.BUL", "old data");
  Put("ansi/NOSCG.BLT", "old ansi");
  Put("DOOR.SYS", "old door");
  std::vector<std::string> steps;
  files_.InjectFaults([&](FileStep step, const std::string& host) {
    const char* names[] = {"write ", "owner ", "rename ", "flush "};
    steps.push_back(names[static_cast<int>(step)] + host.substr(host.rfind('/') + 1));
    return 0;
  });
  struct Case {
    const char* label;
    std::function<void()> write;
    std::vector<std::string> steps;
  };
  const std::string root = root_.filename().string();
  const Case cases[] = {
      {"Replace",
       [&] { files_.Replace(R"(C:\DOOR.SYS)", "new door"); },
       {"write DOOR.SYS", "rename DOOR.SYS", "flush " + root}},
      {"Replace without the directory's flush",
       [&] { files_.Replace(R"(C:\DOOR.SYS)", "door again", DirectoryFlush::None); },
       {"write DOOR.SYS", "rename DOOR.SYS"}},
      {"ReplaceAll",
       [&] {
         files_.ReplaceAll({{R"(C:\NOSC.BLT)", "plain 1"},
                            {R"(C:\NOSC.BUL)", "data 1"},
                            {R"(C:\ANSI\NOSCG.BLT)", "ansi 1"}});
       },
       {"write NOSC.BLT", "rename NOSC.BLT", "write NOSC.BUL", "rename NOSC.BUL", "write NOSCG.BLT",
        "rename NOSCG.BLT", "flush " + root, "flush ansi"}},
  };
  for (const Case& c : cases) {
    steps.clear();
    c.write();
    EXPECT_EQ(steps, c.steps) << c.label;
  }
  files_.InjectFaults({});
  EXPECT_EQ(files_.ReadAll(R"(C:\DOOR.SYS)"), "door again");
  EXPECT_EQ(files_.ReadAll(R"(C:\ANSI\NOSCG.BLT)"), "ansi 1");
}

TEST_F(FileSystemTest, ReplaceKeepsOwnerModeLinksAndHardLinks) {
  struct stat before {};
  struct stat after {};
  // Through a symbolic link, relative and absolute, also a dangling one: the link stays.
  Put("cfg/real1.cfg", "old");
  fs::create_symlink("cfg/real1.cfg", root_ / "nosc1.cfg");
  fs::create_symlink(root_ / "cfg/real2.cfg", root_ / "nosc2.cfg");
  files_.Replace("C:\\NOSC1.CFG", "one");
  files_.Replace("C:\\NOSC2.CFG", "two");
  EXPECT_TRUE(fs::is_symlink(root_ / "nosc1.cfg"));
  EXPECT_TRUE(fs::is_symlink(root_ / "nosc2.cfg"));
  EXPECT_EQ(files_.ReadAll("C:\\CFG\\REAL1.CFG"), "one");
  EXPECT_EQ(files_.ReadAll("C:\\CFG\\REAL2.CFG"), "two");
  EXPECT_EQ(Listing("cfg"), (std::set<std::string>{"real1.cfg", "real2.cfg"}));

  // A file with a second name: both names see the new bytes.
  Put("DOOR.SYS", "old door");
  fs::create_hard_link(root_ / "DOOR.SYS", root_ / "copy.sys");
  files_.Replace("C:\\DOOR.SYS", "new");
  EXPECT_EQ(files_.ReadAll("C:\\COPY.SYS"), "new");

  // An owner that cannot be handed on: the same file, rewritten in place, mode kept.
  Put("node.cfg", "a much longer old text");
  fs::permissions(root_ / "node.cfg", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read | fs::perms::group_write);
  ASSERT_EQ(::stat(Host("node.cfg").c_str(), &before), 0);
  files_.InjectFaults(
      [](FileStep step, const std::string&) { return step == FileStep::Owner ? EPERM : 0; });
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(Host("node.cfg").c_str(), 65534, 65534), 0);
  }
  files_.Replace("C:\\NODE.CFG", "short");
  files_.InjectFaults({});
  ASSERT_EQ(::stat(Host("node.cfg").c_str(), &after), 0);
  EXPECT_EQ(files_.ReadAll("C:\\NODE.CFG"), "short");
  if (::geteuid() == 0) {
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(after.st_uid, 65534u);
  }
  EXPECT_EQ(after.st_mode & 07777, 0660u);

  if (::geteuid() != 0) GTEST_SKIP() << "handing a file to another owner needs root";
  // The sysop as root rewrites a file of the BBS's user: it stays the user's.
  Put("nosc3.cfg", "old");
  ASSERT_EQ(::chown(Host("nosc3.cfg").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(Host("nosc3.cfg").c_str(), 0640), 0);
  files_.Replace("C:\\NOSC3.CFG", "new");
  ASSERT_EQ(::stat(Host("nosc3.cfg").c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_gid, 65534u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(files_.ReadAll("C:\\NOSC3.CFG"), "new");

  // The BBS's user in a directory it may not create in, on a file it may write.
  Put("DORINFO1.DEF", "old");
  ASSERT_EQ(::chown(Host("DORINFO1.DEF").c_str(), 65534, 65534), 0);
  fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(ErrorAsUnprivileged([&] { files_.Replace("C:\\DORINFO1.DEF", "new"); }), 0);
  EXPECT_EQ(files_.ReadAll("C:\\DORINFO1.DEF"), "new");
}

TEST_F(FileSystemTest, ExistsLengthAppendDelete) {
  Put("bbs/node1/door.sys", "12345");
  EXPECT_TRUE(files_.Exists(R"(C:\BBS\NODE1\DOOR.SYS)"));
  EXPECT_FALSE(files_.Exists(R"(C:\BBS\NODE1)"));
  EXPECT_FALSE(files_.Exists(R"(C:\BBS\NODE1\NONE.SYS)"));
  EXPECT_FALSE(files_.Exists(R"(C:\NONE\DOOR.SYS)"));
  EXPECT_FALSE(files_.Exists(R"(D:\DOOR.SYS)"));
  EXPECT_EQ(files_.Length(R"(C:\BBS\NODE1\DOOR.SYS)"), 5);
  EXPECT_EQ(files_.LengthIfExists(R"(C:\BBS\NODE1\DOOR.SYS)"), 5);
  EXPECT_EQ(files_.LengthIfExists(R"(C:\BBS\NODE1)"), std::nullopt);
  EXPECT_EQ(files_.LengthIfExists(R"(C:\BBS\NODE1\NONE.SYS)"), std::nullopt);
  EXPECT_EQ(files_.LengthIfExists(R"(C:\NONE\DOOR.SYS)"), std::nullopt);
  EXPECT_EQ(files_.LengthIfExists(R"(D:\DOOR.SYS)"), std::nullopt);
  EXPECT_EQ(files_.LengthIfExists(""), std::nullopt);

  const std::string first = "Portix: ERROR #  53  in Line 0  ON 01-02-1993 AT 14:05:09\r\n";
  const std::string second = "Portix: ERROR #  62  in Line 30  ON 01-02-1993 AT 14:05:10\r\n";
  files_.Append(R"(C:\PORTIX.ERR)", first);
  files_.Append(R"(C:\portix.err)", second);
  EXPECT_EQ(Listing(""), (std::set<std::string>{"PORTIX.ERR", "bbs"}));
  EXPECT_EQ(files_.ReadAll(R"(C:\PORTIX.ERR)"), first + second);
  EXPECT_EQ(files_.Length(R"(C:\PORTIX.ERR)"),
            static_cast<std::int64_t>(first.size() + second.size()));

  files_.Delete(R"(C:\Portix.Err)");
  EXPECT_FALSE(files_.Exists(R"(C:\PORTIX.ERR)"));
}

TEST(SplitTextLines, LineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"empty text", "", {}},
      {"CR LF", "GUEST\r\nCOM1:\r\n", {"GUEST", "COM1:"}},
      {"LF alone", "GUEST\nCOM1:\n", {"GUEST", "COM1:"}},
      {"no final line end", "GUEST\r\nCOM1:", {"GUEST", "COM1:"}},
      {"empty lines", "\r\n\n\r\nx", {"", "", "", "x"}},
      {"lone CR is data", "a\rb\r\n", {"a\rb"}},
      {"Ctrl-Z ends the text",
       "a\r\n\x1A"
       "b\r\n",
       {"a"}},
      {"Ctrl-Z inside a line",
       "ab\x1A"
       "cd",
       {"ab"}},
      {"Ctrl-Z alone", "\x1A", {}},
      {"CP437 and NUL pass through", "\xB0\xDB\xC9\0\xFF\r\n"s, {"\xB0\xDB\xC9\0\xFF"s}},
      {"CR as the last byte ends the line", "GUEST\r\nGR\r", {"GUEST", "GR"}},
      {"CR before Ctrl-Z ends the line",
       "GR\r\x1A"
       "x",
       {"GR"}},
      {"CR alone", "\r", {""}},
      {"lone CRs before the end stay", "a\r\rb\r\r", {"a\r\rb\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitTextLines(c.bytes), c.lines);
  }
}

TEST_F(FileSystemTest, TextFilesWriteCrLfAndReadBack) {
  const std::vector<std::string> lines = {"NOSC", "\xC9\xCD\xBB", ""};
  files_.WriteLines(R"(C:\NOSC.BUL)", lines);
  EXPECT_EQ(files_.ReadAll(R"(C:\NOSC.BUL)"), "NOSC\r\n\xC9\xCD\xBB\r\n\r\n");

  TextReader reader = files_.OpenText(R"(C:\nosc.bul)");
  for (const std::string& line : lines) EXPECT_EQ(reader.ReadLine(), line);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(ErrorOf([&] { reader.ReadLine(); }), 62);

  files_.WriteLines(R"(C:\EMPTY.TXT)", {});
  EXPECT_EQ(files_.Length(R"(C:\EMPTY.TXT)"), 0);
  EXPECT_TRUE(files_.OpenText(R"(C:\EMPTY.TXT)").AtEnd());
}

TEST_F(FileSystemTest, RecordsByNumber) {
  {
    RecordFile records = files_.OpenRecords(R"(C:\HANG.USR)", 8, true);
    records.Write(2, "abc");
    records.Write(3, "0123456789");
    EXPECT_EQ(records.Length(), 24);
    EXPECT_EQ(records.Read(1), std::string(8, '\0'));
    EXPECT_EQ(records.Read(2), "abc     ");
    EXPECT_EQ(records.Read(3), "01234567");
    EXPECT_EQ(records.Read(4), std::string(8, '\0'));
  }
  EXPECT_EQ(Listing(""), std::set<std::string>{"HANG.USR"});

  // Opening again keeps the records; a short last record reads with NUL for the rest.
  files_.Append(R"(C:\HANG.USR)", "xyz");
  RecordFile again = files_.OpenRecords(R"(C:\hang.usr)", 8, false);
  EXPECT_EQ(again.Read(2), "abc     ");
  EXPECT_EQ(again.Read(4), "xyz\0\0\0\0\0"s);
  RecordFile moved = std::move(again);
  moved.Write(1, "first");
  EXPECT_EQ(files_.ReadAll(R"(C:\HANG.USR)").substr(0, 8), "first   ");
}

TEST_F(FileSystemTest, LockMakesAnotherProcessWait) {
  std::optional<FileLock> held;
  held.emplace(files_.Lock(R"(C:\NOSC.LCK)"));
  // Reading the locked file opens and closes a second descriptor; the lock must survive it.
  files_.ReadAll(R"(C:\NOSC.LCK)");

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    held.reset();  // the parent's descriptor still holds the lock
    int code = 1;
    try {
      char go = 'g';
      if (::write(ready[1], &go, 1) == 1) {
        FileLock lock = files_.Lock(R"(C:\nosc.lck)");
        files_.Append(R"(C:\ORDER.TXT)", "child\r\n");
        code = 0;
      }
    } catch (...) {
    }
    ::_exit(code);
  }
  ::close(ready[1]);
  char go = 0;
  ASSERT_EQ(::read(ready[0], &go, 1), 1);
  // The child is at its lock now; if the lock failed to hold it, it would finish and close
  // its end of the pipe. A working lock keeps it waiting however long this takes.
  pollfd finished = {ready[0], POLLIN, 0};
  EXPECT_EQ(::poll(&finished, 1, 200), 0) << "the child took a lock that was held";
  files_.Append(R"(C:\ORDER.TXT)", "parent\r\n");
  held.reset();

  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(ready[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(files_.ReadAll(R"(C:\ORDER.TXT)"), "parent\r\nchild\r\n");
}

// Whether a descriptor of its own could take the lock on `host` now (an open-file-description
// lock is refused to another description, also within this process).
bool LockFree(const std::string& host) {
  const int fd = ::open(host.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  const bool free = ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
  ::close(fd);
  return free;
}

// The descriptors this process holds open on `host`.
int OpenCount(const std::string& host) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error).string() == host) ++count;
  }
  return count;
}

// A lock file kept open for the next lock is used again only while its name still names it:
// a lock file the sysop deleted or replaced is opened anew, so that this node and one that
// opens the name lock the same file. Between locks the descriptor stays open, unlocked.
TEST_F(FileSystemTest, AKeptLockFileIsLockedAgainOnlyWhileItsNameNamesIt) {
  const std::string host = Host("NOSC.LCK");
  struct Case {
    const char* label;
    std::function<void()> between;
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"deleted", [&] { fs::remove(host); }},
      {"replaced",
       [&] {
         Put("other.lck", "");
         fs::rename(Host("other.lck"), host);
       }},
  };
  for (const Case& c : cases) {
    fs::remove(host);
    LockFileKept kept;
    { const FileLock first = files_.Lock(R"(C:\NOSC.LCK)", {}, kept); }
    EXPECT_TRUE(kept.Held()) << c.label << ": a lock file made by its name is kept";
    EXPECT_EQ(OpenCount(host), 1) << c.label;
    EXPECT_TRUE(LockFree(host)) << c.label << ": given back when done";
    c.between();
    {
      const FileLock again = files_.Lock(R"(C:\NOSC.LCK)", {}, kept);
      EXPECT_TRUE(fs::exists(host)) << c.label;
      EXPECT_FALSE(LockFree(host)) << c.label << ": the file the name names is the one locked";
      EXPECT_EQ(OpenCount(host), 1) << c.label << ": one descriptor, the kept one";
    }
    EXPECT_TRUE(LockFree(host)) << c.label;
  }

  // A name found in another case is locked all the same, and not kept.
  fs::remove(host);
  Put("nosc.lck", "");
  LockFileKept kept;
  {
    const FileLock lock = files_.Lock(R"(C:\NOSC.LCK)", {}, kept);
    EXPECT_FALSE(LockFree(Host("nosc.lck")));
  }
  EXPECT_FALSE(kept.Held());
  EXPECT_TRUE(LockFree(Host("nosc.lck")));
  EXPECT_FALSE(fs::exists(host));
}

// The kept lock file's mark, read without the lock (also while someone else holds it): the
// last writer's, and nothing once the name names another file, even one holding that mark.
TEST_F(FileSystemTest, AKeptMarkIsReadWithoutTheLockWhileTheNameNamesTheKeptFile) {
  const std::string host = Host("NOSC.LCK");
  LockFileKept kept;
  EXPECT_EQ(files_.KeptMark(R"(C:\NOSC.LCK)", kept), std::nullopt) << "nothing kept";
  std::string mine;
  {
    const FileLock lock = files_.Lock(R"(C:\NOSC.LCK)", {}, kept);
    mine = lock.NewMark();
  }
  EXPECT_EQ(files_.KeptMark(R"(C:\NOSC.LCK)", kept), mine);
  {
    const FileLock other = files_.Lock(R"(C:\NOSC.LCK)");
    EXPECT_EQ(files_.KeptMark(R"(C:\NOSC.LCK)", kept), mine) << "read while another holds it";
    const std::string theirs = other.NewMark();
    EXPECT_EQ(files_.KeptMark(R"(C:\NOSC.LCK)", kept), theirs);
  }
  struct Case {
    const char* label;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"deleted", [&] { fs::remove(host); }},
      {"replaced by a copy",
       [&] {
         fs::copy_file(host, Host("copy.lck"));
         fs::rename(Host("copy.lck"), host);
       }},
  };
  for (const Case& c : cases) {
    fs::remove(host);
    LockFileKept again;
    {
      const FileLock lock = files_.Lock(R"(C:\NOSC.LCK)", {}, again);
      mine = lock.NewMark();
    }
    c.change();
    EXPECT_EQ(files_.KeptMark(R"(C:\NOSC.LCK)", again), std::nullopt) << c.label;
  }
}

// The mark a writer leaves at the start of the lock file: its own each time, read back whole.
TEST_F(FileSystemTest, LockMarks) {
  const FileLock lock = files_.Lock(R"(C:\NOSC.LCK)");
  EXPECT_EQ(lock.Mark(), "");
  const std::string first = lock.NewMark();
  EXPECT_EQ(lock.Mark(), first);
  EXPECT_EQ(files_.ReadAll(R"(C:\NOSC.LCK)"), first);
  const std::string second = lock.NewMark();
  EXPECT_NE(second, first);
  EXPECT_EQ(lock.Mark(), second);
}

TEST_F(FileSystemTest, ReadAllIfExistsAndSpelledVersion) {
  Put("bbs/nosc.bul", "12345");
  Put("bbs/NOSC.BLT", "bulletin");
  ASSERT_EQ(::mkfifo(Host("FIFO.SYS").c_str(), 0600), 0);
  EXPECT_EQ(files_.ReadAllIfExists(R"(C:\BBS\NOSC.BUL)"), "12345") << "found in another case";
  EXPECT_EQ(files_.ReadAllIfExists(R"(C:\bbs\NOSC.BLT)"), "bulletin");
  EXPECT_EQ(files_.ReadAllIfExists(R"(C:\BBS\NONE.SYS)"), std::nullopt);
  EXPECT_EQ(files_.ReadAllIfExists(R"(C:\NONE\NOSC.BUL)"), std::nullopt);
  EXPECT_EQ(files_.ReadAllIfExists(R"(C:\BBS)"), std::nullopt);
  EXPECT_EQ(files_.ReadAllIfExists(R"(D:\NOSC.BUL)"), std::nullopt);
  EXPECT_EQ(files_.ReadAllIfExists(R"(C:\FIFO.SYS)"), "") << "as its length says";
  EXPECT_EQ(ErrorOf([&] { files_.ReadAllIfExists(R"(C:\bbs\NOSC.BLT)", 7); }), 7);

  // A version only for a regular file there as spelled.
  EXPECT_EQ(files_.SpelledVersion(R"(C:\BBS\NOSC.BUL)"), std::nullopt);
  EXPECT_EQ(files_.SpelledVersion(R"(C:\bbs)"), std::nullopt);
  EXPECT_EQ(files_.SpelledVersion(R"(C:\BBS\NOSC.BLT)"), std::nullopt) << "not as spelled";
  EXPECT_EQ(files_.SpelledVersion(R"(C:\FIFO.SYS)"), std::nullopt);
  const std::optional<FileVersion> first = files_.SpelledVersion(R"(C:\bbs\NOSC.BLT)");
  if (!first) GTEST_SKIP() << "the scratch directory has no block device of its own";
  EXPECT_EQ(first->size, 8);
  EXPECT_EQ(files_.SpelledVersion(R"(C:\bbs\NOSC.BLT)"), first);
  // Renamed over with a file of the same length: another inode.
  Put("bbs/new", "BULLETIN");
  fs::rename(Host("bbs/new"), Host("bbs/NOSC.BLT"));
  const std::optional<FileVersion> renamed = files_.SpelledVersion(R"(C:\bbs\NOSC.BLT)");
  ASSERT_TRUE(renamed);
  EXPECT_NE(renamed->inode, first->inode);
  EXPECT_EQ(renamed->size, 8);

  // A bare name is the file of that spelling in the current directory.
  Put("bbs/C:NOSC.BLT", "a Unix name");
  ASSERT_EQ(::chdir(Host("bbs").c_str()), 0);
  EXPECT_EQ(files_.SpelledVersion("NOSC.BLT"), renamed);
  EXPECT_EQ(files_.SpelledVersion("NOSC.BUL"), std::nullopt) << "not as spelled";
  EXPECT_EQ(files_.SpelledVersion("C:NOSC.BLT"), std::nullopt) << "a drive, not a name";
  EXPECT_EQ(files_.SpelledVersion(".."), std::nullopt);
  EXPECT_EQ(ErrorOf([&] { files_.SpelledVersion(std::string(NAME_MAX + 1, 'x')); }),
            dos_error::kBadFileName);
  EXPECT_EQ(ErrorOf([&] { files_.SpelledVersion(std::string("NOSC.BLT\0", 9)); }),
            dos_error::kBadFileName);
}

// Whatever is named where a file belongs, the door gets an answer at once: a FIFO would hold
// a blocking open until a writer came, /dev/zero would be read for ever.
TEST_F(FileSystemTest, OnlyRegularFilesWithinTheirCapAreRead) {
  ASSERT_EQ(::mkfifo(Host("fifo.sys").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", root_ / "zero.sys");
  fs::create_directory(root_ / "dir.sys");
  Put("big.sys", std::string(kTextFileCap + 1, 'x'));
  Put("full.sys", std::string(kTextFileCap, 'x'));
  Put("hang.usr", std::string(29 * 3, 'x'));
  struct Case {
    const char* name;
    std::function<void()> body;
    int error;
  };
  const Case cases[] = {
      {"read a FIFO", [&] { files_.ReadAll(R"(C:\FIFO.SYS)"); }, 75},
      {"read /dev/zero", [&] { files_.ReadAll(R"(C:\ZERO.SYS)"); }, 75},
      {"read a directory", [&] { files_.ReadAll(R"(C:\DIR.SYS)"); }, 75},
      {"text from a FIFO", [&] { files_.OpenText(R"(C:\FIFO.SYS)"); }, 75},
      {"read over the cap", [&] { files_.ReadAll(R"(C:\BIG.SYS)"); }, 7},
      {"read at the cap", [&] { files_.ReadAll(R"(C:\FULL.SYS)"); }, 0},
      {"a cap of its own", [&] { files_.ReadAll(R"(C:\BIG.SYS)", kTextFileCap + 1); }, 0},
      {"records of a FIFO", [&] { files_.OpenRecords(R"(C:\FIFO.SYS)", 29, true); }, 75},
      {"records of /dev/zero", [&] { files_.OpenRecords(R"(C:\ZERO.SYS)", 29, false); }, 75},
      {"records over the cap", [&] { files_.OpenRecords(R"(C:\HANG.USR)", 29, false, 86); }, 7},
      {"records at the cap", [&] { files_.OpenRecords(R"(C:\HANG.USR)", 29, false, 87); }, 0},
      {"lock a FIFO", [&] { files_.Lock(R"(C:\FIFO.SYS)"); }, 75},
      {"lock /dev/zero", [&] { files_.Lock(R"(C:\ZERO.SYS)"); }, 75},
      {"write a FIFO nobody reads", [&] { files_.WriteAll(R"(C:\FIFO.SYS)", "x"); }, 75},
      {"append to a FIFO nobody reads", [&] { files_.Append(R"(C:\FIFO.SYS)", "x"); }, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.body), c.error);
  }
  // With a reader at the other end the open would succeed; the write is refused all the same.
  const int reader = ::open(Host("fifo.sys").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(ErrorOf([&] { files_.WriteAll(R"(C:\FIFO.SYS)", "x"); }), 75);
  char byte = 0;
  EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing reached the FIFO";
  ::close(reader);
}

// A kernel file gives its length as 0 and its text a page at a time, in reads that stop
// short: it is read until a read finds nothing, not taken to end at the first short one.
TEST_F(FileSystemTest, FilesWithoutALengthAreReadToTheirEnd) {
  std::ifstream in("/proc/cpuinfo", std::ios::binary);
  const std::string whole{std::istreambuf_iterator<char>(in), {}};
  if (whole.size() <= 4096) GTEST_SKIP() << "/proc/cpuinfo fits in one page here";
  const auto processors = [](const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = text.find("processor\t"); at != std::string::npos;
         at = text.find("processor\t", at + 1)) {
      ++count;
    }
    return count;
  };
  const std::string read = files_.ReadAll("/proc/cpuinfo", 1 << 20);
  EXPECT_GT(read.size(), 4096u);
  EXPECT_EQ(processors(read), processors(whole));
}

TEST_F(FileSystemTest, RecordRunsStopAtTheEnd) {
  Put("hang.usr", "aaaabbbbccccdd");
  RecordFile records = files_.OpenRecords(R"(C:\HANG.USR)", 4, false);
  EXPECT_EQ(records.ReadRecords(1, 2), "aaaabbbb");
  EXPECT_EQ(records.ReadRecords(3, 10), "ccccdd");
  EXPECT_EQ(records.ReadRecords(5, 1), "");
  EXPECT_EQ(records.ReadRecords(2, 0), "");
  EXPECT_EQ(ErrorOf([&] { records.ReadRecords(0, 1); }), 63);
}

// Another node holds the lock: the waiting one sleeps in `wait` between tries, gets the lock
// as soon as it is given back, and can give the wait up (the door does on a hang-up).
TEST_F(FileSystemTest, LockWaitSleepsBetweenTriesAndCanGiveUp) {
  struct GaveUp {};
  std::optional<FileLock> held;
  held.emplace(files_.Lock(R"(C:\HANG.USR)"));
  int waits = 0;
  EXPECT_THROW(files_.Lock(R"(C:\hang.usr)",
                           [&](int ms) {
                             EXPECT_EQ(ms, kLockRetryMs);
                             if (++waits == 3) throw GaveUp{};
                           }),
               GaveUp);
  EXPECT_EQ(waits, 3);

  waits = 0;
  {
    FileLock taken = files_.Lock(R"(C:\HANG.USR)", [&](int) {
      if (++waits == 2) held.reset();
    });
    EXPECT_EQ(waits, 2);
    EXPECT_THROW(files_.Lock(R"(C:\HANG.USR)", [](int) { throw GaveUp{}; }), GaveUp)
        << "the lock taken after the wait is held";
  }
  waits = 0;
  FileLock free = files_.Lock(R"(C:\HANG.USR)", [&](int) { ++waits; });
  EXPECT_EQ(waits, 0) << "a free lock is taken without waiting";
}

TEST_F(FileSystemTest, TenThousandComponents) {
  Put("bbs/node1/door.sys", "door");
  std::string dots = "C:\\", ups = "C:\\", inAndOut = "C:\\", missing = "C:\\";
  for (int i = 0; i < 10000; ++i) {
    dots += ".\\";
    ups += "..\\";
    missing += "NONE\\";
  }
  for (int i = 0; i < 5000; ++i) inAndOut += "BBS\\..\\";
  const std::string file = R"(BBS\NODE1\DOOR.SYS)";
  EXPECT_EQ(files_.ReadAll(dots + file), "door");
  EXPECT_EQ(files_.ReadAll(ups + file), "door");
  EXPECT_EQ(files_.ReadAll(inAndOut + file), "door");
  EXPECT_EQ(ErrorOf([&] { files_.ReadAll(missing + "DOOR.SYS"); }), 76);
  EXPECT_EQ(files_.Resolve("C:" + std::string(10000, '\\') + "New.Txt", true), Host("New.Txt"));
}

TEST_F(FileSystemTest, HostPathLongerThanTheSystemAllowsIsBadFileName) {
  // Seventeen nested directories of 250-letter names: more than PATH_MAX in all.
  const std::string name(250, 'd');
  int dir = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  std::string request = "C:";
  for (int depth = 0; depth < 17; ++depth) {
    ASSERT_EQ(::mkdirat(dir, name.c_str(), 0700), 0);
    int inner = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(dir);
    ASSERT_GE(inner, 0);
    dir = inner;
    request += "\\" + std::string(250, 'D');
  }
  ::close(dir);
  EXPECT_EQ(ErrorOf([&] { files_.ReadAll(request + "\\X.TXT"); }), 64);
  EXPECT_EQ(ErrorOf([&] { files_.WriteAll(request + "\\X.TXT", "x"); }), 64);
  // Cut the chain from the top so no path used in the cleanup gets long.
  for (int depth = 0; depth < 17; ++depth) {
    fs::path top = root_ / name;
    if (depth < 16) fs::rename(top / name, root_ / "next");
    fs::remove(top);
    if (depth < 16) fs::rename(root_ / "next", top);
  }
}

}  // namespace
}  // namespace platform
