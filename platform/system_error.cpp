#include "platform/system_error.h"

#include <cerrno>

namespace tarnwick {

namespace {
thread_local std::uint32_t lastError = kErrorSuccess;
}

std::uint32_t LastSystemError() { return lastError; }

void SetLastSystemError(std::uint32_t code) { lastError = code; }

std::uint32_t SystemErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
        case 0: return kErrorSuccess;
        case ENOENT: return kErrorFileNotFound;
        case ENOTDIR: return kErrorPathNotFound;
        case EMFILE:
        case ENFILE: return kErrorTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR: return kErrorAccessDenied;
        case EBADF: return kErrorInvalidHandle;
        case ENOMEM: return kErrorNotEnoughMemory;
        case EROFS: return kErrorWriteProtect;
        case EIO: return kErrorReadFault;
        case ETXTBSY:
        case EBUSY: return kErrorSharingViolation;
        case EEXIST: return kErrorFileExists;
        case EINVAL: return kErrorInvalidParameter;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kErrorDiskFull;
        case ENAMETOOLONG: return kErrorFilenameTooLong;
        case ENOTEMPTY: return kErrorDirNotEmpty;
        default: return kErrorAccessDenied;
    }
}

}  // namespace tarnwick
