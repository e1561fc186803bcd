// The top-ten list: the data file's reading and writing, the caller's place, the two bulletin
// layouts, and the screen that shows the plain bulletin.
#include "game/top_ten.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "doorkit/input.h"
#include "doorkit/port.h"
#include "dropfiles/name_case.h"
#include "platform/system/dos_text.h"
#include "platform/system/errors.h"
#include "platform/system/text_number.h"
#include "screen/show_text.h"

namespace game {
namespace {

constexpr int kLineWidth = 80;
constexpr std::size_t kRuleLength = 79;
constexpr std::size_t kScoreWidth = 10;
constexpr std::size_t kPlainScoreEnd = 66;  // the plain bulletin's scores end in column 66
constexpr int kBulletinLines = 14;
constexpr std::string_view kNoName = "NO NAME";
constexpr char kDoubleRule = '\xCD';  // CP437 double horizontal line
constexpr char kEsc = '\x1B';

constexpr std::string_view kWhite = "[1;37;40m";
constexpr std::string_view kGreen = "[1;32;40m";
constexpr std::string_view kYellow = "[1;33;40m";
constexpr std::string_view kRed = "[1;31;40m";
constexpr std::string_view kCyan = "[1;36;40m";

// ShowTopTen's colours for lines 1 to 14 of the plain bulletin.
constexpr std::array<int, kBulletinLines> kShownColours = {
    screen::kWhite,     screen::kLightGreen, screen::kYellow,    screen::kLightRed,
    screen::kLightCyan, screen::kLightCyan,  screen::kLightCyan, screen::kLightCyan,
    screen::kLightCyan, screen::kLightCyan,  screen::kLightCyan, screen::kLightCyan,
    screen::kLightCyan, screen::kYellow};

std::string Esc(std::string_view sequence) {
  return kEsc + std::string(sequence);
}

std::string CursorRight(std::size_t n) {
  return Esc("[" + std::to_string(n) + "C");
}

// The blanks that centre `text` on the 80-column line.
std::size_t CentringBlanks(std::string_view text) {
  return text.size() < kLineWidth ? (kLineWidth - text.size()) / 2 : 0;
}

std::string PlaceText(int place, std::string_view name) {
  return " " + std::to_string(place) + ". " + std::string(name);
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// A score of eleven characters (below -999999999) takes the blank column before the field.
std::size_t ScoreOverflow(const std::string& scoreText) {
  return scoreText.size() > kScoreWidth ? scoreText.size() - kScoreWidth : 0;
}

void AddLine(std::string& file, std::string_view line) {
  file += line;
  file += "\r\n";
}

}  // namespace

std::string TopTenDataFileName(std::string_view programId) {
  return std::string(platform::TrimBlanks(programId)) + ".BUL";
}

std::string TopTenLockFileName(std::string_view programId) {
  return std::string(platform::TrimBlanks(programId)) + ".LCK";
}

std::string DefaultTopTenData(std::string_view programId) {
  std::string bytes = std::string(platform::TrimBlanks(programId)) + ".BLT\r\n";
  for (int i = 0; i < kTopTenPlaces; ++i) bytes += "0," + std::string(kNoName) + "\r\n";
  return bytes;
}

std::int32_t TopTenScore(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c != ' ' && c != '\t') digits += c;
  }
  return platform::ToInt32(digits);
}

TopTenList ParseTopTen(std::string_view bytes) {
  const std::vector<std::string> lines = platform::SplitTextLines(bytes);
  if (lines.size() < 1 + kTopTenPlaces) {
    throw platform::DosError(platform::dos_error::kInputPastEnd, "top-ten data file too short");
  }
  TopTenList list;
  list.bulletinPath = lines[0];
  for (int i = 0; i < kTopTenPlaces; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i) + 1];
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    list.places[i] = {TopTenScore(std::string_view(line).substr(0, comma)), line.substr(comma + 1)};
  }
  return list;
}

