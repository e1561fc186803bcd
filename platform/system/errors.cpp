// errno to DOS run-time error numbers.
#include "platform/system/errors.h"

#include <cerrno>

namespace platform {

// Several errno values share one number, so a caller cannot tell from the result which of them
// occurred. Any value not listed, 0 and ENOMEM included, comes back as kDeviceIo, 57.
int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return dos_error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
      return dos_error::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos_error::kDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
      return dos_error::kBadFileName;
    case EISDIR:
      return dos_error::kPathFileAccess;
    default:
      return dos_error::kDeviceIo;
  }
}

}  // namespace platform
