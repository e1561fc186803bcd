// HANGDOOR_CHARSET, the node's choice of the caller's character set: "cp437" (also when unset
// or unknown), "utf-8", or "auto", which the start-up's ANSI detection settles.
#pragma once

#include <string_view>

#include "platform/system/environment.h"

namespace platform {

enum class CharsetChoice { kCp437, kUtf8, kAuto };

// Case and blanks at the ends do not matter; "utf8" is "utf-8".
CharsetChoice CharsetChoiceOf(std::string_view value);
CharsetChoice CharsetChoiceFrom(const Environment& env);

}  // namespace platform
