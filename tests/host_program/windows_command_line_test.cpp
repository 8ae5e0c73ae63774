/*
 * Checks that arguments quoted for a Windows command line survive the C runtime's parsing. The
 * round-trip test joins quoted arguments into one line, splits that line with a local model of the
 * runtime's rules and compares the result with the originals. A second test pins the exact text
 * for arguments that need no quotes and for the empty one. The model is plain standard C++, so the
 * splitting itself needs no Windows runtime.
 */
#include "tools/zebhost/video/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The Microsoft C runtime's split of a command line into arguments: 2n
// backslashes before a quote give n and toggle quoting, 2n+1 give n and a
// literal quote, other backslashes stand as they are.
std::vector<std::string> SplitLikeTheCRuntime(const std::string& line) {
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at == line.size()) break;
        std::string argument;
        bool quoted = false;
        while (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t'))) {
            std::size_t backslashes = 0;
            while (at < line.size() && line[at] == '\\') ++backslashes, ++at;
            // Three backslashes and a quote add one backslash and a literal quote; two backslashes
            // and a quote add one backslash and flip quoting.
            if (at < line.size() && line[at] == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) argument += '"';
                else
                    quoted = !quoted;
                ++at;
            } else {
                argument.append(backslashes, '\\');
                // The blank check is repeated because a run of backslashes may have stopped at an
                // unquoted blank, which has to end the argument rather than join it.
                if (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t'))) argument += line[at++];
            }
        }
        // Pushed even when empty, so a bare pair of quotes counts as an argument.
        arguments.push_back(argument);
    }
    return arguments;
}

TEST(WindowsCommandLine, EveryArgumentComesBackUnchanged) {
    const std::vector<std::string> arguments = {"ffmpeg.exe",
                                                "-y",
                                                "",
                                                "two words",
                                                "C:\\Program Files\\ffmpeg\\bin\\ffmpeg.exe",
                                                "file:C:\\out dir\\",
                                                "trailing\\\\",
                                                "a\"b",
                                                "\\\"",
                                                "\"",
                                                "%COMSPEC% & del x",
                                                "pad=ceil(iw/2)*2:ceil(ih/2)*2",
                                                "tab\there",
                                                "\\\\server\\share\\frame_%04d.png"};
    std::string line;
    // The space after the last argument adds nothing, since the splitter stops when only blanks
    // remain.
    for (const std::string& argument : arguments) line += QuotedWindowsArgument(argument) + " ";
    EXPECT_EQ(SplitLikeTheCRuntime(line), arguments) << line;
}

TEST(WindowsCommandLine, PlainArgumentsStayUnquoted) {
    EXPECT_EQ(QuotedWindowsArgument("-loglevel"), "-loglevel");
    EXPECT_EQ(QuotedWindowsArgument("C:\\dir\\x.png"), "C:\\dir\\x.png");
    EXPECT_EQ(QuotedWindowsArgument(""), "\"\"");
}

}  // namespace
