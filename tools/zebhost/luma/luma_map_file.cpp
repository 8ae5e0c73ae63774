/*
 * Turns a grid of codes into the bytes of a complete image file, held in memory for the caller to
 * write. EncodeLumaMap picks the format by host: a PGM put together by hand, a 16-bit PNG written
 * row by row through libpng, or an 8-bit PNG through EncodePng. The codes must hold width x height
 * entries in row order, and the 16-bit formats store each with its high byte first.
 */
#include "tools/zebhost/luma/luma_map_file.h"

#include <string>

#include <png.h>

#include "tools/zebhost/images/image_file.h"

namespace {

// No comment line: MLT's reader scans a comment into a 128-byte buffer.
std::vector<std::uint8_t> EncodePgm16(int width, int height, const std::vector<std::uint16_t>& codes) {
    // A maximum above 255 is what makes a PGM sample two bytes wide; the single newline after it
    // ends the header, and the samples follow at once.
    const std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.reserve(bytes.size() + codes.size() * 2);
    for (std::uint16_t code : codes) {
        bytes.push_back(std::uint8_t(code >> 8));
        bytes.push_back(std::uint8_t(code & 0xFF));
    }
    return bytes;
}

// A 16-bit grey PNG, through libpng: GStreamer 1.22's pnmdec hands a
// 16-bit PGM on with its bytes unswapped, and scales any other maximum in
// an int that overflows above 32768.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

std::vector<std::uint8_t> EncodePng16(int width, int height, const std::vector<std::uint16_t>& codes) {
    // Made before libpng may jump back here on an error.
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> row(std::size_t(width) * 2);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back to this test with a nonzero value, so a failure in any later call
    // also frees both structures and returns an empty vector. The null test comes first because
    // png_jmpbuf needs a valid png.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint16_t code = codes[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            // Split by shifts, so the order does not depend on the machine's: code 258 becomes the
            // bytes 1 and 2.
            row[2 * std::size_t(x)] = std::uint8_t(code >> 8);
            row[2 * std::size_t(x) + 1] = std::uint8_t(code & 0xFF);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> EncodeLumaMap(LumaHost host, int width, int height, const std::vector<std::uint16_t>& codes) {
    if (host == LumaHost::Mlt || host == LumaHost::Composite) return EncodePgm16(width, height, codes);
    if (host == LumaHost::Shapewipe) return EncodePng16(width, height, codes);
    GreyPicture picture;
    picture.width = width;
    picture.height = height;
    // Only OBS gets this far, and its codes stop at 255, so 8 bits hold them.
    picture.grey.assign(codes.begin(), codes.end());
    return EncodePng(picture);
}

const char* LumaMapExtension(LumaHost host) {
    // Has to follow the same split by host as EncodeLumaMap, or the name would not match the
    // contents.
    return host == LumaHost::Mlt || host == LumaHost::Composite ? ".pgm" : ".png";
}
