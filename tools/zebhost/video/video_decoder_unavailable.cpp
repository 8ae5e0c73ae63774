// The Windows build reads no video (its clips are stills and sequences), so
// a decoder never opens there; the runs need no case of their own for it.
#include "tools/zebhost/video/video_decoder.h"

bool OpenVideoDecoder(const std::string&, const std::string& path, double, const VideoFrameFormat&, VideoDecoder*,
                      std::string* error) {
    *error = "cannot decode " + path + ": the Windows zebhost reads no video; use the native build";
    return false;
}

bool ReadVideoFrame(VideoDecoder*, Picture*) { return false; }

std::vector<std::string> ClipConversions(const VideoFrameFormat&) { return {}; }

void CloseVideoDecoder(VideoDecoder*) {}
