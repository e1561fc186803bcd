// The HANGDOOR_CHARSET values.
#include "platform/serial/charset.h"

#include "platform/system/dos_text.h"

namespace platform {

CharsetChoice CharsetChoiceOf(std::string_view value) {
  // The words compared below must be in upper case: " utf8 " becomes "UTF8" here and gives kUtf8.
  const std::string word = UpperCase(TrimBlanks(value));
  if (word == "UTF-8" || word == "UTF8") return CharsetChoice::kUtf8;
  if (word == "AUTO") return CharsetChoice::kAuto;
  // An empty or blank value matches no word above and ends here.
  return CharsetChoice::kCp437;
}

CharsetChoice CharsetChoiceFrom(const Environment& env) {
  return CharsetChoiceOf(env.GetOr("HANGDOOR_CHARSET"));
}

}  // namespace platform
