/*
 * Keeps a record of the files and folders a run puts on disk, so that the run can be undone. Data
 * goes to a temporary file first and reaches its real name by a rename, which is when it enters
 * the record. DiscardOutputs walks the record backwards, files before folders. The caller has to
 * pass the same OutputFiles to every step of a run, and calls DiscardOutputs itself when a later
 * step fails.
 */
#include "tools/zebhost/output/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// Replaces an existing file, as std::rename does on POSIX but not on Windows.
bool RenameReplacing(const std::string& from, const std::string& to, std::string* reason) {
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    *reason = "error " + std::to_string(GetLastError());
    return false;
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    *reason = std::strerror(errno);
    return false;
#endif
}

}  // namespace

bool MakeFolder(OutputFiles* outputs, const std::string& folder, std::string* error) {
    // Filled from the deepest folder upwards: for a/b/c with only a present it holds a/b/c, then
    // a/b. The walk stops at the first path that exists, or when a relative path runs out of
    // parents.
    std::vector<fs::path> missing;
    std::error_code code;
    for (fs::path path = fs::path(folder); !path.empty(); path = path.parent_path()) {
        if (fs::exists(path, code)) {
            if (!fs::is_directory(path, code)) {
                *error = "cannot create folder " + folder + ": " + path.string() + " is not a folder";
                return false;
            }
            break;
        }
        missing.push_back(path);
        // A root is its own parent, so without this a missing root would loop forever.
        if (path == path.parent_path()) break;
    }
    // Backwards, so that a parent exists before its child is created.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // A false result without an error code means the folder is already there, as happens for a
        // name with a trailing slash; that is no failure.
        if (!fs::create_directory(*it, code) && code) {
            *error = "cannot create folder " + it->string() + ": " + code.message();
            return false;
        }
        outputs->folders.push_back(it->string());
    }
    return true;
}

std::string TemporaryName(const std::string& path) { return path + ".partial"; }

bool WriteFileAtomically(OutputFiles* outputs, const std::string& path, const std::vector<std::uint8_t>& bytes,
                         std::string* error) {
    const std::string temporary = TemporaryName(path);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can first show up here.
    // The file is closed even after a short write.
    bool closed = std::fclose(file) == 0;
    // Emptiness is tested separately because writing zero bytes counts as a complete write above.
    if (!written || !closed || bytes.empty()) {
        *error = "cannot write " + path + ": " + (bytes.empty() ? "nothing to write" : "write error");
        RemoveIfPresent(temporary);
        return false;
    }
    // Until this rename, an earlier file at path keeps its old content.
    return MoveIntoPlace(outputs, temporary, path, error);
}

bool MoveIntoPlace(OutputFiles* outputs, const std::string& temporaryPath, const std::string& path,
                   std::string* error) {
    std::string reason;
    // The temporary file is removed when the rename fails, so the caller has nothing to clean up
    // in either case.
    if (!RenameReplacing(temporaryPath, path, &reason)) {
        *error = "cannot rename " + temporaryPath + " to " + path + ": " + reason;
        RemoveIfPresent(temporaryPath);
        return false;
    }
    outputs->files.push_back(path);
    return true;
}

void RemoveIfPresent(const std::string& path) {
    // The error code overload keeps fs::remove from throwing; the code itself is dropped.
    std::error_code code;
    fs::remove(fs::path(path), code);
}

void DiscardOutputs(OutputFiles* outputs) {
    // Files go first, since a folder that still holds them could not be removed; the folders then
    // go children before parents.
    for (auto it = outputs->files.rbegin(); it != outputs->files.rend(); ++it) RemoveIfPresent(*it);
    for (auto it = outputs->folders.rbegin(); it != outputs->folders.rend(); ++it) {
        std::error_code code;
        fs::remove(fs::path(*it), code);  // only if empty: someone else's files stay
    }
    outputs->files.clear();
    outputs->folders.clear();
}
