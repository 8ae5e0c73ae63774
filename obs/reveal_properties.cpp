/*
 * Keeps the plug-in's settings in one table and derives from it the defaults, the panel and the
 * ranges used in reading. OBS's stored values pass through ReadRevealSettings, which turns them
 * into the plain struct that drawing takes. Sliders are checked again there, since a stored value
 * need not have come through the panel. The renderer's names and default are left to
 * renderer_setting.h.
 */
#include "obs/reveal_properties.h"

#include <algorithm>
#include <cstring>

#include "feather/edge_feather.h"
#include "obs/renderer_setting.h"

namespace {

enum class Kind { Slider, Toggle, RendererList };

// One row serves both the panel and the reading, so a changed range moves the slider's ends and
// the clamp together. A toggle's low, high and step are not read. The unnamed namespace keeps this
// type apart from the MLT service's struct of the same name.
struct PropertyRow {
    const char* key;
    const char* label;
    const char* description;
    Kind kind;
    double fallback;  // a toggle's: 0 off, 1 on; unused for the renderer list
    double low;
    double high;
    double step;
};

// The order of the properties panel.
constexpr PropertyRow kProperties[] = {
    {S_CENTRE_X, "Centre across", "Where the shape opens from: 0 is the left edge, 1 the right edge", Kind::Slider, 0.5,
     0.0, 1.0, 0.001},
    {S_CENTRE_Y, "Centre down", "Where the shape opens from: 0 is the top edge, 1 the bottom edge", Kind::Slider, 0.5,
     0.0, 1.0, 0.001},
    {S_SOFT_EDGE, "Soft edge", "Width of the soft edge as a fraction of the picture's shorter side; 0 is a hard edge",
     Kind::Slider, 0.0, 0.0, kLargestSoftEdge, 0.001},
    {S_REVERSE, "Reverse", "Close the shape around the outgoing scene instead of opening it", Kind::Toggle, 0.0, 0.0,
     1.0, 1.0},
    {S_RENDERER, "Renderer",
     "Automatic is SSE where the processor has it; both give the same shape to the byte on every frame",
     Kind::RendererList, 0.0, 0.0, 0.0, 0.0},
};

const PropertyRow& RowOf(const char* key) {
    for (const PropertyRow& row : kProperties)
        if (std::strcmp(row.key, key) == 0) return row;
    // A key without a row would silently take the first row's range and fallback, so a new slider
    // needs its row before SliderValue reads it.
    return kProperties[0];
}

double SliderValue(obs_data_t* settings, const char* key) {
    const PropertyRow& row = RowOf(key);
    const double value = obs_data_get_double(settings, key);
    // NaN has to be caught before the clamp, whose comparisons are all false for it and would
    // return it unchanged. A centre of 1.7 becomes 1.0, a NaN one 0.5.
    if (value != value) return row.fallback;
    return std::clamp(value, row.low, row.high);
}

}  // namespace

void SetRevealDefaults(obs_data_t* settings) {
    for (const PropertyRow& row : kProperties) {
        switch (row.kind) {
        case Kind::Slider:
            obs_data_set_default_double(settings, row.key, row.fallback);
            break;
        case Kind::Toggle:
            obs_data_set_default_bool(settings, row.key, row.fallback != 0.0);
            break;
        case Kind::RendererList:
            obs_data_set_default_string(settings, row.key, DefaultRendererSetting());
            break;
        }
    }
}

obs_properties_t* RevealProperties() {
    obs_properties_t* properties = obs_properties_create();
    for (const PropertyRow& row : kProperties) {
        obs_property_t* property = nullptr;
        switch (row.kind) {
        case Kind::Slider:
            property = obs_properties_add_float_slider(properties, row.key, row.label, row.low, row.high, row.step);
            break;
        case Kind::Toggle:
            property = obs_properties_add_bool(properties, row.key, row.label);
            break;
        case Kind::RendererList:
            property = obs_properties_add_list(properties, row.key, row.label, OBS_COMBO_TYPE_LIST,
                                               OBS_COMBO_FORMAT_STRING);
            AddRendererSettings(property);
            break;
        }
        // Runs for every kind, so each case above must set property.
        obs_property_set_long_description(property, row.description);
    }
    return properties;
}

RevealObsSettings ReadRevealSettings(obs_data_t* settings) {
    RevealObsSettings read{};
    // Narrowed to float only after the clamp; 0 and 1 are exact in float, so the centre stays in
    // range.
    read.centreX = static_cast<float>(SliderValue(settings, S_CENTRE_X));
    read.centreY = static_cast<float>(SliderValue(settings, S_CENTRE_Y));
    read.softEdge = SliderValue(settings, S_SOFT_EDGE);
    read.reverse = obs_data_get_bool(settings, S_REVERSE);
    read.renderer = RendererOfSetting(obs_data_get_string(settings, S_RENDERER));
    return read;
}
