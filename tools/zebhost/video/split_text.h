// Text cut into parts at a separator, for option values and ffprobe's lines.
#pragma once

#include <string>
#include <vector>

// "a,b,,c" at ',' gives "a", "b", "", "c"; text without the separator is one
// part, empty text one empty part.
inline std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t found = text.find(separator, start);
        parts.push_back(text.substr(start, found - start));
        if (found == std::string::npos) return parts;
        start = found + 1;
    }
}
