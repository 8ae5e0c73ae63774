// The README's option table is the program's own, written out: this fails
// when either changes alone, and prints the table to paste.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/zebhost/cli/usage_text.h"

TEST(ReadmeOptionTable, IsTheProgramsTable) {
    std::ifstream file(REVEAL_SOURCE_DIR "/README.md");
    ASSERT_TRUE(file) << "cannot read " REVEAL_SOURCE_DIR "/README.md";
    std::stringstream readme;
    readme << file.rdbuf();
    const std::string table = OptionTableMarkdown();
    EXPECT_NE(readme.str().find(table), std::string::npos)
        << "README.md does not hold zebhost's option table; the table reads:\n"
        << table;
}
