#include "tools/zebhost/images/image_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "tools/zebhost/images/bmp_check.h"
#include "tools/zebhost/images/jpeg_check.h"
#include "tools/zebhost/images/png_check.h"

namespace {

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes->clear();
    std::uint8_t buffer[1 << 16];
    std::size_t got = 0;
    errno = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes->insert(bytes->end(), buffer, buffer + got);
    }
    bool failed = std::ferror(file) != 0;
    int reason = errno;
    std::fclose(file);
    if (failed) {
        *error = "cannot read " + path + ": " + std::strerror(reason);
        return false;
    }
    return true;
}

// The reader's reason can quote bytes of the file (the type of a chunk it
// does not know): those are shown as '?', so that a file cannot put line
// breaks or terminal controls into the message.
std::string DecodeError(const std::string& path, const char* reason) {
    std::string shown = reason != nullptr ? reason : "unknown format";
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    }
    return "cannot decode " + path + " as an image (" + shown + ")";
}

// What the image reader would accept but is broken all the same (a BMP cut
// short in its rows, a JPEG cut short in its scans), or would mishandle:
// read or write out of bounds, or set aside memory for a picture that a few
// bytes claim.
bool CheckBeforeDecoding(const std::string& path, const std::uint8_t* bytes, std::size_t size, std::string* error) {
    std::string reason;
    if (size > static_cast<std::size_t>(INT_MAX)) {
        reason = "file of " + std::to_string(size) + " bytes, at most 2 GiB are read";
    } else if (BmpPixelDataComplete(bytes, size, &reason) && JpegStructureSound(bytes, size, &reason) &&
               PngChunksComplete(bytes, size, &reason)) {
        return true;
    }
    *error = DecodeError(path, reason.c_str());
    return false;
}

bool CheckHasPixels(const std::string& path, int width, int height, std::string* error) {
    if (width > 0 && height > 0) return true;
    *error = path + " has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
}

void AppendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    auto* first = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), first, first + size);
}

}  // namespace

bool DecodeImage(const std::uint8_t* bytes, std::size_t size, const std::string& name, Picture* picture,
                 std::string* error) {
    if (!CheckBeforeDecoding(name, bytes, size, error)) return false;
    const std::vector<std::uint8_t> stripped = PngWithoutEmptyDataChunks(bytes, size);
    if (!stripped.empty()) {
        bytes = stripped.data();
        size = stripped.size();
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 3);
    if (pixels == nullptr) {
        *error = DecodeError(name, stbi_failure_reason());
        return false;
    }
    if (!CheckHasPixels(name, width, height, error)) {
        stbi_image_free(pixels);
        return false;
    }
    picture->width = width;
    picture->height = height;
    picture->rgb.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
    stbi_image_free(pixels);
    return true;
}

bool DecodeImageSize(const std::uint8_t* bytes, std::size_t size, const std::string& name, int* width, int* height,
                     std::string* error) {
    if (!CheckBeforeDecoding(name, bytes, size, error)) return false;
    int channels = 0;
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), width, height, &channels)) {
        *error = DecodeError(name, stbi_failure_reason());
        return false;
    }
    // The reader gives a BMP of top-down rows a negative height here, and
    // the positive one when it decodes.
    if (*height < 0 && *height > INT_MIN) *height = -*height;
    return CheckHasPixels(name, *width, *height, error);
}

bool ReadImageFile(const std::string& path, Picture* picture, std::string* error) {
    std::vector<std::uint8_t> bytes;
    return ReadWholeFile(path, &bytes, error) && DecodeImage(bytes.data(), bytes.size(), path, picture, error);
}

bool ReadImageSize(const std::string& path, int* width, int* height, std::string* error) {
    std::vector<std::uint8_t> bytes;
    return ReadWholeFile(path, &bytes, error) &&
           DecodeImageSize(bytes.data(), bytes.size(), path, width, height, error);
}

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
    std::vector<std::uint8_t> bytes;
    stbi_write_png_to_func(AppendBytes, &bytes, picture.width, picture.height, 3, picture.rgb.data(),
                           picture.width * 3);
    return bytes;
}

std::vector<std::uint8_t> EncodePng(const GreyPicture& picture) {
    std::vector<std::uint8_t> bytes;
    stbi_write_png_to_func(AppendBytes, &bytes, picture.width, picture.height, 1, picture.grey.data(), picture.width);
    return bytes;
}
