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

#ifndef _WIN32
// Starts zebhost without waiting, for a test that signals it: its process id.
long StartZebhost(const std::vector<std::string>& args, const std::string& scratchFolder);
// Waits for a zebhost that StartZebhost started and collects what it said.
ProgramResult FinishZebhost(long pid, const std::string& scratchFolder);
#endif

// The folder holding zebhost (and, in the Windows build, the module and the
// host DLLs), ending in a separator.
std::string ZebhostFolder();
