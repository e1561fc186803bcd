// make_pictures: the README's pictures, made from the door's real output. Runs one scripted
// remote call of the real game in-process (the caller on a socketpair, the sysop's console in
// memory, a settable clock) on the sample categories, and at the door's prompts draws the
// caller's terminal (fed with every byte the caller received) and the sysop's console as PNG
// files: the welcome, the category list, a game in progress, the top ten, and the console with
// its status line. Usage: make_pictures <data-dir> <out-dir>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "doorkit/call.h"
#include "game/run_game.h"
#include "game/word_records.h"
#include "platform/system/errors.h"
#include "platform/testing/golden_screen.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"
#include "tools/screen_picture.h"

namespace fs = std::filesystem;

namespace {

// A prompt of the script: once `marker` has reached the caller (after the last step's), the
// pictures are drawn and the caller types `keys`.
struct Step {
  std::string marker;
  std::string callerPicture;   // of the caller's terminal, empty for none
  std::string consolePicture;  // of the sysop's console, empty for none
  std::string keys;
};

const std::string kLetter = "Guess a Letter? > ";

// The first category's word file is replaced by one word, so the game shown is known.
const std::vector<Step> kScript = {
    {"Ansi Music (Y,N) > ", "welcome.png", "", "N\r"},
    {"Please select a category? [Q=Quit] > ", "categories.png", "", "1\r"},
    {kLetter, "", "", "E\r"},
    {kLetter, "", "", "O\r"},
    {kLetter, "", "", "A\r"},
    {kLetter, "", "", "S\r"},
    {kLetter, "", "", "T\r"},
    {kLetter, "game.png", "sysop_console.png", "&\r"},
    {"to Continue", "top_ten.png", "", "\r"},
    {kLetter, "", "", "!\r"},
    {"[Y/n] > ", "", "", "n"},
};

constexpr char kIgnoredKey = '\xFF';  // keeps the line busy between an entry and its prompt

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WritePicture(const fs::path& path, const platform::TextScreen& screen) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string png = tools::ScreenPng(screen);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  std::cout << path.string() << "\n";
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_pictures <data-dir> <out-dir>\n";
    return 2;
  }
  const fs::path data = fs::absolute(argv[1]);
  const fs::path out = fs::absolute(argv[2]);
  fs::create_directories(out);

  platform::testing::ScratchDirectory dir;
  for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir.Path() / entry.path().filename());
  }
  platform::testing::CallerLine line;
  platform::testing::TestMachine machine(line.door());
  machine.clock.Set({2024, 3, 7, 21, 14, 0, 0});
  platform::FileSystem& files = machine.files;
  files.WriteAll("ANIMALS.dat", game::EncodeWordFile({"ELEPHANT"}));
  files.WriteAll("nosc1.cfg", "DOOR.SYS\r\nThe Gallows BBS\r\nSam\r\nSysop\r\n");
  files.WriteAll("DOOR.SYS",
                 "COM1:\r\n33600\r\n8\r\n1\r\n33600\r\nY\r\nN\r\nN\r\nN\r\nJOHN DOE\r\n"
                 "SPRINGFIELD\r\n555-1234\r\n555-9876\r\nSECRET\r\n110\r\n5\r\n03-01-24\r\n"
                 "3600\r\n60\r\nGR\r\n23\r\nN\r\n1\r\n1\r\n12-31-99\r\n17\r\nZ\r\n5\r\n12\r\n"
                 "150\r\n9999\r\n");
  files.WriteAll("NOSC.BUL",
                 "NOSC.BLT\r\n 480 ,Jack Ketch\r\n 315 ,Calamity Jane\r\n 210 ,Ned Kelly\r\n"
                 " 140 ,Belle Starr\r\n 90 ,Billy The Kid\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n"
                 " 0 ,NO NAME\r\n 0 ,NO NAME\r\n 0 ,NO NAME\r\n");

  doorkit::Call call(machine.machine);
  std::string sent;
  std::size_t consumed = 0;
  std::size_t answered = 0;
  std::size_t next = 0;
  bool written = true;
  machine.clock.onWait = [&] {
    sent += line.Received();
    if (sent.find("\x1B[6n", answered) != std::string::npos) {
      answered = sent.size();
      line.Type("\x1B[1;1R");
      return;
    }
    if (machine.clock.WaitingOn() == 0 || machine.port.OutputHeld()) return;
    if (machine.port.BytesWaiting() > 0 || next == kScript.size()) return;
    const Step& step = kScript[next];
    const std::size_t found = sent.find(step.marker, consumed);
    if (found == std::string::npos) return;
    consumed = found + step.marker.size();
    ++next;
    if (!step.callerPicture.empty()) {
      platform::testing::CallerTerminal terminal;
      terminal.Feed(sent);
      written = WritePicture(out / step.callerPicture, terminal.Screen()) && written;
    }
    if (!step.consolePicture.empty()) {
      written = WritePicture(out / step.consolePicture, machine.console.Screen()) && written;
    }
    line.Type(step.keys + kIgnoredKey);
  };
  try {
    game::RunGame(call, "nosc1.cfg /FD");
  } catch (const platform::ProgramExit&) {
  }
  machine.clock.onWait = nullptr;
  if (next != kScript.size()) {
    std::cerr << "make_pictures: the call ended at step " << next + 1 << " of " << kScript.size()
              << "\n";
    return 1;
  }
  if (fs::exists(dir.Path() / "PORTIX.ERR")) {
    std::cerr << "make_pictures: the door reported " << ReadFile(dir.Path() / "PORTIX.ERR");
    return 1;
  }
  return written ? 0 : 1;
}
