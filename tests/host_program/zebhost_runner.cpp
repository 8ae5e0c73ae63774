/*
 * Runs zebhost as a child process and returns its exit code with the text of both output streams.
 * The child writes straight into two files in the scratch folder, which are read back once it has
 * ended, so no pipe can fill up and block it. Windows has a single blocking Run; elsewhere Run is
 * Start followed by Wait, and the same two halves serve tests that act on the process while it
 * runs. Calls that share a scratch folder share the two files, and each start truncates them.
 */
#include "tests/host_program/zebhost_runner.h"

#include <fstream>
#include <iterator>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

std::string ReadText(const std::string& path) {
    // A file that can't be opened reads as empty text, so a failed start gives empty output rather
    // than an error here.
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Windows programs end their lines in CR LF.
    std::string plain;
    for (char c : text) {
        if (c != '\r') plain += c;
    }
    return plain;
}

std::string ZebhostPath() {
    std::string path = ZEBHOST_PATH;
#ifdef _WIN32
    // A Unix path from the build: drive Z: is the Unix root under Wine.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
#endif
    return path;
}

#ifdef _WIN32
HANDLE OpenOutputFile(const std::string& path) {
    // The TRUE makes the handle inheritable; without it the child could not use the file as its
    // output.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

int Run(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath) {
    std::string commandLine = "\"" + ZebhostPath() + "\"";
    for (const std::string& arg : args) commandLine += " \"" + arg + "\"";
    HANDLE out = OpenOutputFile(outPath);
    HANDLE err = OpenOutputFile(errPath);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes a non-const pointer, so it gets a writable copy with its own
    // terminating zero.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                  &process);
    // The child holds its own inherited handles by now, so the parent's are closed whether or not
    // the start succeeded.
    CloseHandle(out);
    CloseHandle(err);
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(code);
}
#else
long Start(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath) {
    std::string program = ZebhostPath();
    // The pointers borrow from program and args, which both outlive the execv call. Building the
    // array before the fork leaves the child with little more than system calls to make.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        execv(program.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and stream buffers copied
        // from the test process, which would otherwise run or be flushed twice.
        _exit(127);
    }
    return child;
}

int Wait(long child) {
    int status = 0;
    if (child < 0 || waitpid(static_cast<pid_t>(child), &status, 0) < 0) return -1;
    // A child ended by a signal has no exit code and reports -1, the same as a failed fork or
    // wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Run(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath) {
    return Wait(Start(args, outPath, errPath));
}
#endif

std::string OutPath(const std::string& scratchFolder) { return scratchFolder + "/zebhost-stdout.txt"; }
std::string ErrPath(const std::string& scratchFolder) { return scratchFolder + "/zebhost-stderr.txt"; }

ProgramResult Collect(int exitCode, const std::string& scratchFolder) {
    ProgramResult result;
    result.exitCode = exitCode;
    result.standardOutput = ReadText(OutPath(scratchFolder));
    result.standardError = ReadText(ErrPath(scratchFolder));
    return result;
}

}  // namespace

ProgramResult RunZebhost(const std::vector<std::string>& args, const std::string& scratchFolder) {
    // Run is an argument of Collect, so the child has ended before the files are read.
    return Collect(Run(args, OutPath(scratchFolder), ErrPath(scratchFolder)), scratchFolder);
}

#ifndef _WIN32
long StartZebhost(const std::vector<std::string>& args, const std::string& scratchFolder) {
    return Start(args, OutPath(scratchFolder), ErrPath(scratchFolder));
}

ProgramResult FinishZebhost(long pid, const std::string& scratchFolder) { return Collect(Wait(pid), scratchFolder); }
#endif

std::string ZebhostFolder() {
    std::string path = ZebhostPath();
    // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, which gives an empty
    // folder.
    return path.substr(0, path.find_last_of("\\/") + 1);
}
