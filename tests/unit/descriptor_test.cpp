/*
 * Checks that the effect descriptor fills its own fields of the host's record and leaves every
 * other byte alone. The fixture fills the record with a marker byte, the call writes over it, and
 * the tests read the result by byte offset instead of through the structure's members, so a
 * shifted layout fails here. The resource module set in the native host decides which texts the
 * call finds.
 */
#include <cstring>
#include <string>

#include "frame_fixture.h"
#include "hostlibs/zebrc/effect_texts.h"
#include "plugin/exports.h"

namespace {

// Not zero, so that a terminator or a zero value counts as a visible write.
constexpr std::uint8_t kMarker = 0x5C;
// Reaches 32 bytes past the last written field, which ends at 268, to catch a write beyond it.
constexpr std::size_t kRecordBytes = 300;

struct Field {
    std::size_t offset;
    std::size_t bytes;
};
// Everything the descriptor may write; the rest of the record is the host's.
const Field kWrittenFields[] = {{0, 25}, {45, 20}, {65, 129}, {196, 28}, {248, 4}, {264, 4}};

// Field ends are exclusive: the description covers 65 to 193, so 194 and 195 belong to the host.
bool IsWritten(std::size_t offset) {
    for (const Field& field : kWrittenFields)
        if (offset >= field.offset && offset < field.offset + field.bytes) return true;
    return false;
}

std::int32_t Int32At(const std::uint8_t* record, std::size_t offset) {
    // Copied out byte by byte, since the offset into a byte array promises no alignment for an
    // integer.
    std::int32_t value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

class DescriptorTest : public HostTest {
protected:
    std::uint8_t record[kRecordBytes];
    void SetUp() override {
        HostTest::SetUp();
        std::memset(record, kMarker, sizeof record);
    }
    EffInfo* info() { return reinterpret_cast<EffInfo*>(record); }
};

TEST_F(DescriptorTest, NullRecordReturnsOneAndAsksNothing) {
    EXPECT_EQ(zbDLLGetEffInfo(nullptr), 1);
    // The null check must come before the first resource lookup, and the call still returns 1.
    EXPECT_EQ(NativeHostCalls().resourceInstanceCalls, 0);
}

TEST_F(DescriptorTest, WritesTextsAndValuesAndNothingElse) {
    ASSERT_EQ(zbDLLGetEffInfo(info()), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(record + 0), REVEAL_TEXT_GROUP_NAME);
    EXPECT_STREQ(reinterpret_cast<char*>(record + 45), REVEAL_TEXT_EFFECT_NAME);
    EXPECT_STREQ(reinterpret_cast<char*>(record + 65), REVEAL_TEXT_DESCRIPTION);
    const std::pair<std::size_t, std::int32_t> values[] = {{196, 0}, {200, 0}, {204, 0}, {208, 0},   {212, 0xF3},
                                                           {216, 0}, {220, 1}, {248, 0}, {264, 0x28}};
    for (const auto& [offset, value] : values) EXPECT_EQ(Int32At(record, offset), value) << "offset " << offset;
    for (std::size_t offset = 0; offset < kRecordBytes; ++offset) {
        if (IsWritten(offset)) continue;
        EXPECT_EQ(record[offset], kMarker) << "offset " << offset;
    }
    // Beyond each text's terminator its field keeps the host's bytes too.
    const std::size_t groupEnd = std::strlen(REVEAL_TEXT_GROUP_NAME) + 1;
    for (std::size_t offset = groupEnd; offset < 25; ++offset) EXPECT_EQ(record[offset], kMarker);
    // The module handle is asked for afresh before each of the three texts.
    EXPECT_EQ(NativeHostCalls().resourceInstanceCalls, 3);
}

TEST_F(DescriptorTest, OverlongTextsAreCutToTheirFields) {
    NativeHostSetResourceModule(NativeHostLongTextResourceModule());
    ASSERT_EQ(zbDLLGetEffInfo(info()), 1);
    // A field of 25 bytes holds 24 characters and a terminator, and the other two texts are cut by
    // the same rule.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 0)), std::string(REVEAL_LONG_TEXT_GROUP_NAME).substr(0, 24));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 45)),
              std::string(REVEAL_LONG_TEXT_EFFECT_NAME).substr(0, 19));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 65)),
              std::string(REVEAL_LONG_TEXT_DESCRIPTION).substr(0, 128));
    // Byte 193 is the last of the description field and must be its terminator; 194 and 25 are the
    // first bytes past their fields.
    EXPECT_EQ(record[193], 0);
    EXPECT_EQ(record[194], kMarker);
    EXPECT_EQ(record[25], kMarker);
}

// A resource library that lacks the strings (or no library at all) must not
// leave the host reading unterminated marker bytes as text.
TEST_F(DescriptorTest, MissingTextsLeaveEmptyFields) {
    NativeHostSetResourceModule(nullptr);
    ASSERT_EQ(zbDLLGetEffInfo(info()), 1);
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[45], 0);
    EXPECT_EQ(record[65], 0);
    // Only the terminator is written, not the whole field, and the numeric fields are filled even
    // though no text was found.
    EXPECT_EQ(record[1], kMarker);
    EXPECT_EQ(Int32At(record, 212), 0xF3);
}

TEST_F(DescriptorTest, RepeatedCallsRewriteTheSameFields) {
    ASSERT_EQ(zbDLLGetEffInfo(info()), 1);
    std::uint8_t first[kRecordBytes];
    std::memcpy(first, record, sizeof record);
    // Spoils the seven integers from 196 to 223 after the copy was taken, so the second call has
    // to write them all again, zeros included.
    std::memset(record + 196, 0x77, 28);
    ASSERT_EQ(zbDLLGetEffInfo(info()), 1);
    EXPECT_EQ(std::memcmp(first, record, sizeof record), 0);
}

}  // namespace
