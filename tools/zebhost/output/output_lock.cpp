/*
 * Guards a temporary file with an flock on an open descriptor, which OutputLock carries until
 * UnlockTemporaryFile closes it.
 */
#include "tools/zebhost/output/output_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool LockTemporaryFile(const std::string& temporaryPath, const std::string& path, OutputLock* lock,
                       std::string* error) {
    // Opened without O_TRUNC, because another job may be writing this file and the lock is not yet
    // held. O_CLOEXEC keeps the descriptor out of programs started later, which would otherwise
    // hold the lock on.
    int file = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    while (flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Saved before close, which may change errno.
        int reason = errno;
        close(file);
        *error = reason == EWOULDBLOCK ? "another zebhost is writing " + path + " (into " + temporaryPath +
                                             "); wait for it or choose another --out"
                                       : "cannot lock " + temporaryPath + ": " + std::strerror(reason);
        return false;
    }
    lock->file = file;
    return true;
}

void UnlockTemporaryFile(OutputLock* lock) {
    // Closing the descriptor releases the lock and leaves the file in place. The -1 makes a second
    // call harmless.
    if (lock->file >= 0) close(lock->file);
    lock->file = -1;
}
