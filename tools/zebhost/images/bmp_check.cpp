#include "tools/zebhost/images/bmp_check.h"

#include <algorithm>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // the old OS/2 header: 16-bit sizes
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitFields = 3;

// Little-endian unsigned field of byteCount bytes at offset, read as the
// image reader reads it: zeros past the end of the file.
std::uint32_t Field(const std::uint8_t* bytes, std::size_t size, std::size_t offset, int byteCount) {
    std::uint32_t value = 0;
    for (int i = byteCount - 1; i >= 0; --i) {
        value = (value << 8) | (offset + i < size ? bytes[offset + i] : 0);
    }
    return value;
}

struct BmpLayout {
    std::uint32_t pixelOffset = 0;
    std::uint32_t headerSize = 0;
    long long width = 0;
    long long height = 0;  // negative for top-down rows
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kCompressionNone;
};

// False for a header size the image reader does not know.
bool ReadLayout(const std::uint8_t* bytes, std::size_t size, BmpLayout* layout) {
    layout->pixelOffset = Field(bytes, size, 10, 4);
    layout->headerSize = Field(bytes, size, kFileHeaderSize, 4);
    if (layout->headerSize == kCoreHeaderSize) {
        layout->width = Field(bytes, size, 18, 2);
        layout->height = Field(bytes, size, 20, 2);
        layout->bitCount = Field(bytes, size, 24, 2);
        return true;
    }
    if (layout->headerSize < kInfoHeaderSize) return false;
    layout->width = static_cast<std::int32_t>(Field(bytes, size, 18, 4));
    layout->height = static_cast<std::int32_t>(Field(bytes, size, 22, 4));
    layout->bitCount = Field(bytes, size, 28, 2);
    layout->compression = Field(bytes, size, 30, 4);
    return true;
}

// The reader reads the compression as a signed number and takes every
// negative one for uncompressed rows.
bool IsRowFormat(const BmpLayout& layout) {
    if (static_cast<std::int32_t>(layout.compression) > 0 && layout.compression != kCompressionBitFields) {
        return false;
    }
    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return layout.width >= 0;
    default:
        return false;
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
    Count rowBytes = (static_cast<Count>(layout.width) * layout.bitCount + 31) / 32 * 4;
    Count rowCount = static_cast<Count>(layout.height < 0 ? -layout.height : layout.height);
    Count needed = rowBytes * rowCount;
    // The rows start at the pixel offset, and never inside the headers.
    const Count start = std::max<Count>(layout.pixelOffset, Count{kFileHeaderSize} + layout.headerSize);
    Count present = start < size ? size - start : 0;
    if (present >= needed) return true;
    *reason = "file is cut short: " + std::to_string(present) + " of " + std::to_string(needed) +
              " bytes of pixel data";
    return false;
}
