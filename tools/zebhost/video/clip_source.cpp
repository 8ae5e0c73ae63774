/*
 * Turns a clip name into a ClipSource and then supplies its frames, except for videos. OpenClip
 * picks the kind from the name and the asVideo flag and does the checks and reading that kind
 * needs; a still is decoded there, while a sequence's images are read one at a time by
 * ReadClipFrame. A video is only probed here, and its frames come through a VideoDecoder.
 * NumberedPath builds the names used both to count a sequence and to read it, so the two agree.
 */
#include "tools/zebhost/video/clip_source.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/zebhost/images/image_file.h"
#include "tools/zebhost/images/picture_fit.h"
#include "tools/zebhost/images/test_pattern.h"

namespace {

// A numbered-sequence pattern has exactly one conversion %d, %4d or %04d;
// the numbers are always written zero-padded to the given width.
bool ParseSequencePattern(const std::string& clipName, ClipSource* clip, std::string* error) {
    // OpenClip has made sure there is a '%'. For "shot_%04d.png" percent is 5 and position stops
    // at 8, on the 'd'.
    std::size_t percent = clipName.find('%');
    std::size_t position = percent + 1;
    while (position < clipName.size() && std::isdigit(static_cast<unsigned char>(clipName[position]))) {
        ++position;
    }
    // This refuses "a%.png" and "a%%d.png", where no 'd' follows the digits, and "a%d_%d.png",
    // which has a second '%'.
    if (position >= clipName.size() || clipName[position] != 'd' || clipName.find('%', position) != std::string::npos) {
        *error = std::string(RoleWord(clip->role)) + " pattern " + clipName +
                 " must hold exactly one number conversion such as %04d";
        return false;
    }
    // For "shot_%04d.png" the width text is "04", the prefix "shot_", the suffix ".png" and the
    // width 4. A plain %d has width 0, so no zeros are added.
    std::string widthText = clipName.substr(percent + 1, position - percent - 1);
    clip->prefix = clipName.substr(0, percent);
    clip->suffix = clipName.substr(position + 1);
    clip->numberWidth = widthText.empty() ? 0 : std::stoi(widthText);
    if (clip->numberWidth > 12) {
        *error = std::string(RoleWord(clip->role)) + " pattern " + clipName + ": number width above 12";
        return false;
    }
    return true;
}

// With width 4, 7 becomes "0007" and 12345 stays as it is. The sizes are compared first because
// the subtraction is unsigned.
std::string NumberedPath(const ClipSource& clip, int number) {
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < clip.numberWidth) {
        digits.insert(0, clip.numberWidth - digits.size(), '0');
    }
    return clip.prefix + digits + clip.suffix;
}

bool FileExists(const std::string& path) {
    std::error_code code;
    return std::filesystem::is_regular_file(path, code);
}

#ifndef _WIN32
// Why a clip's name is not a file zebhost can read, or empty if it is one.
// A clip is read more than once (probed, then decoded), so a FIFO cannot
// be one; a device gives no end.
std::string NotAFileReason(const std::string& path) {
    std::error_code code;
    std::filesystem::file_status status = std::filesystem::status(path, code);
    switch (status.type()) {
    case std::filesystem::file_type::regular:
        return "";
    case std::filesystem::file_type::directory:
        return "it is a folder";
    case std::filesystem::file_type::fifo:
        return "it is a FIFO, which can be read only once; save the clip to a file";
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        return "it is a device, not a file";
    case std::filesystem::file_type::socket:
        return "it is a socket, not a file";
    case std::filesystem::file_type::not_found:
        return "no such file";
    default:
        return code ? code.message() : "not a file";
    }
}
#endif

bool OpenSequence(const std::string& clipName, ClipSource* clip, std::string* error) {
    if (!ParseSequencePattern(clipName, clip, error)) return false;
    // Zero is tried first, so a sequence holding both 0 and 1 starts at 0.
    if (FileExists(NumberedPath(*clip, 0))) {
        clip->firstNumber = 0;
    } else if (FileExists(NumberedPath(*clip, 1))) {
        clip->firstNumber = 1;
    } else {
        *error = std::string("no ") + RoleWord(clip->role) + " image matches " + clipName + " (tried " +
                 NumberedPath(*clip, 0) + " and " + NumberedPath(*clip, 1) + ")";
        return false;
    }
    clip->imageCount = 0;
    // Counting ends at the first gap: images 0, 1, 2 and 4 give a count of 3.
    while (FileExists(NumberedPath(*clip, clip->firstNumber + clip->imageCount))) {
        ++clip->imageCount;
    }
    // Only the first image's size is read; ReadClipFrame fits later images whatever their size.
    return ReadImageSize(SequenceImagePath(*clip, 0), &clip->width, &clip->height, error);
}

