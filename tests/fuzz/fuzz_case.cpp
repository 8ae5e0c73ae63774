/*
 * Turns fuzzer bytes into a FuzzCase and back again. The first byte picks the kind of call; a
 * visitor then hands that record's fields, in a fixed order, to a reader or a writer, so both
 * directions share one layout. Input of any length decodes. Moving, adding or removing a field in
 * a visitor changes what stored inputs mean.
 */
#include "tests/fuzz/fuzz_case.h"

#include <cstring>

namespace {

// Reads fields in order; past the end every byte is zero.
struct ByteReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    template <typename T>
    void operator()(T& field) {
        std::uint32_t value = 0;
        // Low byte first: 01 02 00 00 gives 0x0201 on any host.
        for (std::size_t i = 0; i < sizeof(T); ++i) value |= std::uint32_t{Byte()} << (8 * i);
        if constexpr (sizeof(T) == 1) {
            field = static_cast<T>(value);
        } else {
            static_assert(sizeof(T) == 4, "fields are 8 or 32 bits wide");
            // Copies the bits, so a NaN or -0 arrives exactly as stored.
            std::memcpy(&field, &value, sizeof field);
        }
    }
    void operator()(std::string& text) {
        const std::size_t length = Byte();
        text.clear();
        // A length byte of 200 with three bytes left gives a text of three, without zero padding.
        for (std::size_t i = 0; i < length && at < size; ++i) text.push_back(static_cast<char>(Byte()));
    }
};

struct ByteWriter {
    std::vector<std::uint8_t> bytes;

    template <typename T>
    void operator()(const T& field) {
        std::uint32_t value = 0;
        if constexpr (sizeof(T) == 1) {
            value = static_cast<std::uint8_t>(field);
        } else {
            static_assert(sizeof(T) == 4, "fields are 8 or 32 bits wide");
            std::memcpy(&value, &field, sizeof value);
        }
        for (std::size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void operator()(const std::string& text) {
        // The length has to fit its one byte, so longer texts are cut and do not decode to what
        // was encoded.
        const std::size_t length = text.size() < 255 ? text.size() : 255;
        bytes.push_back(static_cast<std::uint8_t>(length));
        bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    }
};

// Case is const when encoding and mutable when decoding, which lets one field list serve both.
template <typename Case, typename Visit>
void VisitFrameCall(Case& c, Visit& visit) {
    visit(c.faults);
    visit(c.enabled);
    visit(c.cpuAnswer);
    visit(c.transformFailure);
    visit(c.biWidth);
    visit(c.regionX);
    visit(c.regionY);
    visit(c.regionWidth);
    visit(c.regionHeight);
    visit(c.options);
    visit(c.blendParam);
    visit(c.maskParam);
    visit(c.centerX);
    visit(c.centerY);
    visit(c.progress);
    visit(c.hostValue);
    visit(c.extraRows);
    visit(c.patternSeed);
    visit(c.unreadFields);
}

template <typename Case, typename Visit>
void VisitDescriptor(Case& c, Visit& visit) {
    visit(c.flags);
    visit(c.marker);
    for (auto& text : c.texts) visit(text);
}

}  // namespace

FuzzCase DecodeFuzzCase(const std::uint8_t* data, std::size_t size) {
    FuzzCase input;
    ByteReader reader{data, size};
    // Only the lowest bit counts, so every first byte gives a valid kind.
    input.kind = (reader.Byte() & 1) ? CallKind::Descriptor : CallKind::FrameCall;
    if (input.kind == CallKind::Descriptor) {
        VisitDescriptor(input.descriptor, reader);
    } else {
        VisitFrameCall(input.frameCall, reader);
    }
    return input;
}

std::vector<std::uint8_t> EncodeFuzzCase(const FuzzCase& input) {
    ByteWriter writer;
    writer.bytes.push_back(static_cast<std::uint8_t>(input.kind));
    if (input.kind == CallKind::Descriptor) {
        VisitDescriptor(input.descriptor, writer);
    } else {
        VisitFrameCall(input.frameCall, writer);
    }
    return writer.bytes;
}
