// The transition's own cost inside MLT, against MLT's luma, frame by frame:
// one tractor per case (two colour clips at 1920 x 1080, 25 fps, the
// transition over their whole length, as melt builds it), and for every
// frame each case's image is fetched in turn, in an order that rotates from
// frame to frame. A case's cost of a frame is its time less the time of the
// tractor without a transition at the same frame; each frame's time is the
// least over the rounds. Other work on a shared machine only ever adds to a
// fetch, and taking turns frame by frame spreads what it adds over every
// case alike, where whole runs one after another catch it unevenly.
//
// Processor time is the calling thread's (the figure for one thread), wall
// time the figure for threads=4. The images are fetched in yuv422, what
// yuv420p and yuyv422 output both hand the transition. Every tractor's
// clips keep an image of their own, so all the cases at once no longer fit
// the cache as one melt run does: --only CASE runs that case beside none
// and luma alone, which comes closer.
//
//   mlt_transition_bench [--frames N] [--rounds R] [--only CASE]
//
// The service is MLT's installed one (./run test installs this build's),
// unless MLT_REPOSITORY and MLT_DATA name other folders, as
// bench/melt_vs_luma.sh does for melt.
#include <framework/mlt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    const char* transition;  // null: the two clips alone
    std::vector<std::pair<const char*, const char*>> properties;
};

// Every cost is set against the first two, which always run.
constexpr int kAlwaysRun = 2;
const Case kCases[] = {
    {"none", nullptr, {}},
    {"luma", "luma", {}},
    {"reveal_hard", "reveal", {}},
    {"reveal_soft", "reveal", {{"soft_edge", "0.05"}}},
    {"reveal_hard_threads4", "reveal", {{"threads", "4"}}},
    {"reveal_soft_threads4", "reveal", {{"soft_edge", "0.05"}, {"threads", "4"}}},
};

double Seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

mlt_producer ColourClip(mlt_profile profile, const char* colour, int frames) {
    mlt_producer clip = mlt_factory_producer(profile, nullptr, colour);
    if (clip) mlt_producer_set_in_and_out(clip, 0, frames - 1);
    return clip;
}

// The two clips on tracks 0 and 1 with the case's transition between them.
mlt_tractor TractorOf(mlt_profile profile, const Case& c, int frames) {
    mlt_tractor tractor = mlt_tractor_new();
    mlt_producer outgoing = ColourClip(profile, "color:red", frames);
    mlt_producer incoming = ColourClip(profile, "color:blue", frames);
    if (!tractor || !outgoing || !incoming) return nullptr;
    mlt_multitrack tracks = mlt_tractor_multitrack(tractor);
    mlt_multitrack_connect(tracks, outgoing, 0);
    mlt_multitrack_connect(tracks, incoming, 1);
    if (c.transition) {
        mlt_transition transition = mlt_factory_transition(profile, c.transition, nullptr);
        if (!transition) return nullptr;
        mlt_transition_set_in_and_out(transition, 0, frames - 1);
        for (const auto& [name, value] : c.properties)
            mlt_properties_set(MLT_TRANSITION_PROPERTIES(transition), name, value);
        mlt_field_plant_transition(mlt_tractor_field(tractor), transition, 0, 1);
        mlt_transition_close(transition);
    }
    mlt_producer_close(outgoing);
    mlt_producer_close(incoming);
    return tractor;
}

struct Times {
    double processor;
    double wall;
};

