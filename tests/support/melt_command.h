// melt run as the tests run it: one command line that writes one output
// file, or a folder of numbered frames.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Whether melt wrote anything at output: a file that is not empty, or a
// folder with at least one file.
inline bool MeltWroteSomething(const std::filesystem::path& output) {
    std::error_code error;
    if (std::filesystem::is_directory(output, error))
        return std::filesystem::directory_iterator(output, error) != std::filesystem::directory_iterator();
    return std::filesystem::exists(output, error) && std::filesystem::file_size(output, error) > 0;
}

// Runs the shell command and returns its status. On a loaded machine melt
// 7.12 now and then ends at once with status 0 having written nothing
// (here 2 to 10 runs in 150 with 16 at once, for MLT's own transitions
// too), so such a run is made again, up to three in all. Every other
// outcome is the test's to judge.
inline int RunMelt(const std::string& command, const std::filesystem::path& output) {
    int status = 0;
    for (int run = 0; run < 3; ++run) {
        status = std::system(command.c_str());
        if (status != 0 || MeltWroteSomething(output)) break;
    }
    return status;
}
