// The end of a call and the error trap.
#include "doorkit/end_call.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "doorkit/drop_file_io.h"
#include "doorkit/sysop_log.h"
#include "doorkit/timing.h"
#include "platform/system/dos_text.h"
#include "platform/system/errors.h"
#include "platform/system/fixed_text.h"
#include "platform/system/text_number.h"
#include "screen/local_screen.h"
#include "screen/show_text.h"

namespace doorkit {

namespace {

struct ErrorMessage {
  int number;
  platform::FixedText<24> text;
};

// The run-time error messages of the BASIC run time the door was built with.
constexpr std::array<ErrorMessage, 31> kErrorMessages = {{
    {1, "NEXT without FOR"},    {2, "Syntax Error"},           {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},         {5, "Illegal Function Call"},  {6, "Overflow"},
    {7, "Out of Memory"},       {9, "Subscript out of range"}, {10, "Duplicate Definition"},
    {11, "Division by Zero"},   {13, "Type Mismatch"},         {14, "Out of String Space"},
    {24, "Device Timeout"},     {26, "FOR without NEXT"},      {29, "WHILE without WEND"},
    {30, "WEND without WHILE"}, {50, "FIELD overflow"},        {52, "Bad File Number"},
    {53, "File not found"},     {54, "Bad File Mode"},         {55, "File already OPEN"},
    {57, "Device I/O Error"},   {58, "File Already Exists"},   {61, "Disk Full"},
    {62, "Input Past End"},     {63, "Bad record number"},     {64, "Bad file name"},
    {68, "Device unavailable"}, {70, "Permission denied"},     {75, "Path/File access error"},
    {76, "Path not found"},
}};

// Blanks that centre a line of `length` characters for a caller without ANSI.
std::string Padding(std::size_t length) {
  const int measured = static_cast<int>(std::min<std::size_t>(length, 78));
  const std::int64_t blanks = platform::RoundHalfEven((80 - measured) / 2.0);
  return std::string(static_cast<std::size_t>(blanks), ' ');
}

void ShowFarewell(Call& call) {
  const bool ansi = call.display.Ansi();
  screen::NewLines(call.display, 1);

  // A caller with ANSI gets the lines centred; a plain one gets them padded with blanks.
  const screen::TextStyle first = screen::Text(screen::kYellow).Coded().Line();
  const std::string& product = call.identity.productName;
  std::string thanks = "Thank you for using ^" + product + "^";
  if (!ansi) thanks = Padding(20 + product.size()) + thanks;
  screen::ShowText(call.display, thanks, ansi ? first.Centred() : first);

  screen::NewLines(call.display, 1);
  const screen::TextStyle second = screen::Text(screen::kLightCyan).Coded();
  const std::string bbs(platform::TrimBlanks(call.caller.bbsName));
  std::string reload = "Please wait while |" + bbs + "| reloads.";
  if (!ansi) reload = Padding(18 + bbs.size() + 9) + reload;
  screen::ShowText(call.display, reload, ansi ? second.Centred() : second);
  screen::ShowText(call.display, " ", screen::kPlain.Line());
}

// How long the end of a call waits for its last bytes to move before it gives them up.
constexpr int kDrainGiveUpMs = 2000;

void GiveBackPort(Call& call) {
  call.carrierLostHandler = nullptr;
  platform::SerialPort& port = call.machine.port;
  if (!port.IsOpen()) return;
  // The farewell goes out while the caller takes it; a caller who holds the output (XOFF, or
  // no longer reading) does not keep the node, and the drop file is already written.
  port.DrainOutput(kDrainGiveUpMs);
  port.Close();
}

}  // namespace

std::string_view ErrorMessageText(int number) {
  for (const ErrorMessage& message : kErrorMessages) {
    if (message.number == number) return message.text;
  }
  return "Undefined error";
}

std::string ErrorLogLine(int number, int location, const platform::LocalTime& now) {
  return "Portix: ERROR # " + platform::NumberText(number, true) + " " + " in Line" +
         platform::NumberText(location, true) + " " + " ON " + platform::DateText(now) + " AT " +
         platform::ClockText(now);
}

void EndCall(Call& call, std::string_view farewell) {
  call.ending = true;
  call.configFile.reset();
  if (call.localCall) {
    screen::ShowLocal(call.display, "", screen::kPlain.Line());
    screen::ShowLocal(call.display, "Returning you to DOS", screen::kPlain.Line());
    LogEndOfCall(call, "a local call");
  } else {
    if (platform::UpperCase(farewell) == "Y") ShowFarewell(call);
    try {
      SaveDropFile(call);
    } catch (const platform::DosError& error) {
      ReportError(call, error.Number(), error.Location(),
                  std::string("writing the drop file back: ") + error.what());
    }
    switch (call.caller.dropFileType) {
      case dropfiles::DropFileType::None:
        LogEndOfCall(call, "no drop file had been read to write back");
        break;
      case dropfiles::DropFileType::ChainTxt:
      case dropfiles::DropFileType::GtUserBbs:
      case dropfiles::DropFileType::Door32Sys:
        LogEndOfCall(call, "drop file left as the BBS wrote it");
        break;
      default:
        LogEndOfCall(call, "drop file written back");
        break;
    }
  }
  GiveBackPort(call);
  call.machine.console.Present();
  throw platform::ProgramExit{0};
}

void ReportError(Call& call, int errorNumber, int location, std::string_view detail) {
  call.ending = true;
  call.configFile.reset();
  LogTrappedError(call, errorNumber, location, detail);
  if (location >= 10 && location <= 70 && location % 10 == 0) {
    call.door.localMode = 1;
    call.caller.localDisplay = -1;
  }
  const std::string_view message = ErrorMessageText(errorNumber);

  platform::TextScreen& local = call.machine.console.Screen();
  screen::ClearLocal(call.display);
  screen::BeepLocal(call.display);
  screen::BigText(local, "ERROR!",
                  {.fill = "#", .row = 8, .col = 20, .attr = screen::kErrorBanner});
  screen::ShowLocal(call.display, message, screen::kAlert.Blinking().At(20, 20));
  screen::ShowLocal(call.display, "  Aborting.......", screen::kPlain.Line());
  WaitForLocalKey(call, 2);

  try {
    call.machine.files.Append(
        kErrorLogName, ErrorLogLine(errorNumber, location, call.machine.clock.Now()) + "\r\n");
  } catch (const platform::DosError& logError) {
    // The log cannot be written (disk full, read-only directory): the sysop is told on the
    // console, and the door still ends as it always does.
    screen::ShowLocal(
        call.display,
        "PORTIX.ERR could not be written: " + std::string(ErrorMessageText(logError.Number())),
        screen::kPlain.At(22, 20));
    Pause(call, 2);
  }
  LogEndOfCall(call, "drop file left as it was");
  GiveBackPort(call);
  call.machine.console.Present();
  throw platform::ProgramExit{0};
}

}  // namespace doorkit
