/*
 * Derives numeric defaults and the Markdown table from the rows of kRevealProperties, keeping
 * their order.
 */
#include "mlt/transition_properties.h"

#include <cstdlib>

// The null check comes first because strtod may not be given null, which progress's row holds.
double DefaultNumberOf(const PropertyRow& row) { return row.byDefault ? std::strtod(row.byDefault, nullptr) : 0.0; }

std::string PropertyTableMarkdown() {
    std::string table = "| Property | Meaning | Unset, empty | Out of range | NaN |\n|---|---|---|---|---|\n";
    for (const PropertyRow& row : kRevealProperties) {
        table += std::string("| `") + row.name + "` | " + row.meaning + " | " + row.whenUnset + " | " +
                 row.whenOutOfRange + " | " + row.whenNotANumber + " |\n";
    }
    return table;
}
