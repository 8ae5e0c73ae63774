// Where the frames of a clip come from: a generated test clip, one still
// image shown for the whole transition, a numbered image sequence, or (in
// the native build) a video file that ffmpeg reads.
#pragma once

#include <string>

#include "tools/zebhost/images/fit_mode.h"
#include "tools/zebhost/images/picture.h"
#include "tools/zebhost/video/video_probe.h"

enum class ClipKind { GeneratedA, GeneratedB, Still, Sequence, Video };

// Where a clip stands: the transition command's two sides, or one of a
// join's clips (outgoing to the next transition, incoming to the last).
enum class ClipRole { Outgoing, Incoming, Joined };

// "outgoing", "incoming" or "joined", for messages.
const char* RoleWord(ClipRole role);

struct ClipSource {
    ClipKind kind = ClipKind::GeneratedA;
    ClipRole role = ClipRole::Outgoing;
    std::string title;  // "outgoing clip", "clip 3": how messages name it
    std::string name;   // the path or pattern as given
    int width = 0;      // 0 for generated clips: they take any size
    int height = 0;
    Picture still;  // the decoded still image
    // A sequence: prefix + number (zero-padded to numberWidth) + suffix.
    std::string prefix, suffix;
    int numberWidth = 0;
    int firstNumber = 0;
    int imageCount = 0;
    VideoInfo video;
    std::string ffmpeg;  // a video's decoder
};

// Whether a file name is read as a still image (PNG, JPEG, BMP) rather than
// a video.
bool IsImageFileName(const std::string& path);

// Opens the clip named clipName (empty: the generated clip for the role).
// Stills are decoded here; a sequence is counted and its first image's size
// read; a video is probed; so that most bad input is found before anything
// is written. asVideo reads any file but a still image as a video. title
// names the clip in messages.
bool OpenClip(const std::string& clipName, ClipRole role, const std::string& title, bool asVideo, ClipSource* clip,
              std::string* error);

// A short description for messages: "generated clip A", "a.png (800x600)".
std::string DescribeClip(const ClipSource& clip);

// Frame index of a transition frameCount frames long, at width x height,
// placed by fit if the image has another size. Not for videos, which are
// read in order through a VideoDecoder.
bool ReadClipFrame(const ClipSource& clip, int index, int frameCount, int width, int height, FitMode fit,
                   Picture* picture, std::string* error);

// The file name of image number index of a sequence (counted from its first).
// Image number imageCount is the first one missing.
std::string SequenceImagePath(const ClipSource& clip, int index);

// "1 image", "3 images".
std::string ImageCountText(int count);
