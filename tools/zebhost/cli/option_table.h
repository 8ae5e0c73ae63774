// The one table of zebhost's options: each option's names, value, check
// and help, written once. Parsing (options.cpp), --help and the README's
// table (usage_text.cpp) all read it.
#pragma once

#include <string>

#include "tools/zebhost/cli/options.h"

enum class OptionGroup { Clips, Transition, Output };

// One option, written once: its names, its value, how the value is checked
// and stored, and its help.
struct OptionRow {
    const char* name;       // "--centre"
    const char* otherName;  // another spelling ("--center", "-h"), or null
    const char* value;      // what the value looks like ("X,Y"), or null for a flag
    OptionGroup group;
    const char* help;  // one paragraph; --help wraps it
    // Checks value and stores it; false with a one-line error. given is the
    // name as typed.
    bool (*store)(const std::string& given, const std::string& value, HostOptions* options, std::string* error);
    // Whether one transition of a join can have its own value.
    bool perTransition = false;
};

struct OptionRows {
    const OptionRow* first;
    const OptionRow* last;
    const OptionRow* begin() const { return first; }
    const OptionRow* end() const { return last; }
};
// In the order --help lists them, group by group.
OptionRows AllOptions();

// The row for a name as typed, either spelling; null for none.
const OptionRow* FindOption(const std::string& name);

// "-h, --help", "--centre, --center X,Y".
std::string OptionSpelling(const OptionRow& row);
