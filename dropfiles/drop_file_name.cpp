// Recognising a drop-file format by the end of its path, in the order the door has always
// checked them: PCBOARD.SYS before USERS.SYS, and DORINFO matched anywhere in the last twelve
// characters so that DORINFO1.DEF to DORINFO9.DEF (and DORINFO.DEF) all select one reader.
#include "dropfiles/drop_file_name.h"

#include <array>

#include "platform/system/fixed_text.h"

namespace dropfiles {
namespace {

enum class Match { EndsWith, LastTwelveContain };

struct NameRule {
  platform::FixedText<12> name;
  Match match;
  DropFileType type;
};

constexpr std::array<NameRule, 11> kNameRules = {{
    {"PCBOARD.SYS", Match::EndsWith, DropFileType::PcboardSys},
    {"USERS.SYS", Match::EndsWith, DropFileType::UsersSys},
    {"DOOR.SYS", Match::EndsWith, DropFileType::DoorSys},
    {"CALLINFO.BBS", Match::EndsWith, DropFileType::CallInfoBbs},
    {"CHAIN.TXT", Match::EndsWith, DropFileType::ChainTxt},
    {"DORINFO", Match::LastTwelveContain, DropFileType::DorInfoDef},
    {"SFDOORS.DAT", Match::EndsWith, DropFileType::SfDoorsDat},
    {"USERINFO.DAT", Match::EndsWith, DropFileType::UserInfoDat},
    {"GTUSER.BBS", Match::EndsWith, DropFileType::GtUserBbs},
    {"TRIBBS.SYS", Match::EndsWith, DropFileType::TriBbsSys},
    {"DOOR32.SYS", Match::EndsWith, DropFileType::Door32Sys},
}};

// The last n characters, or all of a shorter text.
std::string_view LastChars(std::string_view text, std::size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

bool Matches(const NameRule& rule, std::string_view path) {
  if (rule.match == Match::EndsWith) return LastChars(path, rule.name.size()) == rule.name;
  return LastChars(path, 12).find(rule.name) != std::string_view::npos;
}

}  // namespace

DropFileType RecogniseDropFile(std::string_view upperCasePath) {
  for (const NameRule& rule : kNameRules) {
    if (Matches(rule, upperCasePath)) return rule.type;
  }
  return DropFileType::None;
}

std::string UserInfoCompanionPath(std::string_view userInfoPath) {
  std::string path(
      userInfoPath.substr(0, userInfoPath.size() - LastChars(userInfoPath, 12).size()));
  return path + "DOOR.SYS";
}

}  // namespace dropfiles
