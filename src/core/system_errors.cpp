#include "core/system_errors.h"

#include <cerrno>

#include "core/error_numbers.h"

namespace kitvu {

namespace {

using namespace errorNumber;

constexpr SystemErrorRow table[] = {
    {ENOENT, fileNotFound, 0},
    {ENOTDIR, pathNotFound, 0},
    {ELOOP, pathNotFound, 0},
    {EACCES, pathFileAccessError, 0},
    {EPERM, pathFileAccessError, 0},
    {EISDIR, pathFileAccessError, 0},
    {EBADF, pathFileAccessError, 0},
    // A write-protected disk, and a lock or sharing violation.
    {EROFS, permissionDenied, 0},
    {EBUSY, permissionDenied, 0},
    {ETXTBSY, permissionDenied, 0},
    {EAGAIN, permissionDenied, 0},
    // A disk without room: for a new name, the folder cannot take it.
    {ENOSPC, diskFull, tooManyFiles},
    {EDQUOT, diskFull, tooManyFiles},
    {EFBIG, diskFull, 0},
    {EMFILE, tooManyFiles, 0},
    {ENFILE, tooManyFiles, 0},
    {ENAMETOOLONG, badFileName, 0},
    // A FIFO without a reader, a device that is not there.
    {ENXIO, deviceUnavailable, 0},
    {ENODEV, deviceUnavailable, 0},
    {ENOMEDIUM, diskNotReady, 0},
    {EMEDIUMTYPE, diskMediaError, 0},
    {EIO, deviceIoError, 0},
    // A FIFO whose reader went away while the art was written.
    {EPIPE, deviceIoError, 0},
};

}  // namespace

std::span<const SystemErrorRow> systemErrorTable() {
    return table;
}

std::int16_t errorNumberOfSystemError(int error, FileAct act) {
    for (const SystemErrorRow& row : table) {
        if (row.error == error) {
            return act == FileAct::create && row.whenCreating != 0 ? row.whenCreating : row.number;
        }
    }
    return deviceIoError;
}

}  // namespace kitvu
