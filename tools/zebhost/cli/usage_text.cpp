/*
 * Builds the --help text and a Markdown table from the same option rows. Both walk the groups in a
 * fixed order and pick each group's rows out of the whole table, so a new row shows up in both
 * without a change here. UsageText sets the help in a column beside the names, and AppendWrapped
 * breaks it into lines.
 */
#include "tools/zebhost/cli/usage_text.h"

#include <cstddef>

#include "tools/zebhost/cli/option_table.h"

namespace {

const char* GroupTitle(OptionGroup group) {
    switch (group) {
    case OptionGroup::Clips:
        return "Clips (default: two generated moving test clips, \"A\" and \"B\"):";
    case OptionGroup::Transition:
        return "Transition:";
    case OptionGroup::Output:
        break;
    }
    return "Output:";
}

// Appends text in lines of at most width columns, each after indent spaces;
// the first continues the line already at column.
void AppendWrapped(std::string* out, const std::string& text, std::size_t column, std::size_t indent,
                   std::size_t width) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::size_t wordLength = end - start;
        // Past the indent means the line already has a word, so a space or a break is due. A word
        // too long for any line is still written whole.
        const bool lineBegun = column > indent;
        // The 1 is the space before the word: at width 80, ten letters still fit after column 69
        // but not after 70.
        if (lineBegun && column + 1 + wordLength > width) {
            *out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (lineBegun) {
            *out += ' ';
            ++column;
        }
        out->append(text, start, wordLength);
        column += wordLength;
        start = end + 1;
    }
    *out += '\n';
}

}  // namespace

std::string UsageText() {
    constexpr std::size_t kHelpColumn = 28;
    constexpr std::size_t kWidth = 80;
    std::string text =
        "usage: zebhost join [options] [--] CLIP CLIP [CLIP...] --out FILE\n"
        "       zebhost luma-map --size WxH [--centre X,Y] [--reverse] [--for HOST]\n"
        "                        --out FILE\n"
        "       zebhost [options]\n"
        "join writes one finished video: each clip up to its transition into the next,\n"
        "the transition through the effect module, and so on to the end of the last\n"
        "clip, the sound crossing over the same spans (native build; needs ffmpeg on\n"
        "PATH). A clip is a video or a still image, held for --still-duration.\n"
        "Without join, zebhost renders only the transition, as PNG frames. In a join,\n"
        "-- ends the options: every later argument is a clip. luma-map writes the shape\n"
        "as one grey picture whose codes are chosen for the host's own comparison, so\n"
        "that its luma transition shows the mask at its progress (native build).\n";
    for (OptionGroup group : {OptionGroup::Clips, OptionGroup::Transition, OptionGroup::Output}) {
        text += std::string(group == OptionGroup::Clips ? "\n" : "") + GroupTitle(group) + "\n";
        for (const OptionRow& row : AllOptions()) {
            if (row.group != group) continue;
            std::string left = "  " + OptionSpelling(row);
            std::size_t column = left.size();
            text += left;
            // Keeps at least two spaces between names and help: 26 columns of names still share
            // the line, while 27 push the help onto the next one.
            if (column + 1 >= kHelpColumn) {
                text += "\n";
                column = 0;
            }
            text += std::string(kHelpColumn - column, ' ');
            AppendWrapped(&text, row.help, kHelpColumn, kHelpColumn, kWidth);
        }
    }
    return text;
}

std::string OptionTableMarkdown() {
    std::string table = "| Option | What it does |\n|---|---|\n";
    for (OptionGroup group : {OptionGroup::Clips, OptionGroup::Transition, OptionGroup::Output}) {
        for (const OptionRow& row : AllOptions()) {
            if (row.group != group) continue;
            std::string spelling;
            // A bare '|' would end the table cell, so values such as auto|sse|fpu need it escaped.
            for (char character : OptionSpelling(row)) spelling += character == '|' ? "\\|" : std::string(1, character);
            table += "| `" + spelling + "` | " + row.help + " |\n";
        }
    }
    return table;
}
