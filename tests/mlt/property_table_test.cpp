// The service's property table against what is written from it or beside
// it: transition_reveal.yml (a default, range or type changed in either
// alone fails here), docs/mlt-service.md's table, and the properties the
// constructor sets.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "mlt/transition_properties.h"
#include "service_frames.h"

namespace {

// The empty string after the switch equals none of the type names, so a kind without a case of its
// own fails the type comparison in the metadata test.
const char* YamlType(PropertyKind kind) {
    switch (kind) {
    case PropertyKind::Float:
        return "float";
    case PropertyKind::Integer:
        return "integer";
    case PropertyKind::Boolean:
        return "boolean";
    case PropertyKind::String:
        return "string";
    }
    return "";
}

// A bound of the yml against the row's: both absent, or the same number.
void ExpectBound(mlt_properties parameter, const char* key, double bound, const char* name) {
    const char* text = mlt_properties_get(parameter, key);
    // NaN in a row stands for "no bound", and the yml must then leave the key out altogether. NaN
    // equals nothing, itself included, so it has to be caught before the numeric comparison below.
    if (std::isnan(bound)) {
        EXPECT_EQ(text, nullptr) << name << " " << key;
        return;
    }
    // A failed ASSERT leaves only this helper, before strtod could be handed a null; the calling
    // test goes on with its next check.
    ASSERT_NE(text, nullptr) << name << " " << key;
    EXPECT_EQ(std::strtod(text, nullptr), bound) << name << " " << key;
}

TEST(PropertyTable, IsTheMetadataFile) {
    InitialiseMlt();
    mlt_properties yml = mlt_properties_parse_yaml(REVEAL_MLT_BUILD_DATA_DIR "/reveal/transition_reveal.yml");
    ASSERT_NE(yml, nullptr);
    EXPECT_EQ(std::string(mlt_properties_get(yml, "schema_version")), "7.0");
    auto* formats = static_cast<mlt_properties>(mlt_properties_get_data(yml, "image_formats", nullptr));
    ASSERT_NE(formats, nullptr);
    ASSERT_EQ(mlt_properties_count(formats), 2);
    EXPECT_EQ(std::string(mlt_properties_get_value(formats, 0)), "yuv422");
    EXPECT_EQ(std::string(mlt_properties_get_value(formats, 1)), "rgba");
    auto* parameters = static_cast<mlt_properties>(mlt_properties_get_data(yml, "parameters", nullptr));
    ASSERT_NE(parameters, nullptr);
    // The loop pairs entries with rows by index, so the counts must agree before it starts. The
    // order counts too: two parameters swapped in the yml fail on their identifiers.
    ASSERT_EQ(std::size_t(mlt_properties_count(parameters)), kRevealProperties.size());
    for (int index = 0; index < mlt_properties_count(parameters); ++index) {
        const PropertyRow& row = kRevealProperties[std::size_t(index)];
        auto* parameter = static_cast<mlt_properties>(mlt_properties_get_data_at(parameters, index, nullptr));
        ASSERT_NE(parameter, nullptr);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(mlt_properties_get(parameter, "identifier")), row.name);
        EXPECT_EQ(std::string(mlt_properties_get(parameter, "title")), row.title);
        EXPECT_EQ(std::string(mlt_properties_get(parameter, "type")), YamlType(row.kind));
        // A missing key means not animated, and so does any text other than exactly "yes".
        const char* animation = mlt_properties_get(parameter, "animation");
        EXPECT_EQ(animation != nullptr && std::string(animation) == "yes", row.animated);
        const char* byDefault = mlt_properties_get(parameter, "default");
        if (row.byDefault == nullptr) {
            EXPECT_EQ(byDefault, nullptr);
        } else {
            ASSERT_NE(byDefault, nullptr);
            // Strings must match as text, while the other kinds match as numbers: a default
            // written 0.50 in one place and 0.5 in the other still passes.
            if (row.kind == PropertyKind::String) EXPECT_EQ(std::string(byDefault), row.byDefault);
            else
                EXPECT_EQ(std::strtod(byDefault, nullptr), DefaultNumberOf(row));
        }
        if (row.kind != PropertyKind::Boolean && row.kind != PropertyKind::String) {
            ExpectBound(parameter, "minimum", row.minimum, row.name);
            ExpectBound(parameter, "maximum", row.maximum, row.name);
        }
    }
    // The nested lists belong to yml and go with it, so formats, parameters and each parameter are
    // valid only up to here.
    mlt_properties_close(yml);
}

TEST(PropertyTable, IsTheDocsTable) {
    std::ifstream file(REVEAL_SOURCE_DIR "/docs/mlt-service.md");
    ASSERT_TRUE(file) << "cannot read " REVEAL_SOURCE_DIR "/docs/mlt-service.md";
    std::stringstream docs;
    docs << file.rdbuf();
    const std::string table = PropertyTableMarkdown();
    // The whole table is sought as one run of text, so a changed space or a reordered row in the
    // docs fails as surely as a changed value.
    EXPECT_NE(docs.str().find(table), std::string::npos)
        << "docs/mlt-service.md does not hold the service's property table; the table reads:\n"
        << table;
}

TEST(PropertyTable, IsWhatTheConstructorSets) {
    RevealService service(0, 20);
    mlt_properties properties = MLT_TRANSITION_PROPERTIES(service.transition);
    for (const PropertyRow& row : kRevealProperties) {
        const char* value = mlt_properties_get(properties, row.name);
        // Such a property must read as unset even where its row has a default.
        if (!row.setByConstructor) {
            EXPECT_EQ(value, nullptr) << row.name;
            continue;
        }
        ASSERT_NE(value, nullptr) << row.name;
        // Compared as text, unlike the yml's numbers: 0.50 against 0.5 fails here. A row marked
        // setByConstructor therefore needs a non-null byDefault.
        EXPECT_EQ(std::string(value), row.byDefault) << row.name;
    }
}

}  // namespace
