// `hangdoor --check` run as a sysop runs it, in the door's directory: a good node passes with
// exit code 0, and each way a node can be set up wrong fails its own check with exit code 1
// and the line that says what is wrong. No run creates, changes or removes a file.
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/dos_text.h"
#include "platform/testing/child_output.h"
#include "platform/testing/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives the same empty string as an empty one, so callers cannot tell
// the two apart.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An existing file is emptied first. The temporary stream closes at the end of the statement, so
// the bytes are in the file before the next step runs, and binary mode keeps CR LF as given.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file and directory under `root`: its kind, bytes, mode and modification time.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // Keyed by path, so two snapshots compare equal whatever order the directory iterator returns
  // entries in. `root` itself gets no entry, only what lies below it.
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    // lstat describes a symbolic link itself instead of the file it points to.
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    // st_mode carries the file type together with the permission bits: a regular file of mode 0644
    // gives 33188. The access time is left out because merely reading a file may change it.
    std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec);
    // A file this process may not read adds no bytes, the same before and after a run, so its mode
    // and time still count. A directory's time changes when an entry is added or removed, which
    // shows even a file that was created and deleted again.
    if (entry.is_regular_file()) state += " " + ReadFile(entry.path());
    tree[entry.path().string()] = state;
  }
  return tree;
}

struct CheckRun {
  // The raw status from waitpid, to be taken apart with WIFEXITED and WEXITSTATUS.
  int status = -1;
  // Standard output only; standard error stays that of the test.
  std::string output;
};

// hangdoor --check <arguments> in `dir`, with `env` added to the environment; as another user
// than root when `unprivileged`, so that file modes count.
CheckRun RunCheck(const fs::path& dir, const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& env, bool unprivileged) {
  CheckRun run;
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  // Directory, environment and user are changed in the child alone, so nothing carries over into
  // the next case.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    // The codes 125, 126 and 127 mark a failed setup in the child. They differ from the 0 and 1
    // the cases expect, so such a failure cannot pass for a result of the check.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::unsetenv("HANGDOOR_DRIVE_C");
    // Set after the unset above, so a drive mapping in the tester's own environment never reaches
    // a case that wants none.
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    // The group goes first, since after setuid the process no longer has the right to change it. A
    // test not started by root stays the user it is, for whom file modes count already.
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(125);
    }
    std::vector<char*> argv{const_cast<char*>("hangdoor"), const_cast<char*>("--check")};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(HANGDOOR_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent's write end must be closed by now, or the pipe would never reach its end. Reading
  // comes before waitpid because a child that filled the pipe would block and never exit.
  run.output = platform::testing::ReadUntilClosed(out[0]);
  ::close(out[0]);
  ::waitpid(pid, &run.status, 0);
  return run;
}

// A node as a sysop sets one up: the door's directory with the sample categories and
// nosc1.cfg naming C:\BBS\NODE1\DOOR.SYS, and the BBS's tree with a whole DOOR.SYS, C: being
// the scratch directory. Readable by every user, so an unprivileged run sees the same.
struct Node {
  // The directories are made in lower case while the node file says C:\BBS\NODE1, so the good node
  // passes only if names are matched regardless of case.
  explicit Node(const fs::path& scratch) : root(scratch), door(scratch / "door") {
    fs::create_directories(door);
    fs::create_directories(root / "bbs" / "node1");
    fs::copy_file(fs::path(SAMPLE_DIR) / "DOOR.SYS.sample", root / "bbs" / "node1" / "DOOR.SYS");
    fs::copy_file(fs::path(SAMPLE_DIR) / "nosc1.cfg.sample", door / "nosc1.cfg");
    // Subdirectories are skipped. copy_file throws when the target exists, so the data directory
    // must not hold a nosc1.cfg of its own.
    for (const fs::directory_entry& entry : fs::directory_iterator(DATA_DIR)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), door / entry.path().filename());
    }
    // Sets the mode of the top directory only, which another user has to pass through to reach
    // anything below.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  fs::path root;
  fs::path door;
};

