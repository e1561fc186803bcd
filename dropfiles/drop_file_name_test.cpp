// Drop-file recognition by the end of the path, and the DOOR.SYS beside a USERINFO.DAT.
#include "dropfiles/drop_file_name.h"

#include <gtest/gtest.h>

namespace dropfiles {
namespace {

struct NameCase {
  const char* path;
  DropFileType type;
};

constexpr NameCase kNames[] = {
    {"C:\\PCB\\PCBOARD.SYS", DropFileType::PcboardSys},
    {"C:\\PCB\\USERS.SYS", DropFileType::UsersSys},
    {"C:\\WC30\\WCWORK\\NODE1\\DOOR.SYS", DropFileType::DoorSys},
    {"C:\\RA\\CALLINFO.BBS", DropFileType::CallInfoBbs},
    {"C:\\WWIV\\CHAIN.TXT", DropFileType::ChainTxt},
    {"C:\\QBBS\\DORINFO1.DEF", DropFileType::DorInfoDef},
    {"C:\\SF\\SFDOORS.DAT", DropFileType::SfDoorsDat},
    {"C:\\WILD\\USERINFO.DAT", DropFileType::UserInfoDat},
    {"C:\\GT\\GTUSER.BBS", DropFileType::GtUserBbs},
    {"C:\\TRI\\TRIBBS.SYS", DropFileType::TriBbsSys},
    // DORINFO anywhere in the last twelve characters.
    {"C:\\BBS\\DORINFO.DEF", DropFileType::DorInfoDef},
    {"C:\\BBS\\XDORINFO.TMP", DropFileType::DorInfoDef},
    {"DORINFO9.DEF", DropFileType::DorInfoDef},
    {"C:\\DORINFO\\NODE1\\X.DEF", DropFileType::None},  // too far from the end
    // Only the end is compared: a longer name ending in a known one is that format.
    {"C:\\BBS\\XDOOR.SYS", DropFileType::DoorSys},
    {"C:\\BBS\\MYUSERS.SYS", DropFileType::UsersSys},
    {"C:\\BBS\\DOOR.SYSX", DropFileType::None},
    {"C:\\BBS\\DOOR.BAK", DropFileType::None},
    {"DOOR.SYS", DropFileType::DoorSys},  // no directory
    {"CHAIN.TXT", DropFileType::ChainTxt},
    {"/SRV/MYSTIC/TEMP1/DOOR32.SYS", DropFileType::Door32Sys},
    {"DOOR32.SYS", DropFileType::Door32Sys},
    {"C:\\BBS\\DOOR32.BAK", DropFileType::None},
    {"C:\\BBS\\door.sys", DropFileType::None},  // the caller upper-cases first
    {"", DropFileType::None},
    {"SYS", DropFileType::None},
};

TEST(RecogniseDropFile, NamesTheFormatByTheEndOfThePath) {
  for (const NameCase& c : kNames) {
    EXPECT_EQ(RecogniseDropFile(c.path), c.type) << c.path;
  }
}

TEST(UserInfoCompanionPath, ReplacesTheLastTwelveCharacters) {
  EXPECT_EQ(UserInfoCompanionPath("C:\\WILD\\NODE2\\USERINFO.DAT"), "C:\\WILD\\NODE2\\DOOR.SYS");
  EXPECT_EQ(UserInfoCompanionPath("USERINFO.DAT"), "DOOR.SYS");
  EXPECT_EQ(UserInfoCompanionPath("X:\\MYUSERINFO.DAT"), "X:\\MYDOOR.SYS");
}

}  // namespace
}  // namespace dropfiles
