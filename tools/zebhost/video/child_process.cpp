/*
 * Runs another program with its standard streams wired to pipes, /dev/null or a nameless file.
 * StartChild leaves the child running with at most one pipe, over which ReadFromChild or
 * WriteToChild moves whole blocks; FinishChild or StopChild must follow to close the descriptors
 * and collect the exit status. RunChild does it all in one call and gathers both output streams as
 * text. The descriptors opened here are close-on-exec, and Spawn copies just the needed ones to 0,
 * 1 and 2 in the child.
 */
#include "tools/zebhost/video/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The pointers lead into program and args, which must outlive the result. The closing null ends
// the list: "ffmpeg" with {"-i", "a.mp4"} gives four entries.
std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Storing -1 makes a second call harmless; closing the same number twice could hit a descriptor
// opened since.
void CloseIfOpen(int* descriptor) {
    if (*descriptor >= 0) close(*descriptor);
    *descriptor = -1;
}

// A child that stops reading must give us an error, not kill us.
void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

bool Spawn(const std::string& program, const std::vector<std::string>& args, int input, int output, int errorOutput,
           long* pid, std::string* error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, errorOutput, 2);
    std::vector<char*> argv = ArgumentVector(program, args);
    pid_t started = -1;
    // posix_spawn returns the error number itself, so errno is not consulted.
    int code = posix_spawn(&started, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    *pid = started;
    if (code != 0) {
        *error = "cannot run " + program + ": " + std::strerror(code);
        return false;
    }
    return true;
}

int WaitFor(long pid) {
    int status = 0;
    // A signal can interrupt the wait, so EINTR tries again. A child that exits with 3 gives 3;
    // one ended by a signal gives -1.
    while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file without a name, so that nothing is left behind however we end.
int NamelessFile() {
    char name[] = "/tmp/zebhost-errors-XXXXXX";
    int file = mkostemp(name, O_CLOEXEC);
    if (file >= 0) unlink(name);
    return file;
}

std::string ReadWholeFile(int file) {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    while (true) {
        // The child's copy of the descriptor shares its file offset, which the child's writing
        // left at the end. Giving the offset explicitly reads from 0 regardless.
        ssize_t got = pread(file, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
    return text;
}

}  // namespace

bool StartChild(const std::string& program, const std::vector<std::string>& args, ChildPipes pipes, ChildProcess* child,
                std::string* error, bool keepErrors) {
    IgnoreBrokenPipes();
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) {
        *error = std::string("cannot open /dev/null: ") + std::strerror(errno);
        return false;
    }
    int ends[2] = {-1, -1};
    // Without close-on-exec a second child could inherit this pipe's write end and hold it open,
    // and the reader would not see the end of the stream.
    if (pipes != ChildPipes::None && pipe2(ends, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        close(null);
        return false;
    }
    // Frames are megabytes; a larger pipe takes one in fewer handovers.
    if (pipes != ChildPipes::None) fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
    int input = pipes == ChildPipes::Input ? ends[0] : null;
    int output = pipes == ChildPipes::Output ? ends[1] : null;
    // If no file can be made this is -1, and standard error goes to /dev/null as if keepErrors
    // were not set.
    child->errors = keepErrors ? NamelessFile() : -1;
    bool started = Spawn(program, args, input, output, child->errors >= 0 ? child->errors : null, &child->pid, error);
    close(null);
    if (pipes == ChildPipes::Input) {
        // Our copy of the child's end must go: with a reader left in this process, writing after
        // the child's death would fill the pipe and block instead of failing.
        close(ends[0]);
        child->input = ends[1];
    } else if (pipes == ChildPipes::Output) {
        close(ends[1]);
        child->output = ends[0];
    }
    if (!started) {
        CloseIfOpen(&child->input);
        CloseIfOpen(&child->output);
        CloseIfOpen(&child->errors);
        child->pid = -1;
    }
    return started;
}

// A pipe hands over what it has: of 100000 bytes a first read may bring 65536, leaving 34464 for
// the next. On false the buffer may be partly filled.
bool ReadFromChild(ChildProcess* child, std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t got = read(child->output, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteToChild(ChildProcess* child, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t put = write(child->input, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

int FinishChild(ChildProcess* child, std::string* errorText) {
    // Closing first lets the child see the end of its input, or a broken pipe on its output;
    // otherwise it could block while we wait for it.
    CloseIfOpen(&child->input);
    CloseIfOpen(&child->output);
    int status = -1;
    if (child->pid >= 0) status = WaitFor(child->pid);
    child->pid = -1;
    // Read after the wait, when the child has written its last message.
    if (errorText != nullptr && child->errors >= 0) *errorText = ReadWholeFile(child->errors);
    CloseIfOpen(&child->errors);
    return status;
}

void StopChild(ChildProcess* child, std::string* errorText) {
    if (child->pid >= 0) kill(static_cast<pid_t>(child->pid), SIGTERM);
    FinishChild(child, errorText);
}

bool RunChild(const std::string& program, const std::vector<std::string>& args, ChildResult* result,
              std::string* error) {
    IgnoreBrokenPipes();
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        close(out[0]);
        close(out[1]);
        return false;
    }
    int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    long pid = -1;
    bool started = null >= 0 && Spawn(program, args, null, out[1], err[1], &pid, error);
    if (null < 0) *error = std::string("cannot open /dev/null: ") + std::strerror(errno);
    if (null >= 0) close(null);
    // Our write ends must be closed before the loop, or read would not report the end of either
    // stream.
    close(out[1]);
    close(err[1]);
    // Both streams at once, so that neither can fill up and stall the child.
    pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&result->output, &result->errorText};
    int streamsOpen = started ? 2 : 0;
    while (streamsOpen > 0) {
        if (poll(streams, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            char buffer[4096];
            ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                // poll skips negative descriptors, so -1 retires a finished stream; out[0] and
                // err[0] still hold the numbers to close.
                streams[i].fd = -1;
                --streamsOpen;
            } else {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    close(out[0]);
    close(err[0]);
    if (!started) return false;
    // True means the program ran, not that it succeeded; for that the caller looks at status.
    result->status = WaitFor(pid);
    return true;
}
