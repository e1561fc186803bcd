// The raw sequences the door kit sends to the caller itself.
#pragma once

#include <string_view>

#include "doorkit/call.h"

namespace doorkit {

// ESC "[M" + music + byte 14 to a remote caller; nothing on the local console.
void SendAnsiMusic(Call& call, std::string_view music);

}  // namespace doorkit
