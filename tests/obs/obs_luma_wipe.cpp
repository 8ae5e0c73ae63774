// "luma-wipe": OBS's own Luma Wipe with a map image of one's own, held at
// given progress values; its frames written as PNG and, when expected
// frames are given, compared with them.
//   reveal_obs_frames luma-wipe --map MAP.png --size WxH --progress P[,P...]
//       --out DIR [--softness S] [--invert] [--expect DIR]
// Frames are DIR/frame-P.png (RGBA, P as given); with --expect,
// DIR2/frame-P.png (8-bit grey or RGBA) is compared by its first channel
// and the differing pixels are counted.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stb/stb_image.h>

#include "tests/obs/obs_luma_wipe.h"

namespace {

struct LumaWipeRun {
    std::string map, out, expect;
    std::uint32_t width = 0, height = 0;
    std::vector<std::string> progress;
    double softness = 0.03;  // OBS's default
    bool invert = false;
};

// Fills run from the command line and returns false on the first thing it cannot use, after which
// RunLumaWipe prints the usage. Softness, inversion and the expected folder may be left out; the
// final check insists on a map, an output folder, a size above zero and at least one progress
// value.
bool ParseArguments(int argc, char** argv, LumaWipeRun& run) {
    for (int k = 1; k < argc; ++k) {
        const std::string option = argv[k];
        const char* value = k + 1 < argc ? argv[k + 1] : nullptr;
        // The one option without a value, so it is handled before the test below that demands one.
        if (option == "--invert") {
            run.invert = true;
            continue;
        }
        if (value == nullptr) return false;
        ++k;
        if (option == "--map") {
            run.map = value;
        } else if (option == "--out") {
            run.out = value;
        } else if (option == "--expect") {
            run.expect = value;
        } else if (option == "--softness") {
            run.softness = std::strtod(value, nullptr);
        } else if (option == "--size") {
            if (std::sscanf(value, "%ux%u", &run.width, &run.height) != 2) return false;
        } else if (option == "--progress") {
            std::string list = value;
            // Splits at commas and drops empty pieces: "0.25,,0.5" gives 0.25 from 0 to 4, nothing
            // at 5, then 0.5 up to the end. A piece stays text because the frame's file name
            // repeats it as typed, so "0.50" becomes frame-0.50.png.
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                if (comma > at) run.progress.push_back(list.substr(at, comma - at));
                at = comma + 1;
            }
        } else {
            return false;
        }
    }
    return !run.map.empty() && !run.out.empty() && run.width > 0 && run.height > 0 && !run.progress.empty();
}

// A symbolic link's relative target is looked up from the link's own folder, not from the working
// directory. Started in /work, "maps/a.png" therefore has to become "/work/maps/a.png" before
// MakeDataFolder links to it.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char here[4096];
    return std::string(getcwd(here, sizeof here) ? here : ".") + "/" + path;
}

// OBS's own transitions' data, the effects linked in, with the map as the
// one luma wipe.
bool MakeDataFolder(const std::string& folder, const std::string& map) {
    const std::string system = std::string(REVEAL_SYSTEM_OBS_DATA_DIR) + "/obs-transitions";
    // The result is not looked at, because a folder left by an earlier run is fine; one that is
    // really lacking shows up when the links fail.
    mkdir(folder.c_str(), 0755);
    DIR* listing = opendir(system.c_str());
    if (listing == nullptr) return false;
    while (dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        // luma_wipes must be a real folder here: linked like the rest, it would lead to the
        // system's own folder, and map.png would be placed there.
        if (name == "." || name == ".." || name == "luma_wipes") continue;
        const std::string link = folder + "/" + name;
        // symlink refuses a name that exists, so a link from an earlier run goes first. The map's
        // link below needs the same.
        unlink(link.c_str());
        if (symlink((system + "/" + name).c_str(), link.c_str()) != 0) return false;
    }
    closedir(listing);
    const std::string wipes = folder + "/luma_wipes";
    mkdir(wipes.c_str(), 0755);
    unlink((wipes + "/map.png").c_str());
    return symlink(Absolute(map).c_str(), (wipes + "/map.png").c_str()) == 0;
}

// Pixels whose first channel differs from the expected picture's, and by
// how much at most; false when it cannot be read or has another size.
bool Compare(const OutputFrame& frame, const std::string& file, std::size_t& differing, int& largest) {
    int width = 0, height = 0, channels = 0;
    // Asking for 0 channels keeps the file's own count, which then serves as the step between
    // pixels: 1 for grey, 4 for RGBA.
    unsigned char* expected = stbi_load(file.c_str(), &width, &height, &channels, 0);
    if (expected == nullptr || std::uint32_t(width) != frame.width || std::uint32_t(height) != frame.height) {
        stbi_image_free(expected);
        return false;
    }
    differing = 0;
    largest = 0;
    for (std::size_t pixel = 0; pixel < std::size_t(width) * height; ++pixel) {
        // The frame steps by 4 bytes and the expected picture by its own channel count; a frame
        // value of 12 against 15 counts one differing pixel with a difference of 3.
        const int difference = std::abs(int(frame.rgba[pixel * 4]) - int(expected[pixel * channels]));
        if (difference != 0) ++differing;
        largest = std::max(largest, difference);
    }
    stbi_image_free(expected);
    return true;
}

}  // namespace

