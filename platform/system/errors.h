// Run-time failures and program exit. Every failure of the platform layer is a DOS run-time
// error number, the number the door's error trap shows and logs; operations that end the
// program unwind to the entry point as ProgramExit so files close and the terminal is
// restored on the way out.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The run-time error numbers the layer reports.
namespace dos_error {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIo = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace dos_error

class DosError : public std::runtime_error {
 public:
  explicit DosError(int number, const std::string& what = {})
      : std::runtime_error(what.empty() ? "DOS error " + std::to_string(number) : what),
        number_(number) {}
  DosError(int number, int location, const std::string& what) : DosError(number, what) {
    location_ = location;
  }
  int Number() const { return number_; }
  // Where in the door the failure happened (the error log's "Line"); 0 when not given.
  int Location() const { return location_; }

 private:
  int number_;
  int location_ = 0;
};

// errno after a failed file operation, as a DOS run-time error number.
int DosErrorFromErrno(int err);

// Thrown by the operations that never return (end of call, error trap, start-up refusals).
struct ProgramExit {
  int code = 0;
};

}  // namespace platform
