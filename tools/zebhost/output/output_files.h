// Everything one run writes, so that a failed run leaves nothing behind:
// each file is written under a temporary name and renamed into place, and
// on failure every file and folder this run made is removed again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OutputFiles {
    std::vector<std::string> files;    // renamed into place by this run
    std::vector<std::string> folders;  // created by this run, parents first
};

// Creates folder and its missing parents, remembering the ones it made.
bool MakeFolder(OutputFiles* outputs, const std::string& folder, std::string* error);

// The temporary name a file is written under before it is renamed.
std::string TemporaryName(const std::string& path);

// Writes bytes to TemporaryName(path), then renames it to path.
bool WriteFileAtomically(OutputFiles* outputs, const std::string& path, const std::vector<std::uint8_t>& bytes,
                         std::string* error);

// Renames a finished temporary file (written by another program) into place.
bool MoveIntoPlace(OutputFiles* outputs, const std::string& temporaryPath, const std::string& path, std::string* error);

// Removes a file if it exists; errors are ignored.
void RemoveIfPresent(const std::string& path);

// Removes every file and folder recorded, newest first.
void DiscardOutputs(OutputFiles* outputs);
