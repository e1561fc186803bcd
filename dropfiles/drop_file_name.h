// Which drop-file format a path names. The BBS packages are told apart by the file name at the
// end of the configured path alone, never by the file's contents, so a longer name that ends in
// a known one (XDOOR.SYS) is taken for that format and a bare name works as well as a full path.
#pragma once

#include <string>
#include <string_view>

#include "dropfiles/caller_record.h"

namespace dropfiles {

// The format named by the end of an upper-case path; None when no known name matches.
DropFileType RecogniseDropFile(std::string_view upperCasePath);

// The DOOR.SYS that a USERINFO.DAT comes with: the same path with its last 12 characters (the
// name USERINFO.DAT) replaced by DOOR.SYS.
std::string UserInfoCompanionPath(std::string_view userInfoPath);

}  // namespace dropfiles