std::string AnsiBulletinPath(std::string_view plainPath) {
  // "/" separates folders on this system as "\" does on DOS.
  const std::size_t slash = plainPath.find_last_of("\\/");
  const std::size_t baseStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view folder = plainPath.substr(0, baseStart);
  const std::string_view base = plainPath.substr(baseStart);
  const std::size_t dot = base.find('.');
  std::string ansiBase;
  if (dot == std::string_view::npos) {
    ansiBase = std::string(base.substr(0, 7)) + "G";
  } else if (dot == 8) {
    // An eight-character DOS name has no room for the G.
    ansiBase = std::string(base.substr(0, 7)) + "G" + std::string(base.substr(dot));
  } else {
    ansiBase = std::string(base.substr(0, dot)) + "G" + std::string(base.substr(dot));
  }
  return std::string(folder) + ansiBase;
}

namespace {

// What a terminal could take for a command: ESC and the other bytes below 32, and DEL.
std::string WithoutControlBytes(std::string_view name) {
  std::string shown;
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) shown += c;
  }
  return shown;
}

}  // namespace

std::string BulletinName(std::string_view name) {
  std::string shown = WithoutControlBytes(name);
  if (shown.size() > kTopTenNameLength) shown.resize(kTopTenNameLength);
  return shown;
}

std::string TopTenListName(std::string_view callerName) {
  // Cleaned before the proper-casing, so a stray byte at the end does not hide a suffix.
  std::string name = WithoutControlBytes(callerName);
  dropfiles::NameCase(name);
  return name;
}

void PlaceCaller(TopTenList& list, std::string_view callerName, std::int32_t score) {
  const std::string listName = TopTenListName(callerName);
  // A name that had to be cleaned for the list is found again in its listed form. Names are
  // matched whole: two callers who differ only after the 41st character are two players.
  const std::string upperCaller = platform::UpperCase(callerName);
  const std::string upperListed = platform::UpperCase(listName);
  auto listed = std::find_if(list.places.begin(), list.places.end(), [&](const TopTenEntry& e) {
    const std::string upper = platform::UpperCase(e.name);
    return upper == upperCaller || upper == upperListed;
  });
  if (listed != list.places.end()) {
    listed->score = score;  // the latest score, also when it is lower
  } else if (score > list.places.back().score) {
    list.places.back() = {score, listName};
  }
  // Swapping neighbours only when the lower one scores strictly more, over and over until
  // none does, is a stable sort: equal scores keep their order, a newcomer ends below them.
  std::stable_sort(list.places.begin(), list.places.end(),
                   [](const TopTenEntry& a, const TopTenEntry& b) { return a.score > b.score; });
}

