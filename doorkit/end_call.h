// The orderly end of a call and the error trap: both end the program (by unwinding to the
// entry point with exit code 0).
#pragma once

#include <string>
#include <string_view>

#include "doorkit/call.h"

namespace doorkit {

// The error log every node of the door appends to, in the door's directory.
inline constexpr std::string_view kErrorLogName = "PORTIX.ERR";

// Farewell flag "Y" shows the farewell lines; "N" leaves without. Writes the drop file back.
[[noreturn]] void EndCall(Call& call, std::string_view farewell);

// Shows the error on the local console, appends it to PORTIX.ERR and ends the program
// without writing the drop file back. `detail` (what failed, with its path and the system's
// reason) goes with the error to the sysop's log.
[[noreturn]] void ReportError(Call& call, int errorNumber, int location,
                              std::string_view detail = {});

// The message the error trap shows for a run-time error number ("Undefined error" for a
// number it does not know).
std::string_view ErrorMessageText(int number);
// One line of PORTIX.ERR, without its line end:
// "Portix: ERROR #  53  in Line 0  ON 01-02-1993 AT 14:05:09".
std::string ErrorLogLine(int number, int location, const platform::LocalTime& now);

}  // namespace doorkit