// One frame of the tractor, as a consumer fetches it.
Times FetchFrame(mlt_tractor tractor, int position, mlt_image_format wanted, int width, int height) {
    mlt_producer producer = mlt_tractor_producer(tractor);
    mlt_producer_seek(producer, position);
    const double processorStart = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const double wallStart = Seconds(CLOCK_MONOTONIC);
    mlt_frame frame = nullptr;
    mlt_service_get_frame(MLT_PRODUCER_SERVICE(producer), &frame, 0);
    std::uint8_t* image = nullptr;
    mlt_image_format format = wanted;
    int w = width, h = height;
    if (frame) mlt_frame_get_image(frame, &image, &format, &w, &h, 1);
    const Times times{Seconds(CLOCK_THREAD_CPUTIME_ID) - processorStart, Seconds(CLOCK_MONOTONIC) - wallStart};
    if (frame) mlt_frame_close(frame);
    if (!image || format != wanted || w != width || h != height) {
        std::fprintf(stderr, "frame %d came back without the image asked for\n", position);
        std::exit(1);
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 200;
    int rounds = 5;
    std::string only;
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string option = argv[k];
        if (option == "--frames") {
            frames = std::atoi(argv[k + 1]);
        } else if (option == "--rounds") {
            rounds = std::atoi(argv[k + 1]);
        } else if (option == "--only") {
            only = argv[k + 1];
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[k]);
            return 2;
        }
    }
    if (frames < 2 || rounds < 1) {
        std::fprintf(stderr, "usage: %s [--frames N >= 2] [--rounds R >= 1] [--only CASE]\n", argv[0]);
        return 2;
    }
    const mlt_image_format format = mlt_image_yuv422;

    if (!mlt_factory_init(nullptr)) {
        std::fprintf(stderr, "MLT did not start\n");
        return 1;
    }
    mlt_profile profile = mlt_profile_init("atsc_1080p_25");
    const int width = profile->width, height = profile->height;
    std::vector<Case> cases;
    for (int k = 0; k < int(std::size(kCases)); ++k) {
        if (only.empty() || k < kAlwaysRun || only == kCases[k].name) cases.push_back(kCases[k]);
    }
    if (int(cases.size()) == kAlwaysRun) {
        std::fprintf(stderr, "no case %s\n", only.c_str());
        return 2;
    }
    const int caseCount = int(cases.size());
    std::vector<mlt_tractor> tractors;
    for (const Case& c : cases) {
        tractors.push_back(TractorOf(profile, c, frames));
        if (!tractors.back()) {
            std::fprintf(stderr, "no tractor for %s: is the service %s there?\n", c.name,
                         c.transition ? c.transition : "color");
            return 1;
        }
    }

    // least[case][frame]
    std::vector<std::vector<Times>> least(caseCount, std::vector<Times>(frames, Times{1e9, 1e9}));
    for (int round = 0; round < rounds; ++round) {
        for (int position = 0; position < frames; ++position) {
            for (int turn = 0; turn < caseCount; ++turn) {
                const int c = (turn + position + round) % caseCount;
                const Times times = FetchFrame(tractors[c], position, format, width, height);
                Times& best = least[c][position];
                best.processor = std::min(best.processor, times.processor);
                best.wall = std::min(best.wall, times.wall);
            }
        }
    }

    auto costOf = [&](int c) {
        Times sum{0, 0};
        for (int position = 0; position < frames; ++position) {
            sum.processor += least[c][position].processor - least[0][position].processor;
            sum.wall += least[c][position].wall - least[0][position].wall;
        }
        return Times{sum.processor / frames * 1e3, sum.wall / frames * 1e3};
    };
    const Times luma = costOf(1);
    std::printf("yuv422, %d x %d, %d frames, least of %d rounds; ms per frame over the frames without a transition\n",
                width, height, frames, rounds);
    std::printf("%-22s %10s %8s %10s %8s\n", "case", "CPU", "x luma", "wall", "x luma");
    Times fetch{0, 0};
    for (const Times& t : least[0]) {
        fetch.processor += t.processor;
        fetch.wall += t.wall;
    }
    std::printf("%-22s %10.3f %8s %10.3f %8s\n", "none (the fetch alone)", fetch.processor / frames * 1e3, "",
                fetch.wall / frames * 1e3, "");
    for (int c = 1; c < caseCount; ++c) {
        const Times cost = costOf(c);
        std::printf("%-22s %10.3f %8.2f %10.3f %8.2f\n", cases[c].name, cost.processor, cost.processor / luma.processor,
                    cost.wall, cost.wall / luma.wall);
    }
    for (mlt_tractor tractor : tractors) mlt_tractor_close(tractor);
    mlt_profile_close(profile);
    mlt_factory_close();
    return 0;
}
