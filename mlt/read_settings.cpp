#include "mlt/read_settings.h"

#include "mlt/transition_properties.h"
#include "render/renderer_choice.h"

namespace {

// The transition's first and last frames: its in and out points, or, when
// it is always active (out 0), those of the producer the frame came from.
void PlaceOfFrame(mlt_transition transition, mlt_frame frame, mlt_position& in, mlt_position& out) {
    in = mlt_transition_get_in(transition);
    out = mlt_transition_get_out(transition);
    if (out != 0) return;
    if (mlt_producer producer = mlt_frame_get_original_producer(frame)) {
        in = mlt_producer_get_in(producer);
        out = mlt_producer_get_out(producer);
    }
}

// A number property at place of length frames: given as a non-empty
// string, animated over the transition and held to its row's range; else,
// and for NaN, fallback.
double NumberAt(mlt_properties properties, const PropertyRow& row, int place, int length, double fallback) {
    const char* text = mlt_properties_get(properties, row.name);
    if (text == nullptr || text[0] == '\0') return fallback;
    const double value = mlt_properties_anim_get_double(properties, row.name, place, length);
    return HeldInRange(value, row.minimum, row.maximum, fallback);
}

double NumberAt(mlt_properties properties, const PropertyRow& row, int place, int length) {
    return NumberAt(properties, row, place, length, DefaultNumberOf(row));
}

bool SwitchedOn(mlt_properties properties, const PropertyRow& row) {
    return mlt_properties_get_int(properties, row.name) != 0;
}

// Where the clip a frame comes from starts on the timeline: the frame's
// place less how far into its cut the frame is. False for a frame of no
// producer.
bool ClipStartOf(mlt_frame frame, mlt_position& start) {
    mlt_producer producer = mlt_frame_get_original_producer(frame);
    if (producer == nullptr) return false;
    start = mlt_frame_get_position(frame) - (mlt_frame_original_position(frame) - mlt_producer_get_in(producer));
    return true;
}

}  // namespace

RevealSettings ReadSettings(mlt_transition transition, mlt_frame frame) {
    mlt_properties properties = MLT_TRANSITION_PROPERTIES(transition);
    mlt_position in = 0, out = 0;
    PlaceOfFrame(transition, frame, in, out);
    const mlt_position position = mlt_frame_get_position(frame);
    const int place = int(position - in);
    const int length = int(out - in + 1);

    RevealSettings settings{};
    settings.progress = NumberAt(properties, RevealProperty("progress"), place, length,
                                 ProgressOfPlace(position, in, out));
    settings.centreX = float(NumberAt(properties, RevealProperty("centre_x"), place, length));
    settings.centreY = float(NumberAt(properties, RevealProperty("centre_y"), place, length));
    settings.closing = SwitchedOn(properties, RevealProperty("closing"));
    settings.softEdge = NumberAt(properties, RevealProperty("soft_edge"), place, length);
    // Unset, empty and unknown names are automatic.
    RendererChoice renderer = RendererChoice::Automatic;
    RendererChoiceNamed(mlt_properties_get(properties, RevealProperty("renderer").name), &renderer);
    settings.renderer = RendererOfChoice(renderer);
    const PropertyRow& threads = RevealProperty("threads");
    settings.threads = mlt_properties_get(properties, threads.name) ? mlt_properties_get_int(properties, threads.name)
                                                                    : std::int32_t(DefaultNumberOf(threads));
    return settings;
}

bool OutgoingIsB(mlt_transition transition, mlt_frame a, mlt_frame b) {
    mlt_properties properties = MLT_TRANSITION_PROPERTIES(transition);
    const bool reverse = SwitchedOn(properties, RevealProperty("reverse"));
    if (mlt_properties_get(properties, "kdenlive:mixcut") == nullptr) return reverse;
    mlt_position startA = 0, startB = 0;
    if (!ClipStartOf(a, startA) || !ClipStartOf(b, startB) || startA == startB) return reverse;
    return startB < startA;
}
