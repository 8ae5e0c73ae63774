// One writer per output file: the temporary file a join writes is held
// under an exclusive lock while ffmpeg writes into it, so that a second job
// on the same --out is refused instead of writing over the first one's
// file. The lock goes with the process, so a job that died leaves none.
// POSIX only.
#pragma once

#include <string>

struct OutputLock {
    int file = -1;
};

// Creates (or opens) temporaryPath and locks it. Fails with the system's
// reason when it cannot be written, and with "another zebhost is writing
// path" when another process holds it; then the file is not ours to remove.
bool LockTemporaryFile(const std::string& temporaryPath, const std::string& path, OutputLock* lock, std::string* error);

void UnlockTemporaryFile(OutputLock* lock);