bool StartLumaWipe(const std::string& map, const std::string& dataFolder, std::uint32_t width, std::uint32_t height,
                   double softness, bool invert, LumaWipe& run) {
    // The folder comes before the module that reads it, and video before the modules and sources.
    // A failure part way leaves what was made in run, for StopLumaWipe to release.
    if (!MakeDataFolder(dataFolder, map)) {
        std::fprintf(stderr, "could not make %s: %s\n", dataFolder.c_str(), std::strerror(errno));
        return false;
    }
    if (!StartObs() || !ResetVideo(width, height) ||
        !LoadObsModule(std::string(REVEAL_SYSTEM_OBS_PLUGIN_DIR) + "/image-source.so",
                       std::string(REVEAL_SYSTEM_OBS_DATA_DIR) + "/image-source") ||
        !LoadObsModule(std::string(REVEAL_SYSTEM_OBS_PLUGIN_DIR) + "/obs-transitions.so", dataFolder))
        return false;
    // The colour sources are kept beside the scenes that show them, since run holds a reference to
    // each of the four and gives all of them back in StopLumaWipe.
    run.black = ColourSource("black", 0x000000FF, width, height);
    run.white = ColourSource("white", 0xFFFFFFFF, width, height);
    run.from = SceneOf("outgoing", run.black);
    run.to = SceneOf("incoming", run.white);
    obs_data_t* settings = obs_data_create();
    // A name inside luma_wipes, not a path; it has to match the link MakeDataFolder made.
    obs_data_set_string(settings, "luma_image", "map.png");
    obs_data_set_double(settings, "luma_softness", softness);
    obs_data_set_bool(settings, "luma_invert", invert);
    run.wipe = obs_source_create("wipe_transition", "Luma Wipe", settings, nullptr);
    obs_data_release(settings);
    if (run.wipe == nullptr) {
        std::fprintf(stderr, "could not make OBS's wipe_transition\n");
        return false;
    }
    // Channel 0 is the one ReadCanvas draws, so the wipe has to sit there to be seen.
    obs_set_output_source(0, run.wipe);
    return true;
}

// Reads the canvas rather than the output, whose size ResetVideo may round down, so that a map of
// any width is compared whole.
bool LumaWipeFrame(LumaWipe& run, float t, OutputFrame& frame) {
    HoldTransition(run.wipe, run.from, run.to, t);
    return SettledFrame(frame, FrameSource::Canvas);
}

// Channel 0 lets go of the wipe first, then the references are released, and only then does libobs
// shut down. Clearing run leaves no released pointers behind in it.
void StopLumaWipe(LumaWipe& run) {
    obs_set_output_source(0, nullptr);
    for (obs_source_t* source : {run.wipe, run.from, run.to, run.black, run.white}) obs_source_release(source);
    run = LumaWipe{};
    StopObs();
}

// Returns 2 for a bad command line, 1 when OBS, a file or a comparison fails, and 0 otherwise.
// Differing pixels are only reported and leave the status at 0.
int RunLumaWipe(int argc, char** argv) {
    LumaWipeRun run;
    if (!ParseArguments(argc, argv, run)) {
        std::fprintf(stderr,
                     "usage: luma-wipe --map MAP.png --size WxH --progress P[,P...] --out DIR [--softness S] "
                     "[--invert] [--expect DIR]\n");
        return 2;
    }
    // Must come before StartLumaWipe, whose data folder lies inside this one and is made by an
    // mkdir that creates a single level.
    mkdir(run.out.c_str(), 0755);
    LumaWipe wipe;
    int status = StartLumaWipe(run.map, run.out + "/obs-transitions-data", run.width, run.height, run.softness,
                               run.invert, wipe)
                     ? 0
                     : 1;
    for (std::size_t k = 0; status == 0 && k < run.progress.size(); ++k) {
        const std::string& p = run.progress[k];
        OutputFrame frame;
        if (!LumaWipeFrame(wipe, std::strtof(p.c_str(), nullptr), frame)) {
            status = 1;
            break;
        }
        const std::string name = "frame-" + p + ".png";
        // A failed write still lets this frame be compared, but the loop's condition then ends the
        // run.
        if (!WritePng(run.out + "/" + name, frame.rgba.data(), frame.width, frame.height, 4)) status = 1;
        if (run.expect.empty()) {
            std::printf("progress %s: %s\n", p.c_str(), (run.out + "/" + name).c_str());
            continue;
        }
        std::size_t differing = 0;
        int largest = 0;
        if (!Compare(frame, run.expect + "/" + name, differing, largest)) {
            std::fprintf(stderr, "could not compare with %s/%s\n", run.expect.c_str(), name.c_str());
            status = 1;
            break;
        }
        // The share is of the whole frame: 2074 differing pixels of 1920x1080 print as 0.100 %.
        std::printf("progress %s: %zu of %u pixels differ (%.3f %%), by at most %d\n", p.c_str(), differing,
                    frame.width * frame.height, 100.0 * double(differing) / (double(frame.width) * frame.height),
                    largest);
    }
    StopLumaWipe(wipe);
    return status;
}
