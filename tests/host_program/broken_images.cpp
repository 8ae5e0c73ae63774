/*
 * Makes good PNG, JPEG and BMP images as byte arrays and derives broken ones from them. The PNG
 * and BMP are built from the outgoing clip's picture, while the JPEG is read from the fuzzer's
 * seed folder. Each derived image starts from a fresh good copy and has a few header bytes
 * overwritten, a chunk inserted or its end cut off. PNG header edits and inserted chunks get a
 * matching checksum, so the intended defect is what a reader meets.
 */
#include "tests/host_program/broken_images.h"

#include <fstream>
#include <iterator>

#include "tests/host_program/host_fixture.h"
#include "tools/zebhost/images/image_file.h"

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

// Overwrites in place and never grows the array: all four bytes from the offset must already
// exist.
void PutBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
void PutLittleEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes GoodPng() { return EncodePng(OutgoingClipPicture()); }

Bytes PngWithHeader(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colourType) {
    Bytes png = GoodPng();
    PutBigEndian32(png, 16, width);
    PutBigEndian32(png, 20, height);
    png[24] = bitDepth;
    png[25] = colourType;
    // The checksum covers the 4-byte chunk type and 13 header bytes, starting at 12 and ending
    // just before 29.
    PutBigEndian32(png, 29, Crc32(png.data() + 12, 17));
    return png;
}

Bytes PngWithChunk(const std::string& type) {
    Bytes png = GoodPng();
    // An empty chunk: zero length, four type bytes, then a checksum over the type alone.
    Bytes chunk(12, 0);
    for (int i = 0; i < 4; ++i) chunk[4 + i] = static_cast<std::uint8_t>(type[i]);
    PutBigEndian32(chunk, 8, Crc32(chunk.data() + 4, 4));
    png.insert(png.begin() + kPngDataChunk, chunk.begin(), chunk.end());
    return png;
}

Bytes GoodJpeg() {
    std::ifstream in(std::string(ZEBHOST_IMAGE_SEEDS) + "/jpeg-yuvj420p.jpg", std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Huffman table segment follows the first 0xFF 0xC4.
Bytes JpegWithHuffmanCount(std::uint8_t count) {
    Bytes jpeg = GoodJpeg();
    for (std::size_t at = 0; at + 21 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC4) {
            // The last of the 16 per-length code counts, so 255 here plus 3 shorter codes gives
            // 258.
            jpeg[at + 20] = count;
            break;
        }
    }
    return jpeg;
}

// The frame header follows 0xFF 0xC0.
Bytes JpegClaimingSize(std::uint16_t width, std::uint16_t height) {
    Bytes jpeg = GoodJpeg();
    for (std::size_t at = 0; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) {
            // Height is stored before width, both high byte first.
            jpeg[at + 5] = std::uint8_t(height >> 8);
            jpeg[at + 6] = std::uint8_t(height);
            jpeg[at + 7] = std::uint8_t(width >> 8);
            jpeg[at + 8] = std::uint8_t(width);
            break;
        }
    }
    return jpeg;
}

Bytes JpegScanNamingTable2() {
    Bytes jpeg = GoodJpeg();
    for (std::size_t at = 0; at + 7 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) {
            // The first component's table selectors: DC in the high half, AC in the low, both now
            // 2.
            jpeg[at + 6] = 0x22;
            break;
        }
    }
    return jpeg;
}

Bytes Prefix(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes GoodBmp() {
    const Picture picture = OutgoingClipPicture();
    // Rows are padded to a multiple of 4 bytes: 65 pixels need 195, stored as 196.
    const std::size_t rowBytes = (std::size_t(picture.width) * 3 + 3) / 4 * 4;
    Bytes bmp(54 + rowBytes * picture.height, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLittleEndian(bmp, 2, std::uint32_t(bmp.size()), 4);
    PutLittleEndian(bmp, 10, 54, 4);
    PutLittleEndian(bmp, 14, 40, 4);
    PutLittleEndian(bmp, 18, std::uint32_t(picture.width), 4);
    PutLittleEndian(bmp, 22, std::uint32_t(picture.height), 4);
    PutLittleEndian(bmp, 26, 1, 2);
    PutLittleEndian(bmp, 28, 24, 2);
    PutLittleEndian(bmp, 34, std::uint32_t(rowBytes * picture.height), 4);
    for (int y = 0; y < picture.height; ++y) {
        // A positive BMP height means the bottom row comes first.
        const std::uint8_t* source = picture.rgb.data() + std::size_t(picture.height - 1 - y) * picture.width * 3;
        std::uint8_t* row = bmp.data() + 54 + std::size_t(y) * rowBytes;
        for (int x = 0; x < picture.width; ++x) {
            row[3 * x] = source[3 * x + 2];
            row[3 * x + 1] = source[3 * x + 1];
            row[3 * x + 2] = source[3 * x];
        }
    }
    return bmp;
}

Bytes BmpWith(std::size_t at, std::uint32_t value, int width) {
    Bytes bmp = GoodBmp();
    PutLittleEndian(bmp, at, value, width);
    return bmp;
}