TopTenFiles RenderTopTen(const TopTenList& list, std::string_view productName,
                         const platform::LocalTime& now) {
  TopTenFiles out;
  const std::string title = std::string(productName) + " Top Ten Scores";
  const std::string dated =
      "Last updated on " + platform::DateText(now) + " at " + platform::ClockText(now).substr(0, 5);
  const std::size_t titleBlanks = CentringBlanks(title);
  const std::size_t datedBlanks = CentringBlanks(dated);

  AddLine(out.plain, std::string(titleBlanks, ' ') + title);
  AddLine(out.ansi, Esc(kWhite) + CursorRight(titleBlanks) + title);
  AddLine(out.plain, std::string(datedBlanks, ' ') + dated);
  AddLine(out.ansi, Esc(kGreen) + CursorRight(datedBlanks) + dated);
  AddLine(out.plain, std::string(kRuleLength, '='));
  AddLine(out.ansi, Esc(kYellow) + std::string(kRuleLength, kDoubleRule));
  AddLine(out.data, list.bulletinPath);

  for (int i = 0; i < kTopTenPlaces; ++i) {
    const int place = i + 1;
    const std::string name = BulletinName(list.places[i].name);
    const std::string scoreText = platform::NumberText(list.places[i].score);
    const std::string placeText = PlaceText(place, name);
    AddLine(out.data, platform::NumberText(list.places[i].score, true) + " ," +
                          WithoutControlBytes(list.places[i].name));

    // Place 10's extra digit starts one column further left, so the dots line up.
    const std::size_t indent = place < kTopTenPlaces ? 10 : 9;
    std::string plain = std::string(indent, ' ') + placeText;
    const std::size_t scoreStart = kPlainScoreEnd - std::max(scoreText.size(), kScoreWidth);
    if (plain.size() < scoreStart) plain.resize(scoreStart, ' ');
    AddLine(out.plain, plain + RightAligned(scoreText, kScoreWidth));

    const std::string_view colour = place == 1 ? kRed : kCyan;
    const std::size_t gapEnd = (place < kTopTenPlaces ? 49 : 50) - ScoreOverflow(scoreText);
    const std::size_t gap = placeText.size() < gapEnd ? gapEnd - placeText.size() : 1;
    AddLine(out.ansi, Esc(colour) + CursorRight(indent + 1) + placeText + Esc(colour) +
                          CursorRight(gap) + RightAligned(scoreText, kScoreWidth));
  }

  AddLine(out.plain, std::string(kRuleLength, '='));
  AddLine(out.ansi, Esc(kYellow) + std::string(kRuleLength, kDoubleRule));
  return out;
}

TopTenList LoadTopTen(const platform::FileSystem& files, std::string_view programId) {
  const std::string dataFile = TopTenDataFileName(programId);
  std::optional<std::string> bytes = files.ReadAllIfExists(dataFile, kTopTenDataCap);
  if (bytes && bytes->size() < 10) {
    files.Delete(dataFile);
    // The name may still be there in another case once this spelling is gone.
    bytes = files.ReadAllIfExists(dataFile, kTopTenDataCap);
  }
  if (!bytes) {
    files.Replace(dataFile, DefaultTopTenData(programId));
    bytes = files.ReadAll(dataFile, kTopTenDataCap);
  }
  return ParseTopTen(*bytes);
}

TopTenFiles WriteBulletins(const platform::FileSystem& files, std::string_view dataFileName,
                           const TopTenList& list, std::string_view productName,
                           const platform::LocalTime& now) {
  TopTenFiles bytes = RenderTopTen(list, productName, now);
  // Each file is swapped whole for its new version: a full disk or a node killed part way
  // leaves it as it was, never empty (an empty list would be taken for a missing one and the
  // champions lost). The lock is on a file of its own, so the swap cannot take it away.
  // The directory (one for all three, as a rule) is flushed once, after the last rename.
  const std::string ansiPath = AnsiBulletinPath(list.bulletinPath);
  files.ReplaceAll(
      {{list.bulletinPath, bytes.plain}, {dataFileName, bytes.data}, {ansiPath, bytes.ansi}});
  return bytes;
}

void UpdateTopTenFiles(const platform::FileSystem& files, const doorkit::ProgramIdentity& identity,
                       const platform::LocalTime& now, std::string_view callerName,
                       std::int32_t score, const platform::LockWait& wait, TopTenMemory* memory) {
  const std::string lockFile = TopTenLockFileName(identity.programId);
  platform::LockFileKept unkept;
  platform::FileLock lock = files.Lock(lockFile, wait, memory ? memory->lock : unkept);
  if (memory) memory->written.reset();
  // The mark goes first: a node that remembers what it wrote learns that someone has written
  // since, also when this update fails half way.
  std::string mark = lock.NewMark();
  TopTenList list = LoadTopTen(files, identity.programId);
  PlaceCaller(list, callerName, score);
  const std::string dataFile = TopTenDataFileName(identity.programId);
  const TopTenFiles bytes = WriteBulletins(files, dataFile, list, identity.productName, now);
  if (!memory) return;
  const std::optional<platform::FileVersion> data = files.SpelledVersion(dataFile);
  const std::optional<platform::FileVersion> bulletin = files.SpelledVersion(list.bulletinPath);
  if (data && bulletin) {
    memory->written =
        TopTenWritten{std::move(mark),   dataFile,  *data,
                      list.bulletinPath, *bulletin, platform::SplitTextLines(bytes.plain)};
  }
}

