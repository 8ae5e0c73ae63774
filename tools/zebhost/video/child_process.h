// Other programs (ffmpeg, ffprobe) run with an argument vector, never through
// a shell, so that no path is ever read as shell syntax. POSIX only: the
// Windows build reads no video.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ChildProcess {
    long pid = -1;
    int input = -1;   // our end of the child's standard input, or -1
    int output = -1;  // our end of the child's standard output, or -1
    int errors = -1;  // a nameless file holding its standard error, or -1
};

enum class ChildPipes { None, Input, Output };

// Starts program (a full path) with args; the chosen stream is a pipe, the
// others go to /dev/null, and so does standard error unless keepErrors
// keeps it for FinishChild.
bool StartChild(const std::string& program, const std::vector<std::string>& args, ChildPipes pipes, ChildProcess* child,
                std::string* error, bool keepErrors = false);

// Reads exactly size bytes; false at the end of the stream or on an error.
bool ReadFromChild(ChildProcess* child, std::uint8_t* bytes, std::size_t size);
bool WriteToChild(ChildProcess* child, const std::uint8_t* bytes, std::size_t size);

// Closes our pipe ends and waits: the exit status, or -1 if it did not exit.
// errorText, if given, receives what a child started with keepErrors wrote
// to its standard error.
int FinishChild(ChildProcess* child, std::string* errorText = nullptr);
// Asks a child to stop and waits for it; errorText as for FinishChild.
void StopChild(ChildProcess* child, std::string* errorText = nullptr);

// Runs program to the end, collecting its standard output and error.
struct ChildResult {
    int status = -1;
    std::string output;
    std::string errorText;
};
bool RunChild(const std::string& program, const std::vector<std::string>& args, ChildResult* result,
              std::string* error);