bool OpenVideo(const std::string& clipName, ClipSource* clip, std::string* error) {
#ifdef _WIN32
    (void)clipName;
    *error = clip->title + " " + clip->name +
             " is not a PNG, JPEG or BMP image: the Windows zebhost reads stills and numbered "
             "sequences only; use the native build for video files";
    return false;
#else
    // A name with '%' may be a pattern and not a file of that name, so the check is skipped for
    // it.
    std::string unreadable = clipName.find('%') == std::string::npos ? NotAFileReason(clipName) : "";
    if (!unreadable.empty()) {
        *error = "cannot read " + clip->title + " " + clipName + ": " + unreadable;
        return false;
    }
    std::string ffprobe;
    // The steps run in order and stop at the first failure. The comma expression copies the size
    // after a good probe, and its closing true is the result.
    return FindFfmpegTools("to read " + clipName, &clip->ffmpeg, &ffprobe, error) &&
           ProbeVideo(ffprobe, clipName, clip->title, &clip->video, error) &&
           ((clip->width = clip->video.shownWidth), (clip->height = clip->video.height), true);
#endif
}

}  // namespace

// Only the name is judged, not the content, and case is ignored: "A.PNG" counts.
bool IsImageFileName(const std::string& path) {
    std::string lower;
    for (char c : path) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* extension : {".png", ".jpg", ".jpeg", ".bmp"}) {
        std::string ending = extension;
        // The length check keeps the subtraction from wrapping round for names shorter than the
        // ending.
        if (lower.size() >= ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0) {
            return true;
        }
    }
    return false;
}

const char* RoleWord(ClipRole role) {
    switch (role) {
    case ClipRole::Outgoing:
        return "outgoing";
    case ClipRole::Incoming:
        return "incoming";
    case ClipRole::Joined:
        break;
    }
    return "joined";
}

bool OpenClip(const std::string& clipName, ClipRole role, const std::string& title, bool asVideo, ClipSource* clip,
              std::string* error) {
    *clip = ClipSource{};
    clip->role = role;
    clip->title = title;
    clip->name = clipName;
    if (clipName.empty()) {
        // A joined clip without a name gets clip A, like an outgoing one. Width and height stay 0.
        clip->kind = role == ClipRole::Incoming ? ClipKind::GeneratedB : ClipKind::GeneratedA;
        return true;
    }
    // A join reads a numbered pattern as a video too, but a still stays one.
    const bool still = IsImageFileName(clipName) && clipName.find('%') == std::string::npos;
    // "a.png" is a still either way; "a_%03d.png" is a video with asVideo and a sequence without;
    // "a.mp4" is a video.
    if ((asVideo && !still) || !IsImageFileName(clipName)) {
        clip->kind = ClipKind::Video;
        return OpenVideo(clipName, clip, error);
    }
    if (clipName.find('%') != std::string::npos) {
        clip->kind = ClipKind::Sequence;
        return OpenSequence(clipName, clip, error);
    }
    clip->kind = ClipKind::Still;
    if (!ReadImageFile(clipName, &clip->still, error)) return false;
    clip->width = clip->still.width;
    clip->height = clip->still.height;
    return true;
}

std::string DescribeClip(const ClipSource& clip) {
    std::string size = " (" + std::to_string(clip.width) + "x" + std::to_string(clip.height) + ")";
    switch (clip.kind) {
    case ClipKind::GeneratedA:
        return "generated clip A";
    case ClipKind::GeneratedB:
        return "generated clip B";
    case ClipKind::Still:
        return clip.name + size;
    case ClipKind::Video: {
        char details[96];
        // A video reads like "a.mp4 (640x360), 2.00 s at 23.98 frames/s, with sound"; %.4g rounds
        // 23.976 to 23.98 and prints 25 as "25".
        std::snprintf(details, sizeof details, ", %.2f s at %.4g frames/s%s", clip.video.seconds, clip.video.fps,
                      clip.video.hasAudio ? ", with sound" : "");
        return clip.name + size + details;
    }
    case ClipKind::Sequence:
        return clip.name + ", " + ImageCountText(clip.imageCount) + " from " + std::to_string(clip.firstNumber) + size;
    }
    return clip.name;
}

std::string ImageCountText(int count) { return std::to_string(count) + (count == 1 ? " image" : " images"); }

// In a sequence that starts at 1, index 4 is image number 5.
std::string SequenceImagePath(const ClipSource& clip, int index) {
    return NumberedPath(clip, clip.firstNumber + index);
}

// The generated clips are drawn from both index and frameCount, a sequence uses index alone, and a
// still ignores both. For a sequence, index must stay below imageCount.
bool ReadClipFrame(const ClipSource& clip, int index, int frameCount, int width, int height, FitMode fit,
                   Picture* picture, std::string* error) {
    switch (clip.kind) {
    case ClipKind::GeneratedA:
        DrawTestClipA(index, frameCount, width, height, picture);
        return true;
    case ClipKind::GeneratedB:
        DrawTestClipB(index, frameCount, width, height, picture);
        return true;
    case ClipKind::Still:
        FitPicture(clip.still, width, height, fit, picture);
        return true;
    case ClipKind::Sequence: {
        std::string path = SequenceImagePath(clip, index);
        Picture image;
        if (!ReadImageFile(path, &image, error)) return false;
        FitPicture(image, width, height, fit, picture);
        return true;
    }
    // FetchClipFrame takes videos from the decoder before it would get here, so reaching this is a
    // mistake in the caller.
    case ClipKind::Video:
        *error = "internal: video frames come from a decoder";
        return false;
    }
    return false;
}
