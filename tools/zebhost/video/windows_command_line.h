// Windows hands a program one command line, which its C runtime splits into
// arguments again. Quoting each argument for that split lets zebhost start
// ffmpeg without cmd.exe, which would expand %NAME% even inside quotes.
#pragma once

#include <string>

// The argument as it must appear in a command line so that the Microsoft C
// runtime's parser gives it back unchanged.
std::string QuotedWindowsArgument(const std::string& argument);
