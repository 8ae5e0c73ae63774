#include "tools/zebhost/video/windows_command_line.h"

std::string QuotedWindowsArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each one is doubled,
        // and the quote itself is escaped.
        if (c == '"') quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes stand before the closing quote.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}
