// zebhost's option table as text: the --help page, and the README's table.
#pragma once

#include <string>

// The --help text.
std::string UsageText();
// The option table as the README shows it, in Markdown.
std::string OptionTableMarkdown();
