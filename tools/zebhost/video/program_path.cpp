/*
 * Walks the folders of PATH from left to right, so the first one holding a regular file of that
 * name wins.
 */
#include "tools/zebhost/video/program_path.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

#ifdef _WIN32
constexpr char kPathSeparator = ';';
constexpr const char* kProgramSuffix = ".exe";
#else
constexpr char kPathSeparator = ':';
constexpr const char* kProgramSuffix = "";
#endif

}  // namespace

bool FindOnPath(const std::string& program, std::string* path) {
    const char* searchPath = std::getenv("PATH");
    if (searchPath == nullptr) return false;
    std::string folders = searchPath;
    std::size_t start = 0;
    // The last folder has no separator after it: end becomes size(), start becomes size() + 1, and
    // the loop ends.
    while (start <= folders.size()) {
        std::size_t end = folders.find(kPathSeparator, start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / (program + kProgramSuffix);
            std::error_code code;
            // With an error code passed in, a folder that cannot be examined counts as no match
            // instead of throwing.
            if (std::filesystem::is_regular_file(candidate, code)) {
                *path = candidate.string();
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}
