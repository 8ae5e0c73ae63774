// Where the frames of a clip come from: a generated test clip, one still
// image shown for the whole transition, or a numbered image sequence.
#pragma once

#include <string>

#include "tools/zebhost/picture.h"

enum class ClipKind { GeneratedA, GeneratedB, Still, Sequence };

struct ClipSource {
    ClipKind kind = ClipKind::GeneratedA;
    std::string role;        // "outgoing" or "incoming", for messages
    std::string name;        // the path or pattern as given
    int width = 0;           // 0 for generated clips: they take any size
    int height = 0;
    Picture still;           // the decoded still image
    // A sequence: prefix + number (zero-padded to numberWidth) + suffix.
    std::string prefix, suffix;
    int numberWidth = 0;
    int firstNumber = 0;
    int imageCount = 0;
};

// Opens the clip named clipName (empty: the generated clip for the role).
// Stills are decoded here; a sequence is counted and its first image's size
// read, so that most bad input is found before anything is written.
bool OpenClip(const std::string& clipName, const std::string& role, ClipSource* clip,
              std::string* error);

// A short description for messages: "generated clip A", "a.png (800x600)".
std::string DescribeClip(const ClipSource& clip);

// Frame index of a transition frameCount frames long, at width x height.
bool ReadClipFrame(const ClipSource& clip, int index, int frameCount, int width, int height,
                   Picture* picture, std::string* error);

// The file name of image number index of a sequence (counted from its first).
// Image number imageCount is the first one missing.
std::string SequenceImagePath(const ClipSource& clip, int index);

// "1 image", "3 images".
std::string ImageCountText(int count);
