/*
 * Fills a guarded record with a marker byte, lets zbDLLGetEffInfo write into it and checks what
 * changed. The fuzzed texts reach the plugin through a resource module whose lookup function reads
 * the current case from a file-level pointer, so calls cannot overlap. Two tables say which bytes
 * may change and what they must hold; bytes outside them must keep the marker. A null record must
 * cause no resource lookup and no write.
 */
#include "tests/fuzz/descriptor_check.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "hostlibs/native/native_host.h"
#include "host/eff_info.h"
#include "plugin/exports.h"
#include "tests/fuzz/guarded_buffer.h"
#include "tests/fuzz/invariant.h"

namespace {

// A text's resource id and its place in the record. The capacity counts the terminating zero.
struct TextField {
    unsigned id;
    std::size_t offset;
    std::size_t capacity;
};
// The order matters: entry i belongs to texts[i] of the case and to the flag bit kMissingTextShift
// + i.
const TextField kTextFields[] = {
    {kEffectNameStringId, 45, 20}, {kGroupNameStringId, 0, 25}, {kDescriptionStringId, 65, 129}};

struct Value {
    std::size_t offset;
    std::int32_t value;
};
// Offsets and expected contents of the 32-bit numbers the call has to store.
const Value kValues[] = {{196, 0}, {200, 0}, {204, 0}, {208, 0},   {212, 0xF3},
                         {216, 0}, {220, 1}, {248, 0}, {264, 0x28}};

// The module the resource library hands out: it looks up the fuzzed texts.
// A plain function has no context, so the texts of the current call live here.
const DescriptorCase* currentCase = nullptr;

// Returns null for an id not in the table and for a text the case marks as missing. It is valid
// only while currentCase is set.
const char* FindFuzzedString(UINT id) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (kTextFields[i].id != id) continue;
        if (currentCase->flags & (1u << (kMissingTextShift + i))) return nullptr;
        return currentCase->texts[i].c_str();
    }
    return nullptr;
}

NativeModule fuzzedModule{FindFuzzedString};

// True for the whole capacity of a text field, so bytes after a short text's terminator are left
// unchecked.
bool IsWritten(std::size_t offset) {
    for (const TextField& field : kTextFields)
        if (offset >= field.offset && offset < field.offset + field.capacity) return true;
    for (const Value& value : kValues)
        if (offset >= value.offset && offset < value.offset + 4) return true;
    return false;
}

std::string Describe(const DescriptorCase& input) {
    char text[96];
    std::snprintf(text, sizeof text, "descriptor flags 0x%02x marker 0x%02x text lengths %zu %zu %zu", input.flags,
                  input.marker, input.texts[0].size(), input.texts[1].size(), input.texts[2].size());
    return text;
}

}  // namespace

void CheckDescriptorCall(const DescriptorCase& input) {
    const std::string record = Describe(input);
    currentCase = &input;
    NativeHostReset();
    NativeHostSetResourceModule((input.flags & kNullModuleBit) ? nullptr : &fuzzedModule);

    GuardedBuffer info = MakeGuardedBuffer(sizeof(EffInfo), [&](std::size_t) { return input.marker; });
    const bool nullRecord = (input.flags & kNullRecordBit) != 0;
    const std::int32_t result = zbDLLGetEffInfo(nullRecord ? nullptr : reinterpret_cast<EffInfo*>(info.bytes()));
    // The log is copied before the reset. currentCase is then cleared, since it points to the
    // caller's input.
    const NativeHostLog log = NativeHostCalls();
    NativeHostReset();
    currentCase = nullptr;

    REQUIRE_INVARIANT(result == 1, record);
    REQUIRE_INVARIANT(GuardsIntact(info), record);
    if (nullRecord) {
        REQUIRE_INVARIANT(log.resourceInstanceCalls == 0, record);
        for (std::size_t at = 0; at < info.size; ++at) REQUIRE_INVARIANT(info.bytes()[at] == input.marker, record);
        return;
    }
    // The count is the same whether the module is null or texts are missing.
    REQUIRE_INVARIANT(log.resourceInstanceCalls == 3, record);
    for (std::size_t at = 0; at < info.size; ++at) {
        if (!IsWritten(at)) REQUIRE_INVARIANT(info.bytes()[at] == input.marker, record);
    }
    for (const Value& value : kValues) {
        std::int32_t stored;
        // Copied out as bytes, so the read makes no demand on the alignment of the buffer.
        std::memcpy(&stored, info.bytes() + value.offset, sizeof stored);
        REQUIRE_INVARIANT(stored == value.value, record);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const TextField& field = kTextFields[i];
        const bool present = !(input.flags & kNullModuleBit) && !(input.flags & (1u << (kMissingTextShift + i)));
        // The text as a C string, cut to the field; a missing one arrives empty.
        std::string expected = present ? std::string(input.texts[i].c_str()) : std::string();
        // One byte is kept for the terminator: with a capacity of 20, a text of 30 characters is
        // cut to 19 and the zero stands at index 19.
        if (expected.size() > field.capacity - 1) expected.resize(field.capacity - 1);
        const char* stored = reinterpret_cast<const char*>(info.bytes() + field.offset);
        REQUIRE_INVARIANT(std::memcmp(stored, expected.data(), expected.size()) == 0, record);
        REQUIRE_INVARIANT(stored[expected.size()] == '\0', record);
    }
}
