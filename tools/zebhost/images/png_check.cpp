/*
 * Walks a PNG's chunk list without decoding any pixels. One pass weighs the summed image data
 * against the size the header declares; the other copies the file around its empty image-data
 * chunks. Both start behind the signature and step by the length each chunk states, which is
 * checked against the bytes left first, so the position cannot pass the end of the file.
 */
#include "tools/zebhost/images/png_check.h"

#include <cstring>

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkOverhead = 12;  // length, type, checksum
constexpr double kMostBytesPerDeflateByte = 1032;

bool IsPng(const std::uint8_t* bytes, std::size_t size) {
    return size >= sizeof kSignature && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

std::uint32_t BigEndian32(const std::uint8_t* at) {
    return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

// The type follows the 4 length bytes, so the caller must have made sure that 8 bytes are there to
// read.
bool TypeIs(const std::uint8_t* chunk, const char* type) { return std::memcmp(chunk + 4, type, 4) == 0; }

// The chunk type as text for a message; bytes that are not letters as '?'.
std::string TypeText(const std::uint8_t* chunk) {
    std::string text;
    for (int i = 4; i < 8; ++i) {
        const char c = static_cast<char>(chunk[i]);
        text += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
    }
    return text;
}

// An unknown colour type gives 0, which makes the pixel size 0 and lets the file pass the size
// test.
int ChannelCount(int colourType) {
    switch (colourType) {
    case 0:
        return 1;  // grey
    case 2:
        return 3;  // RGB
    case 3:
        return 1;  // palette indices
    case 4:
        return 2;  // grey and alpha
    case 6:
        return 4;  // RGBA
    default:
        return 0;
    }
}

}  // namespace

bool PngChunksComplete(const std::uint8_t* bytes, std::size_t size, std::string* reason) {
    if (!IsPng(bytes, size)) return true;
    double pixelBytes = -1;
    double dataBytes = 0;
    std::uint32_t width = 0, height = 0;
    for (std::size_t at = sizeof kSignature; size - at >= 8;) {
        const std::uint8_t* chunk = bytes + at;
        const std::uint32_t length = BigEndian32(chunk);
        // The order matters: the second subtraction cannot wrap once the first test has failed.
        // With 14 bytes left after length and type, a chunk of 13 leaves 1, too few for the 4-byte
        // checksum.
        if (length > size - at - 8 || size - at - 8 - length < 4) {
            *reason = "file is cut short: chunk " + TypeText(chunk) + " of " + std::to_string(length) + " bytes, " +
                      std::to_string(size - at - 8) + " bytes left";
            return false;
        }
        // Only the first usable header counts, as pixelBytes is no longer negative afterwards. The
        // 13 bytes put chunk[16] and chunk[17] inside the chunk.
        if (TypeIs(chunk, "IHDR") && pixelBytes < 0 && length >= 13) {
            width = BigEndian32(chunk + 8);
            height = BigEndian32(chunk + 12);
            const int depth = chunk[16];
            pixelBytes = double(width) * double(height) * ChannelCount(chunk[17]) * depth / 8;
        }
        if (TypeIs(chunk, "IDAT")) dataBytes += length;
        if (TypeIs(chunk, "IEND")) break;
        at += kChunkOverhead + length;
    }
    // Without a header pixelBytes is still -1 and passes. For 1000x1000 RGB at depth 8, 3,000,000
    // bytes, 2906 data bytes pass and 2905 do not.
    if (pixelBytes <= kMostBytesPerDeflateByte * (dataBytes + 1)) return true;
    *reason = "file is cut short: " + std::to_string(static_cast<long long>(dataBytes)) +
              " bytes of image data cannot hold " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
    return false;
}

std::vector<std::uint8_t> PngWithoutEmptyDataChunks(const std::uint8_t* bytes, std::size_t size) {
    std::vector<std::uint8_t> kept;
    if (!IsPng(bytes, size)) return kept;
    bool dropped = false;
    std::size_t copiedTo = 0;  // bytes before this are in kept or dropped
    for (std::size_t at = sizeof kSignature; size - at >= kChunkOverhead;) {
        const std::uint8_t* chunk = bytes + at;
        const std::uint32_t length = BigEndian32(chunk);
        // A chunk that runs past the end stops the search only; the bytes from copiedTo on are
        // still copied as they are.
        if (length > size - at - kChunkOverhead) break;
        if (length == 0 && TypeIs(chunk, "IDAT")) {
            // Copies the stretch since the last dropped chunk, then skips this one's 12 bytes: an
            // empty chunk at 33 puts copiedTo at 45.
            kept.insert(kept.end(), bytes + copiedTo, bytes + at);
            copiedTo = at + kChunkOverhead;
            dropped = true;
        }
        if (TypeIs(chunk, "IEND")) break;
        at += kChunkOverhead + length;
    }
    if (!dropped) return {};
    kept.insert(kept.end(), bytes + copiedTo, bytes + size);
    return kept;
}
