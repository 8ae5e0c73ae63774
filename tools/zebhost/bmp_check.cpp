/*
 * Tells whether a BMP held in memory has as many pixel bytes as its header calls for. The layout
 * is read first, through one bounds-checked field reader, then the row size is worked out and
 * compared with what follows the pixel offset. Only a measurable shortfall is refused: data
 * without the BM mark, with an unreadable header or in another format returns true.
 */
#include "tools/zebhost/bmp_check.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // the old OS/2 header: 16-bit sizes
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitFields = 3;

// Little-endian unsigned field of byteCount bytes at offset, or false when
// the file ends before it.
bool ReadField(const std::uint8_t* bytes, std::size_t size, std::size_t offset, int byteCount,
               std::uint32_t* value) {
    // Testing offset first keeps size - offset from wrapping below zero.
    if (offset > size || size - offset < static_cast<std::size_t>(byteCount)) return false;
    *value = 0;
    // Starts at the highest byte: 28 00 00 00 in the file becomes 40.
    for (int i = byteCount - 1; i >= 0; --i) *value = (*value << 8) | bytes[offset + i];
    return true;
}

struct BmpLayout {
    std::uint32_t pixelOffset = 0;
    long long width = 0;
    long long height = 0;  // negative for top-down rows
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kCompressionNone;
};

bool ReadLayout(const std::uint8_t* bytes, std::size_t size, BmpLayout* layout) {
    std::uint32_t headerSize = 0, width = 0, height = 0, bitCount = 0;
    if (!ReadField(bytes, size, 10, 4, &layout->pixelOffset) ||
        !ReadField(bytes, size, kFileHeaderSize, 4, &headerSize)) {
        return false;
    }
    if (headerSize == kCoreHeaderSize) {
        if (!ReadField(bytes, size, 18, 2, &width) || !ReadField(bytes, size, 20, 2, &height) ||
            !ReadField(bytes, size, 24, 2, &bitCount)) {
            return false;
        }
        layout->width = width;
        layout->height = height;
        layout->bitCount = bitCount;
        return true;
    }
    // Longer headers pass, as they begin with the same fields.
    if (headerSize < kInfoHeaderSize) return false;
    if (!ReadField(bytes, size, 18, 4, &width) || !ReadField(bytes, size, 22, 4, &height) ||
        !ReadField(bytes, size, 28, 2, &bitCount) ||
        !ReadField(bytes, size, 30, 4, &layout->compression)) {
        return false;
    }
    layout->width = static_cast<std::int32_t>(width);
    // The cast through 32 signed bits keeps the sign: 0xFFFFFFFF becomes -1, a single top-down
    // row, not 4294967295.
    layout->height = static_cast<std::int32_t>(height);
    layout->bitCount = bitCount;
    return true;
}

bool IsRowFormat(const BmpLayout& layout) {
    if (layout.compression != kCompressionNone && layout.compression != kCompressionBitFields) {
        return false;
    }
    switch (layout.bitCount) {
        // A negative width would turn huge in the unsigned row size.
        case 1: case 4: case 8: case 16: case 24: case 32: return layout.width >= 0;
        default: return false;
    }
}

}  // namespace

bool BmpPixelDataComplete(const std::uint8_t* bytes, std::size_t size, std::string* reason) {
    if (size < 2 || bytes[0] != 'B' || bytes[1] != 'M') return true;
    BmpLayout layout;
    if (!ReadLayout(bytes, size, &layout) || !IsRowFormat(layout)) return true;
    // Rows are padded to whole 32-bit words. A row takes under 2^33 bytes
    // and there are at most 2^31 rows, so the product fits.
    using Count = unsigned long long;
    // 5 pixels of 24 bits: (120 + 31) / 32 * 4 = 16 bytes.
    Count rowBytes = (static_cast<Count>(layout.width) * layout.bitCount + 31) / 32 * 4;
    Count rowCount = static_cast<Count>(layout.height < 0 ? -layout.height : layout.height);
    Count needed = rowBytes * rowCount;
    // An offset at or past the end counts as no pixel data. reason is written only when the result
    // is false.
    Count present = layout.pixelOffset < size ? size - layout.pixelOffset : 0;
    if (present >= needed) return true;
    *reason = "file is cut short: " + std::to_string(present) + " of " + std::to_string(needed) +
              " bytes of pixel data";
    return false;
}
