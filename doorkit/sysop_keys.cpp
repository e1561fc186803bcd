// The sysop's function and cursor keys.
#include "doorkit/sysop_keys.h"

namespace doorkit {

bool HandleSysopKey(Call& /*call*/, std::int32_t /*keyCode*/) {
  return false;
}

}  // namespace doorkit
