/*
 * Maps the errno of a failed file read or write to a reason worded in the language of s.
 */
#include "files/file_error_reason.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include "l10n/l10n.h"

namespace qf {

std::string fileErrorReason(const S& s, int errorNumber, const QString& path, bool saving) {
    switch (errorNumber) {
        case ENOENT:
        case ENOTDIR:
            // Saving creates the file, so only its folder can be missing.
            if (saving || !QFileInfo(path).dir().exists()) return s.error_folder_missing();
            return s.error_not_found();
        case EACCES:
        case EPERM:
            return s.error_no_permission();
        case EROFS:
            return s.error_read_only();
        case ENOSPC:
        case EDQUOT:
            return s.error_disk_full();
        case EFBIG:
            return s.error_too_large();
        case EISDIR:
            return s.error_is_folder();
        // Any errno not listed above, zero included, gets the general input/output reason.
        default:
            return s.error_io();
    }
}

}  // namespace qf
