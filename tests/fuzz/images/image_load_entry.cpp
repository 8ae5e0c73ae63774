// The image fuzzer's entry: each input is the bytes of an image file, read
// through zebhost's own loading (the checks before decoding, then the
// decoder), as a still or a sequence image. Besides surviving it under the
// sanitizers, the loading must keep these:
//   - a refusal is one line naming the file;
//   - a picture has pixels, and exactly width x height x 3 bytes of them;
//   - the size read alone is the decoded picture's size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/invariant.h"
#include "tools/zebhost/images/image_file.h"

namespace {

const std::string kName = "fuzzed.img";

std::string Describe(std::size_t size, const std::string& error) {
    return std::to_string(size) + " bytes; " + (error.empty() ? "decoded" : error);
}

void RequireOneLineError(const std::string& error, std::size_t size) {
    REQUIRE_INVARIANT(!error.empty() && error.find('\n') == std::string::npos, Describe(size, error));
    REQUIRE_INVARIANT(error.find(kName) != std::string::npos, Describe(size, error));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string sizeError;
    int width = 0, height = 0;
    const bool sized = DecodeImageSize(data, size, kName, &width, &height, &sizeError);
    if (!sized) RequireOneLineError(sizeError, size);

    std::string error;
    Picture picture;
    if (!DecodeImage(data, size, kName, &picture, &error)) {
        RequireOneLineError(error, size);
        return 0;
    }
    const std::string record = Describe(size, std::to_string(picture.width) + "x" + std::to_string(picture.height));
    REQUIRE_INVARIANT(picture.width > 0 && picture.height > 0, record);
    REQUIRE_INVARIANT(picture.rgb.size() == static_cast<std::size_t>(picture.width) * picture.height * 3, record);
    REQUIRE_INVARIANT(sized && width == picture.width && height == picture.height,
                      record + "; size alone " + std::to_string(width) + "x" + std::to_string(height));
    return 0;
}
