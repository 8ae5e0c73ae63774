// Runs the zebhost program built beside the tests and collects what it said.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int exitCode = -1;
    std::string standardOutput;
    std::string standardError;
};

// Runs zebhost with args in the current folder; its output streams go
// through files in scratchFolder.
ProgramResult RunZebhost(const std::vector<std::string>& args, const std::string& scratchFolder);

// The folder holding zebhost (and, in the Windows build, the module and the
// host DLLs), ending in a separator.
std::string ZebhostFolder();