TEST(HangdoorCheck, EachCheckFindsWhatWouldStopACallAndNothingIsTouched) {
  struct Case {
    const char* name;
    // Runs on a fresh node before the first snapshot, so its own changes are not counted against
    // the door.
    std::function<void(Node&)> breakIt;
    bool mapDrive;
    // Needed where the fault is a permission bit, which root would ignore.
    bool unprivileged;
    int exitCode;
    std::vector<std::string> expected;  // lines, or the start of lines, of the report
    // After the node file's name: the rest of the door's command line, $ROOT the scratch tree.
    std::vector<std::string> rest = {};
  };
  const Case cases[] = {
      {"a good node",
       [](Node&) {},
       true,
       false,
       0,
       {"ok    node file \"NOSC1.CFG\" (", "ok    drop file \"C:\\BBS\\NODE1\\DOOR.SYS\" (",
        "ok    DOOR.SYS reads cleanly: the caller is \"JOHN DOE\" on node 1 with 60 minutes",
        "ok    Categor.eis: 10 categories, each with words to play", "ok    the door's directory ",
        "a call on this node would start"}},
      {"the drive variable unset",
       [](Node&) {},
       false,
       false,
       1,
       {"FAIL  drop file \"C:\\BBS\\NODE1\\DOOR.SYS\" (drive C: is not mapped: HANGDOOR_DRIVE_C "
        "is not set) (line 1 of the node file): not found",
        "a call on this node would not start"}},
      {"the drop file named on the command line, as a menu entry names it",
       [](Node& node) {
         // With C: unmapped and the file moved away from where the node file points, only the path
         // on the command line can lead to it.
         fs::create_directories(node.root / "drop" / "node1");
         fs::rename(node.root / "bbs" / "node1" / "DOOR.SYS",
                    node.root / "drop" / "node1" / "DOOR.SYS");
       },
       false,
       false,
       0,
       {"ok    drop file \"$ROOT/DROP/NODE1/DOOR.SYS\" (", "given on the command line",
        "a call on this node would start"},
       {"/FD", "--drop-file", "$ROOT/drop/node1/DOOR.SYS"}},
      {"a drop file the BBS never writes",
       [](Node& node) { fs::remove(node.root / "bbs" / "node1" / "DOOR.SYS"); },
       true,
       false,
       1,
       {"FAIL  drop file \"C:\\BBS\\NODE1\\DOOR.SYS\" (would be "}},
      {"no node file",
       [](Node& node) { fs::remove(node.door / "nosc1.cfg"); },
       true,
       false,
       1,
       {"FAIL  node file \"NOSC1.CFG\" (would be "}},
      {"a node file of three lines",
       [](Node& node) {
         WriteFile(node.door / "nosc1.cfg", "C:\\BBS\\NODE1\\DOOR.SYS\r\nX\r\nY\r\n");
       },
       true,
       false,
       1,
       {"FAIL  node file \"NOSC1.CFG\" (", "fewer than the 4 lines it needs"}},
      {"a drop file of no known format",
       [](Node& node) {
         // No DOOR.BAK is created: the case expects the complaint to be about the name.
         WriteFile(node.door / "nosc1.cfg", "C:\\BBS\\NODE1\\DOOR.BAK\r\nB\r\nS\r\nS\r\n");
       },
       true,
       false,
       1,
       {"FAIL  drop file \"C:\\BBS\\NODE1\\DOOR.BAK\" (", "its name is none of"}},
      {"a USERINFO.DAT without its DOOR.SYS",
       [](Node& node) {
         WriteFile(node.door / "nosc1.cfg", "C:\\BBS\\NODE1\\USERINFO.DAT\r\nB\r\nS\r\nS\r\n");
         fs::rename(node.root / "bbs" / "node1" / "DOOR.SYS",
                    node.root / "bbs" / "node1" / "USERINFO.DAT");
       },
       true,
       false,
       1,
       {"ok    drop file \"C:\\BBS\\NODE1\\USERINFO.DAT\" (",
        "FAIL  USERINFO.DAT: drop file \"C:\\BBS\\NODE1\\DOOR.SYS\" ("}},
      {"a drop file cut short, which still loads",
       [](Node& node) {
         const fs::path drop = node.root / "bbs" / "node1" / "DOOR.SYS";
         const std::string whole = ReadFile(drop);
         std::size_t end = 0;
         // Each turn moves `end` just past the next line feed, so twelve turns keep twelve whole
         // lines: in "a\nb\n" it goes 0, 2, 4. The sample must have at least twelve, as a failed
         // find plus 1 wraps to 0 and starts over.
         for (int line = 0; line < 12; ++line) end = whole.find('\n', end) + 1;
         WriteFile(drop, whole.substr(0, end));
       },
       true,
       false,
       0,
       {"note  DOOR.SYS loads with defects: ", "a call on this node would start"}},
      {"no Categor.eis",
       [](Node& node) { fs::remove(node.door / "Categor.eis"); },
       true,
       false,
       1,
       {"FAIL  Categor.eis not found in the door's directory"}},
      {"Categor.eis that cannot be read",
       [](Node& node) { fs::permissions(node.door / "Categor.eis", fs::perms::none); },
       true,
       true,
       1,
       {"FAIL  Categor.eis: error 70 (Permission denied)"}},
      {"a word file missing",
       [](Node& node) { fs::remove(node.door / "FOOD.dat"); },
       true,
       false,
       1,
       {"FAIL  Categor.eis: 10 categories; category ", ": FOOD.dat not found"}},
      {"a word file without a word",
       [](Node& node) { WriteFile(node.door / "FOOD.dat", std::string(15, ' ')); },
       true,
       false,
       1,
       {": FOOD.dat holds no word to play"}},
      {"hang.usr a directory",
       [](Node& node) { fs::create_directory(node.door / "hang.usr"); },
       true,
       false,
       1,
       {"FAIL  the door's directory ", "hang.usr: error 75 (Path/File access error)"}},
      {"a directory the door may not write",
       [](Node& node) {
         // Mode 0555: files inside can be read, but none can be created, by the owner either.
         fs::permissions(node.door, fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
       },
       true,
       true,
       1,
       {"FAIL  the door's directory ",
        "hang.usr: error 70 (Permission denied); NOSC.BUL: error "
        "70 (Permission denied); PORTIX.ERR: error 70"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::ScratchDirectory scratch;
    Node node(scratch.Path());
    c.breakIt(node);
    std::vector<std::pair<std::string, std::string>> env;
    if (c.mapDrive) env.emplace_back("HANGDOOR_DRIVE_C", node.root.string());
    // Taken after breakIt and before the run, so any difference later comes from the run.
    const std::map<std::string, std::string> before = Snapshot(node.root);
    // Puts the scratch path in place of the first $ROOT. With a root of /tmp/ab, the argument
    // $ROOT/drop/node1/DOOR.SYS keeps its case so that it names the real directory, while the
    // expected $ROOT/DROP/NODE1/DOOR.SYS becomes /TMP/AB/DROP/NODE1/DOOR.SYS, as the report prints
    // it.
    const auto withRoot = [&](std::string text) {
      const std::size_t at = text.find("$ROOT");
      if (at == std::string::npos) return text;
      std::string root = node.root.string();
      if (text.find("$ROOT/DROP") != std::string::npos) root = platform::UpperCase(root);
      return text.replace(at, 5, root);
    };
    std::vector<std::string> arguments{"nosc1.cfg"};
    for (const std::string& word : c.rest) arguments.push_back(withRoot(word));
    const CheckRun run = RunCheck(node.door, arguments, env, c.unprivileged);
    // WEXITSTATUS means something only for a process that exited by itself, not for one ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), c.exitCode) << run.output;
    for (const std::string& line : c.expected) {
      const std::string expected = withRoot(line);
      // Each text may stand anywhere in the report; their order is not checked.
      EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
    }
    EXPECT_EQ(Snapshot(node.root), before) << "no file created, changed or removed";
    // Gives the owner back the write permission one case takes away, without which an ordinary
    // user could not delete the directory's entries. It follows the comparison because a changed
    // mode would show there.
    fs::permissions(node.door, fs::perms::owner_all, fs::perm_options::add);
  }
}

}  // namespace
