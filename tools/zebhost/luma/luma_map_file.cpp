#include "tools/zebhost/luma/luma_map_file.h"

#include <string>

#include "tools/zebhost/images/image_file.h"

namespace {

// No comment line: MLT's reader scans a comment into a 128-byte buffer.
std::vector<std::uint8_t> EncodePgm16(int width, int height, const std::vector<std::uint16_t>& codes) {
    const std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.reserve(bytes.size() + codes.size() * 2);
    for (std::uint16_t code : codes) {
        bytes.push_back(std::uint8_t(code >> 8));
        bytes.push_back(std::uint8_t(code & 0xFF));
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> EncodeLumaMap(LumaHost host, int width, int height,
                                        const std::vector<std::uint16_t>& codes) {
    if (host != LumaHost::Obs) return EncodePgm16(width, height, codes);
    GreyPicture picture;
    picture.width = width;
    picture.height = height;
    picture.grey.assign(codes.begin(), codes.end());
    return EncodePng(picture);
}

const char* LumaMapExtension(LumaHost host) { return host == LumaHost::Obs ? ".png" : ".pgm"; }
