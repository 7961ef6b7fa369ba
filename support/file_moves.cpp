/*
 * Tries the platform's exclusive rename first, where the check and the move are one step, and
 * falls back to a hard link.
 */
#include "support/file_moves.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantoro {

Result<bool> rename_without_replacing(const std::string& from, const std::string& to) {
#ifdef __APPLE__
    if (renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0) return true;
#else
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
#endif
    if (errno == EEXIST) return false;
    // Only these four errors lead on to the link; others are reported at once.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return make_error(std::string("cannot move it into place: ") + std::strerror(errno));
    // A file system without an exclusive rename: a hard link never replaces either.
    if (link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        return make_error(std::string("cannot move it into place: ") + std::strerror(errno));
    }
    // Until this call both names refer to the same file.
    unlink(from.c_str());
    return true;
}

}  // namespace vantoro
