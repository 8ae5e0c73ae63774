// Programs found as a shell finds them, in the folders of PATH.
#pragma once

#include <string>

// Full path of program (".exe" added on Windows) in a folder of PATH.
bool FindOnPath(const std::string& program, std::string* path);