void UpdateTopTen(Game& game, std::int32_t score) {
  doorkit::Call& call = game.call;
  UpdateTopTenFiles(call.machine.files, call.identity, call.machine.clock.Now(),
                    call.caller.userName, score, doorkit::CarrierWatchingWait(call), &game.topTen);
}

void ShowTopTen(Game& game, bool ask) {
  doorkit::Call& call = game.call;
  const platform::FileSystem& files = call.machine.files;
  screen::ClearScreen(call.display, screen::kBlack);
  if (ask) {
    screen::ShowText(call.display,
                     "                Would you like to see the Top Ten List? [Y/n] > ",
                     screen::Text(screen::kYellow).At(11, 1));
    doorkit::LineInput key;
    key.maxLen = 1;
    key.echoStyle = screen::Text(screen::kLightGreen);
    key.autoEnter = true;
    if (platform::UpperCase(doorkit::InputLine(call, key)) == "N") return;
  }

  // What this call wrote is shown without the lock while it is still what is on disk: the
  // versions of both files are looked at first, then the lock file's mark. Every update marks
  // the lock file before it changes any file, so a mark of its own, seen after the versions,
  // says that no update had begun when they were looked at, and the bulletin then held these
  // lines (a sysop's edit moves a version; a crash half way leaves the crashed node's mark).
  // Anything else is read again under the lock, so a bulletin being rewritten by another node
  // is never caught half written; the lock is given back before the caller is waited for.
  bool missing = false;
  std::vector<std::string> lines;
  const std::vector<std::string>* shown = &lines;
  const std::optional<TopTenWritten>& written = game.topTen.written;
  const std::string lockFile = TopTenLockFileName(call.identity.programId);
  if (written && written->plainLines.size() >= kBulletinLines &&
      files.SpelledVersion(written->dataFile) == written->data &&
      files.SpelledVersion(written->bulletinPath) == written->bulletin &&
      files.KeptMark(lockFile, game.topTen.lock) == written->mark) {
    shown = &written->plainLines;
  } else {
    platform::FileLock lock =
        files.Lock(lockFile, doorkit::CarrierWatchingWait(call), game.topTen.lock);
    const std::string dataFile = TopTenDataFileName(call.identity.programId);
    std::string bulletinPath = std::string(platform::TrimBlanks(call.identity.programId)) + ".BLT";
    if (const std::optional<std::string> data = files.ReadAllIfExists(dataFile, kTopTenDataCap)) {
      if (data->size() < 10) {
        files.Delete(dataFile);
        missing = true;
      } else {
        bulletinPath = platform::TextReader(*data).ReadLine();
      }
    }
    if (!missing) {
      platform::TextReader bulletin = files.OpenText(bulletinPath);
      for (int i = 0; i < kBulletinLines; ++i) lines.push_back(bulletin.ReadLine());
    }
  }

  if (missing) {
    screen::NewLines(call.display, 2);
    screen::ShowText(call.display, "Sorry, couldn't find the Top Ten List!",
                     screen::kAlert.Centred().WithBell().Line());
    doorkit::PressEnter(call);
    return;
  }
  screen::ClearScreen(call.display, screen::kBlack);
  for (int i = 0; i < kBulletinLines; ++i) {
    screen::ShowText(call.display, (*shown)[static_cast<std::size_t>(i)],
                     screen::Text(kShownColours[static_cast<std::size_t>(i)])
                         .At(i == 0 ? 1 : 0, i == 0 ? 1 : 0)
                         .Line());
  }
  doorkit::PressEnter(call);
}

}  // namespace game
