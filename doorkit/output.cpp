// The raw sequences the door kit sends to the caller itself.
#include "doorkit/output.h"

#include <string>

#include "screen/show_text.h"

namespace doorkit {

void SendAnsiMusic(Call& call, std::string_view music) {
  std::string sequence = "\x1B[M";
  sequence += music;
  sequence += '\x0E';
  screen::SendToCaller(call.display, sequence);
}

}  // namespace doorkit
