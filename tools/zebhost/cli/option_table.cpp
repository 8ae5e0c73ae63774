/*
 * Holds zebhost's options as one constant table and the functions that check and keep their
 * values. A row pairs an option's names and help with a store function; ParseOptions finds the row
 * with FindOption and calls store with the typed name and value, and a refusal comes back as false
 * with the message in error. Some checks look at join or lumaMap, so those must be set before an
 * option is stored. StoreTransition goes back through the table for its own settings, and the help
 * text is built from the same rows.
 */
#include "tools/zebhost/cli/option_table.h"

#include <iterator>
#include <vector>

#include "tools/zebhost/cli/number_text.h"
#include "tools/zebhost/video/split_text.h"

namespace {

// Each Store* checks one option's value and keeps it; given is the option's
// name as typed, for the error. A flag sets one field.
template <bool HostOptions::*field, bool value>
bool StoreFlag(const std::string&, const std::string&, HostOptions* options, std::string*) {
    // Field and value are template arguments, so each flag gets its own function that fits the
    // row's store pointer. --no-video uses value false, because video starts out true.
    options->*field = value;
    return true;
}

// --outgoing and --incoming; a join names its clips without them.
template <std::string HostOptions::*clip>
bool StoreClip(const std::string& given, const std::string& value, HostOptions* options, std::string* error) {
    // ParseOptions sets join from the first argument, before it reads an option, so this refusal
    // works wherever the option stands.
    if (options->join) {
        *error = "join takes its clips as 'zebhost join CLIP CLIP [CLIP...]', not " + given;
        return false;
    }
    options->*clip = value;
    return true;
}

bool StoreOutgoingStart(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    double seconds = 0;
    // Zero is accepted: the transition may start on the first frame. The number goes to a local
    // first, so a refused value leaves outgoingStart empty, which means not given.
    if (!ParseReal(value, &seconds) || seconds < 0) {
        *error = "--outgoing-start: '" + value + "' is not a time in seconds, 0 or more";
        return false;
    }
    options->outgoingStart = seconds;
    return true;
}

bool StoreSize(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    std::vector<std::string> parts;
    // "640x360" gives the parts "640" and "360", which are then checked one by one.
    if (!SplitExactly(value, 'x', 2, &parts)) {
        *error = "--size: '" + value + "' is not WIDTHxHEIGHT, e.g. 640x360";
        return false;
    }
    FrameSize size;
    // The || stops at the first bad side, so error names that side, and options->size is set only
    // once both have passed.
    if (!IntegerInRange("--size width", parts[0], 1, kMaxFrameSide, &size.width, error) ||
        !IntegerInRange("--size height", parts[1], 1, kMaxFrameSide, &size.height, error)) {
        return false;
    }
    options->size = size;
    return true;
}

bool StoreFit(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    if (ParseFitMode(value, &options->fit)) return true;
    *error = "--fit: unknown mode '" + value + "' (fit, fill or stretch)";
    return false;
}

bool StoreFps(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    FrameRate rate;
    if (!ParseFrameRate(value, &rate)) {
        *error = "--fps: '" + value + "' is not a rate such as 25, 29.97 or 30000/1001";
        return false;
    }
    constexpr long long kMaxRate = 1000;
    // The limit is multiplied by the denominator instead of dividing the rate, so the test stays
    // in whole numbers: 30000/1001 compares 30000 with 1001000 and passes, while 1001/1 compares
    // 1001 with 1000 and is refused.
    if (rate.numerator == 0 || rate.numerator > kMaxRate * rate.denominator) {
        *error = "--fps: " + value + " is out of range (above 0, at most " + std::to_string(kMaxRate) + ")";
        return false;
    }
    options->fps = rate;
    return true;
}

bool StoreFrames(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    int frames = 0;
    // Two is the least because frame k has progress k/(N-1): with N = 2 the frames stand at 0 and
    // 1, while N = 1 would divide by zero.
    if (!IntegerInRange("--frames", value, 2, kMaxFrameCount, &frames, error)) return false;
    options->frameCount = frames;
    return true;
}

bool StoreDuration(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    double seconds = 0;
    // Only the seconds are limited here, to an hour. The frame rate may still be unknown, so
    // TransitionFrameCount checks the resulting number of frames later.
    if (!PositiveRealInRange("--duration", value, 3600, &seconds, error)) return false;
    options->duration = seconds;
    return true;
}

bool StoreStillDuration(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    // stillSeconds is a plain number with a default, not an optional, so the check can write
    // straight into it.
    return PositiveRealInRange("--still-duration", value, 3600, &options->stillSeconds, error);
}

bool StoreSmart(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    // The words must match exactly, in lower case. Each maps to one SmartMode, and anything else
    // leaves the mode as it was.
    if (value == "auto") {
        options->smart = SmartMode::Auto;
    } else if (value == "off") {
        options->smart = SmartMode::Off;
    } else if (value == "require") {
        options->smart = SmartMode::Require;
    } else {
        *error = "--smart: unknown mode '" + value + "' (auto, off or require)";
        return false;
    }
    return true;
}

// "N:KEY=VALUE:KEY=VALUE...": each KEY an option that one transition can
// have its own value of, checked now as the option itself would be.
bool StoreTransition(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    // "2:duration=1.5:reverse" becomes "2", "duration=1.5" and "reverse": the transition's number
    // first, then one part for each setting.
    std::vector<std::string> parts = SplitText(value, ':');
    int transition = 0;
    // The size is tested first, so a value without a setting gets the message below, while a bad
    // number keeps the one IntegerInRange wrote. The upper bound is only a general one: clips may
    // still follow on the command line, so ParseOptions compares the number with their count at
    // the end.
    if (parts.size() < 2 || !IntegerInRange("--transition", parts[0], 1, 10000, &transition, error)) {
        if (parts.size() < 2) {
            *error = "--transition: '" + value + "' is not N:KEY=VALUE, e.g. 2:duration=1.5";
        }
        return false;
    }
    for (std::size_t part = 1; part < parts.size(); ++part) {
        const std::string& setting = parts[part];
        const std::size_t equals = setting.find('=');
        // Without '=' equals is npos and substr takes the whole setting, so "reverse" becomes
        // "--reverse" and "duration=1.5" becomes "--duration".
        const std::string name = "--" + setting.substr(0, equals);
        const OptionRow* row = FindOption(name);
        // The --transition row is not perTransition itself, so a setting can't lead back into this
        // function.
        if (row == nullptr || !row->perTransition) {
            *error = "--transition " + value + ": '" + setting.substr(0, equals) +
                     "' is not an option one transition can have (frames, duration, "
                     "outgoing-start, centre, reverse, soft-edge, edge-profile, region)";
            return false;
        }
        const bool flag = row->value == nullptr;
        // A flag must have no '=' and any other option must have one. "reverse=1" and a bare
        // "duration" both fail here.
        if (flag != (equals == std::string::npos)) {
            *error = "--transition " + value + ": " + setting +
                     (flag ? " takes no value" : " needs a value, as KEY=VALUE");
            return false;
        }
        // Only the first '=' divides name from value. "duration=" passes on an empty value, which
        // is left to the option's own check.
        const std::string optionValue = flag ? "" : setting.substr(equals + 1);
        // The value is stored into a fresh record that is then dropped, because it belongs to one
        // transition and must not change the common options. Settings are therefore checked apart
        // from each other: "frames=10:duration=1" passes, and OptionsForTransition lets the later
        // one win.
        HostOptions check;
        if (!row->store(name, optionValue, &check, error)) {
            *error = "--transition " + parts[0] + ": " + *error;
            return false;
        }
        // The text is kept, not the parsed value, and OptionsForTransition runs the same store
        // function on it again. The order of the list matters, since a later entry for the same
        // option overrides an earlier one.
        options->overrides.push_back({transition, name, optionValue});
    }
    return true;
}

bool StoreCentre(const std::string& given, const std::string& value, HostOptions* options, std::string* error) {
    std::vector<std::string> parts;
    double x = 0, y = 0;
    // given is used in the messages because this option has two spellings, and the user should see
    // the one they typed.
    if (!SplitExactly(value, ',', 2, &parts) || !ParseReal(parts[0], &x) || !ParseReal(parts[1], &y)) {
        *error = given + ": '" + value + "' is not two numbers X,Y, e.g. 0.5,0.1";
        return false;
    }
    // Both ends are allowed, so 0,0 is the top left corner and 1,1 the bottom right.
    if (x < 0 || x > 1 || y < 0 || y > 1) {
        *error = given + ": " + value + " lies outside the picture (each value 0..1)";
        return false;
    }
    options->centreX = static_cast<float>(x);
    options->centreY = static_cast<float>(y);
    return true;
}

bool StoreSoftEdge(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    // Zero is allowed and is also the default, so a transition can use it to undo a common
    // --soft-edge.
    return IntegerInRange("--soft-edge", value, 0, 255, &options->softEdge, error);
}

bool StoreEdgeProfile(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    // 0..7 is just what the three option bits 4 to 6 can hold.
    return IntegerInRange("--edge-profile", value, 0, 7, &options->edgeProfile, error);
}

bool StoreRegion(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    std::vector<std::string> parts;
    if (!SplitExactly(value, ',', 4, &parts)) {
        *error = "--region: '" + value + "' is not X,Y,WIDTH,HEIGHT";
        return false;
    }
    PictureRegion region;
    // An offset stops one short of the largest side and a size starts at 1, so the rectangle has
    // at least one pixel. Each number is checked alone: the frame size may come from a later
    // option or from the clips, so the fit within the frame can't be judged here.
    if (!IntegerInRange("--region x", parts[0], 0, kMaxFrameSide - 1, &region.x, error) ||
        !IntegerInRange("--region y", parts[1], 0, kMaxFrameSide - 1, &region.y, error) ||
        !IntegerInRange("--region width", parts[2], 1, kMaxFrameSide, &region.width, error) ||
        !IntegerInRange("--region height", parts[3], 1, kMaxFrameSide, &region.height, error)) {
        return false;
    }
    options->region = region;
    return true;
}

bool StoreRenderer(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    if (RendererChoiceNamed(value.c_str(), &options->renderer)) return true;
    *error = "--renderer: unknown renderer '" + value + "' (auto, sse or fpu)";
    return false;
}

bool StoreModule(const std::string&, const std::string& value, HostOptions* options, std::string*) {
    options->modulePath = value;
    return true;
}

bool StoreOut(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    // An empty name must not get through, since ParseOptions reads an empty outputFile as --out
    // not given.
    if (value.empty()) {
        *error = "--out needs a folder name";
        return false;
    }
    // The same option fills one of two fields, chosen by the command: a file for join and
    // luma-map, otherwise a folder. The folder is optional so that later code can tell whether it
    // was given.
    if (options->join || options->lumaMap) {
        options->outputFile = value;
    } else {
        options->outputFolder = value;
    }
    return true;
}

bool StoreLumaHost(const std::string&, const std::string& value, HostOptions* options, std::string* error) {
    // lumaMap is set from the first argument before any option is stored, so this refuses --for in
    // a plain run and in a join.
    if (!options->lumaMap) {
        *error = "--for belongs to luma-map: zebhost luma-map --size WxH --for HOST --out FILE";
        return false;
    }
    if (LumaHostNamed(value, &options->lumaHost)) return true;
    *error = "--for: unknown host '" + value + "' (mlt, composite, shapewipe or obs)";
    return false;
}

using Group = OptionGroup;

// The last member is perTransition, false where a row leaves it out. A row that gains or loses it
// also needs a change in the name lists of StoreTransition's message and --transition's help,
// which are written by hand. The first name is the one other code compares with, as LumaMapTakes
// does, so renaming it means changing that code too. Rows of a group need not stand together,
// since the help picks them out by group but keeps their order here.
const OptionRow kOptionRows[] = {
    {"--outgoing", nullptr, "PATH|PATTERN", Group::Clips,
     "the outgoing clip: a video file (native build), a still image (PNG, JPEG, BMP) or a numbered "
     "sequence such as frames/%04d.png, numbered from 0 or 1",
     StoreClip<&HostOptions::outgoing>},
    {"--incoming", nullptr, "PATH|PATTERN", Group::Clips, "the incoming clip, of the same kinds",
     StoreClip<&HostOptions::incoming>},
    {"--outgoing-start", nullptr, "S", Group::Clips,
     "where in the outgoing video the transition starts, in seconds (default: so that it ends with "
     "the clip)",
     StoreOutgoingStart, true},
    {"--size", nullptr, "WxH", Group::Clips,
     "frame size (default: the outgoing clip's, else the incoming clip's, else 640x360)", StoreSize},
    {"--fit", nullptr, "fit|fill|stretch", Group::Clips,
     "how a clip of another size is scaled to the frame: fit shows all of it with black bars "
     "(default), fill covers the frame and crops, stretch distorts",
     StoreFit},
    {"--fps", nullptr, "RATE", Group::Clips,
     "frame rate, such as 25, 29.97 or 30000/1001 (default: the outgoing video's, else the incoming "
     "video's, else 25); videos are resampled",
     StoreFps},
    {"--frames", nullptr, "N", Group::Transition,
     "number of frames, at least 2 (default 25); frame k has progress k/(N-1)", StoreFrames, true},
    {"--duration", nullptr, "S", Group::Transition, "or a duration in seconds at the frame rate (join's default: 1 s)",
     StoreDuration, true},
    {"--centre", "--center", "X,Y", Group::Transition,
     "centre of the shape as fractions of the region, X from the left, Y from the top edge (default "
     "0.5,0.5)",
     StoreCentre, true},
    {"--reverse", nullptr, nullptr, Group::Transition, "the shape closes around the centre instead",
     StoreFlag<&HostOptions::reverse, true>, true},
    {"--soft-edge", nullptr, "N", Group::Transition,
     "feather the outline N pixels into each side through the host's mask transform (maskParam, "
     "0..255)",
     StoreSoftEdge, true},
    {"--edge-profile", nullptr, "B", Group::Transition,
     "option bits 4-6 for the mask transform, 0..7: 1-3 are linear ramps of 2, 4, 8 pixels, 4-7 "
     "smoothstep ramps of 4, 8, 16, 32; with --soft-edge, 0-3 pick linear and 4-7 smoothstep at N "
     "pixels",
     StoreEdgeProfile, true},
    {"--region", nullptr, "X,Y,W,H", Group::Transition,
     "render only this rectangle, in picture coordinates (X from the left, Y from the top edge); "
     "outside it the outgoing clip shows",
     StoreRegion, true},
    {"--transition", nullptr, "N:KEY=VALUE...", Group::Transition,
     "join: transition N (1 is between the first and second clip) has its own values, KEY one of "
     "frames, duration, outgoing-start (seconds into its outgoing clip), centre, reverse, "
     "soft-edge, edge-profile, region, e.g. --transition 2:duration=2:centre=0.2,0.8:reverse; "
     "may be given for each transition",
     StoreTransition},
    {"--renderer", nullptr, "auto|sse|fpu", Group::Transition, "force the module's renderer (default auto: the CPU's)",
     StoreRenderer},
    {"--module", nullptr, "PATH", Group::Transition,
     "effect module to load (Windows build; default reveal.zeb beside zebhost.exe)", StoreModule},
    {"--out", nullptr, "FILE|DIR", Group::Output,
     "join: the video to write, .mp4 or .mov (H.264, AAC) or .mkv (lossless FFV1, FLAC); otherwise "
     "the output folder (default out/zebhost): frames/, masks/, contact-sheet.png, transition.mp4",
     StoreOut},
    {"--still-duration", nullptr, "S", Group::Clips,
     "join: how long a still image (PNG, JPEG, BMP) among the clips is held, in seconds, "
     "transitions included (default 3); it is silent",
     StoreStillDuration},
    {"--smart", nullptr, "auto|off|require", Group::Output,
     "join: auto (default) copies the clips' H.264 or HEVC packets outside each transition, "
     "encoding again only from the last IDR frame before it to the first after it, and their AAC "
     "sound outside each crossfade, where the clips allow; off encodes everything; require fails, "
     "with the reason, where any clip would need a full encode",
     StoreSmart},
    {"--for", nullptr, "mlt|composite|shapewipe|obs", Group::Output,
     "luma-map (whose --out is the map to write): the host whose comparison the map's codes are "
     "chosen for: mlt, MLT's luma in Shotcut, Flowblade and Kdenlive's Luma (16-bit PGM, the "
     "default); composite, MLT's composite in Kdenlive's Wipe (16-bit PGM); shapewipe, "
     "GStreamer's (16-bit PNG); obs, OBS's Luma Wipe (8-bit PNG)",
     StoreLumaHost},
    {"--masks", nullptr, nullptr, Group::Output,
     "also write the masks as greyscale PNGs (white where the outgoing clip shows, black where the "
     "incoming)",
     StoreFlag<&HostOptions::masks, true>},
    {"--no-video", nullptr, nullptr, Group::Output, "no MP4 preview (made only when ffmpeg is on PATH)",
     StoreFlag<&HostOptions::video, false>},
    {"--timing", nullptr, nullptr, Group::Output,
     "print milliseconds per frame and frames per second of the module call and of the whole frame; "
     "writes no files unless --out is given; with join, where the time went",
     StoreFlag<&HostOptions::timing, true>},
    {"--help", "-h", nullptr, Group::Output, "this text", StoreFlag<&HostOptions::help, true>},
};

}  // namespace

// The pointers lead into the constant table, so they stay valid for the whole run; last is one
// past the final row, as a range-based for expects.
OptionRows AllOptions() { return {std::begin(kOptionRows), std::end(kOptionRows)}; }

const OptionRow* FindOption(const std::string& name) {
    for (const OptionRow& row : kOptionRows) {
        // The null test must come first, because comparing a std::string with a null pointer is
        // undefined. Names match whole, so "--size=640x360" finds no row: a value has to be the
        // next argument.
        if (name == row.name || (row.otherName != nullptr && name == row.otherName)) return &row;
    }
    return nullptr;
}

std::string OptionSpelling(const OptionRow& row) {
    std::string names = row.name;
    if (row.otherName != nullptr) {
        // The second character tells a short name from a long one: "-h" has 'h' there and goes
        // first, as "-h, --help", while "--center" has '-' and follows, as "--centre, --center".
        bool shortName = row.otherName[1] != '-';
        names = shortName ? std::string(row.otherName) + ", " + row.name : std::string(row.name) + ", " + row.otherName;
    }
    return row.value != nullptr ? names + " " + row.value : names;
}
