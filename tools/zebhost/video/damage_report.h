// What ffmpeg says when a clip it decodes is damaged, turned into words for
// the user: the decoder's own message, which clip's decoding it came from,
// and where in the clip the damage starts. Native build only.
#pragma once

#include <map>
#include <string>
#include <vector>

// The first message of ffmpeg's that is about reading or decoding the
// clip, as "decoder: words" (the context's address dropped); empty when
// there is none. For a process that decodes one clip and writes raw frames.
std::string DecoderWords(const std::string& errorText);

// An encoding process's messages, sorted: those from decoding each input
// (by input number), and the rest. ffmpeg ends each failed decode with
// "Error while decoding stream #N:M"; the decoder's lines before it, and
// its other lines, carry the same context address.
struct SortedMessages {
    std::map<int, std::vector<std::string>> decoding;  // "decoder: words"
    std::vector<std::string> rest;
};
SortedMessages SortMessages(const std::string& errorText);

// " at 1.23 s": where the first damage in stream "a" or "v" of path is, as
// the time of the first packet its decoder finds damaged; empty if it finds
// none. Decodes the stream once more, up to the damage.
std::string DamageTime(const std::string& ffmpeg, const std::string& path, const std::string& stream);
