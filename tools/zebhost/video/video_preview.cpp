/*
 * Runs ffmpeg over an image sequence and waits for it; the platform branches share one argument
 * list and leave a status for the same final check.
 */
#include "tools/zebhost/video/video_preview.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "h264_output_arguments.h"

#ifdef _WIN32
#include <process.h>

#include "tools/zebhost/video/windows_command_line.h"
#else
#include "tools/zebhost/video/child_process.h"
#endif

bool EncodeVideo(const std::string& ffmpeg, const std::string& framePattern, int frameCount, double fps,
                 const std::string& temporaryPath, std::string* error) {
    char rate[32];
    // %g keeps six significant digits: 30000/1001 becomes "29.97", 24.0 becomes "24".
    std::snprintf(rate, sizeof rate, "%g", fps);
    // An argument list, so that no folder name is read as shell syntax.
    std::vector<std::string> args = {"-nostdin",   "-y",
                                     "-loglevel",  "error",
                                     "-framerate", rate,
                                     "-i",         "file:" + framePattern,
                                     "-frames:v",  std::to_string(frameCount)};
    // ffmpeg applies options to the next file named, so these must stand between the input and the
    // output path.
    args.insert(args.end(), std::begin(kH264OutputArguments), std::end(kH264OutputArguments));
    args.insert(args.end(), {"-f", "mp4", "file:" + temporaryPath});
#ifndef _WIN32
    ChildProcess child;
    if (!StartChild(ffmpeg, args, ChildPipes::None, &child, error)) return false;
    int status = FinishChild(&child);
#else
    // _spawnv joins its arguments with spaces and runs no shell.
    std::vector<std::string> quoted = {QuotedWindowsArgument(ffmpeg)};
    for (const std::string& arg : args) quoted.push_back(QuotedWindowsArgument(arg));
    std::vector<const char*> argv;
    // Taken only once quoted is complete, since growing it could move the strings and leave these
    // pointers dangling.
    for (const std::string& arg : quoted) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    // The path goes unquoted here because it names the file to start; _P_WAIT returns the exit
    // code, or -1 if nothing started.
    int status = static_cast<int>(_spawnv(_P_WAIT, ffmpeg.c_str(), argv.data()));
#endif
    if (status != 0) {
        *error = "ffmpeg failed (status " + std::to_string(status) + "), no MP4 preview";
        return false;
    }
    return true;
}
