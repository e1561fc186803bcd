// The call context.
#include "doorkit/call.h"

#include "doorkit/status_line.h"

namespace doorkit {

// Members are built in declaration order, so door and caller exist before display is given their
// four switches.
Call::Call(platform::Machine& m)
    : machine(m),
      display(m.port, m.console,
              {door.localMode, caller.localDisplay, caller.ansiFlag, caller.colourFlag}) {
  display.drawStatusLine = [this] { DrawStatusLine(*this); };
}

}  // namespace doorkit
