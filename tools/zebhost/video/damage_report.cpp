#include "tools/zebhost/video/damage_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/zebhost/video/child_process.h"
#include "tools/zebhost/video/split_text.h"

namespace {

// "[aac @ 0x55d0c0a8] words" as its context name, address and words.
struct Message {
    std::string context;  // as ffmpeg names it
    std::string name;     // for the user
    std::string address, words;
};

bool ParseMessage(const std::string& line, Message* message) {
    if (line.size() < 4 || line[0] != '[') return false;
    std::size_t at = line.find(" @ 0x");
    std::size_t close = line.find("] ", at == std::string::npos ? 0 : at);
    if (at == std::string::npos || close == std::string::npos) return false;
    // "mov,mp4,m4a,3gp,3g2,mj2" is the mov demuxer; NULL, a parser's.
    message->context = line.substr(1, at - 1);
    message->name = line.substr(1, std::min(at, line.find(',')) - 1);
    if (message->name == "NULL") message->name = "ffmpeg";
    message->address = line.substr(at + 3, close - at - 3);
    message->words = line.substr(close + 2);
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::string line : SplitText(text, '\n')) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The contexts of what zebhost's ffmpeg writes: muxers, the video encoders,
// the pipe and its raw frames. (Its AAC encoder shares its name with the
// AAC decoder: only the address tells them apart.)
bool IsOutputContext(const std::string& name) {
    for (const char* output :
         {"mp4", "mov", "matroska", "ipod", "libx264", "ffv1", "flac", "rawvideo", "AVIOContext", "null"}) {
        if (name == output) return true;
    }
    return name.rfind("Parsed_", 0) == 0;
}

// "Error while decoding stream #1:0: ..." as its input number, or -1.
int DecodingInput(const std::string& line) {
    const std::string start = "Error while decoding stream #";
    if (line.rfind(start, 0) != 0) return -1;
    return std::atoi(line.c_str() + start.size());
}

// The number after "key" in a line of ffmpeg's, or -1.
double ValueAfter(const std::string& line, const std::string& key) {
    std::size_t at = line.find(key);
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + key.size());
}

}  // namespace

std::string DecoderWords(const std::string& errorText) {
    std::string fallback;
    for (const std::string& line : Lines(errorText)) {
        Message message;
        // The raw frames written to the pipe, and the filters, are not the clip.
        if (ParseMessage(line, &message) && !IsOutputContext(message.context)) {
            return message.name + ": " + message.words;
        }
        if (fallback.empty() && DecodingInput(line) >= 0) {
            fallback = line.substr(line.find(": ") == std::string::npos ? 0 : line.find(": ") + 2);
        }
    }
    return fallback;
}

SortedMessages SortMessages(const std::string& errorText) {
    std::vector<std::string> lines = Lines(errorText);
    std::map<std::string, int> inputOf;  // decoder context address -> input
    for (std::size_t index = 1; index < lines.size(); ++index) {
        int input = DecodingInput(lines[index]);
        // The decoder's line is the nearest one before that is not the
        // output's (whose messages can come in between).
        for (std::size_t before = index; input >= 0 && before-- > 0;) {
            Message message;
            if (!ParseMessage(lines[before], &message) || IsOutputContext(message.context)) continue;
            inputOf.emplace(message.address, input);
            break;
        }
    }
    SortedMessages sorted;
    for (const std::string& line : lines) {
        Message message;
        if (ParseMessage(line, &message) && inputOf.count(message.address) != 0) {
            sorted.decoding[inputOf[message.address]].push_back(message.name + ": " + message.words);
        } else if (DecodingInput(line) < 0) {
            sorted.rest.push_back(line);
        }
    }
    return sorted;
}

std::string DamageTime(const std::string& ffmpeg, const std::string& path, const std::string& stream) {
    ChildResult result;
    std::string error;
    // One thread, so that the decoder's message follows the packet it was
    // given; every packet's time logged (-debug_ts); and the first damage
    // made an error that stops ffmpeg there (-err_detect explode, -xerror).
    if (!RunChild(
            ffmpeg,
            {"-nostdin", "-hide_banner", "-nostats", "-loglevel", "level+info", "-threads", "1", "-err_detect",
             "explode", "-xerror", "-debug_ts", "-i", "file:" + path, "-map", "0:" + stream + ":0", "-f", "null", "-"},
            &result, &error)) {
        return "";
    }
    // Each line starts with its level ("[info] ", or after the context).
    const std::string packet = "[info] demuxer+ffmpeg -> ";
    const std::string type = stream == "a" ? "type:audio" : "type:video";
    double time = -1;
    for (const std::string& line : Lines(result.errorText)) {
        // Times counted from the file's first stream, as the join counts them.
        if (line.rfind(packet, 0) == 0 && line.find(type) != std::string::npos) {
            time = ValueAfter(line, "pkt_pts_time:");
            continue;
        }
        Message message;
        if (time >= 0 && ParseMessage(line, &message) && message.words.rfind("[error] ", 0) == 0) {
            char text[48];
            std::snprintf(text, sizeof text, " at %.2f s", time);
            return text;
        }
    }
    return "";
}
