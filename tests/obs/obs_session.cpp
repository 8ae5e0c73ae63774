/*
 * Runs a libobs session on an X display and reads back what it draws, either from the video output
 * or by drawing the canvas again. The order is StartObs, ResetVideo, LoadObsModule, then sources
 * and transitions, and StopObs at the end. OBS's video thread puts each output frame into one
 * shared feed under a lock; SettledFrame waits on that feed until two frames in a row are equal,
 * which is how a held transition is known to have arrived. The rest makes scenes, colours and
 * exact test pictures, and writes PNGs. The stb implementations are compiled here, once for the
 * whole program.
 */
#include "tests/obs/obs_session.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <X11/Xlib.h>
#include <graphics/vec4.h>
#include <obs-nix-platform.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// The frames of the raw callback, on OBS's video thread.
struct FrameFeed {
    // Guards count and latest, and also videoWidth and videoHeight, which TakeFrame reads on OBS's
    // thread.
    std::mutex lock;
    std::condition_variable arrived;
    // Only grows, even across ResetVideo, so a waiter notes a value and asks for anything above
    // it.
    std::uint64_t count = 0;
    // Only the newest frame is kept; a slow reader skips those in between.
    OutputFrame latest;
};

FrameFeed feed;
// The output's size after rounding, not the canvas's; the raw callback is handed no size of its
// own.
std::uint32_t videoWidth = 0;
std::uint32_t videoHeight = 0;
// False when ResetVideo had to round, as for a canvas 1366 wide, whose output is 1364.
bool outputIsCanvas = false;
// Whether TakeFrame is registered, so that it is removed only when it was added.
bool listening = false;
// Lent to libobs from StartObs on, so it may be closed only after obs_shutdown.
Display* display = nullptr;

// Copies OBS's frame into the feed, since its memory is OBS's own and is not to be kept past the
// callback. The order turns from BGRA to RGBA: bytes 10, 20, 30, 255 become 30, 20, 10, 255.
void TakeFrame(void* param, video_data* frame) {
    (void)param;
    std::lock_guard<std::mutex> hold(feed.lock);
    OutputFrame& latest = feed.latest;
    latest.width = videoWidth;
    latest.height = videoHeight;
    latest.rgba.resize(std::size_t(videoWidth) * videoHeight * 4);
    for (std::uint32_t row = 0; row < videoHeight; ++row) {
        // Rows are found by linesize, which may be more than width * 4 when rows are padded; the
        // copy is packed tight.
        const std::uint8_t* from = frame->data[0] + std::size_t(row) * frame->linesize[0];
        std::uint8_t* to = latest.rgba.data() + std::size_t(row) * videoWidth * 4;
        for (std::uint32_t column = 0; column < videoWidth; ++column) {
            to[4 * column + 0] = from[4 * column + 2];
            to[4 * column + 1] = from[4 * column + 1];
            to[4 * column + 2] = from[4 * column + 0];
            to[4 * column + 3] = from[4 * column + 3];
        }
    }
    ++feed.count;
    feed.arrived.notify_all();
}

// The next frame after the count given, within the time; false on none.
bool NextFrame(std::uint64_t after, OutputFrame& frame, std::uint64_t& count) {
    std::unique_lock<std::mutex> hold(feed.lock);
    // The test on count also covers a frame that came before the wait began, and wakings without a
    // new frame. Frames may have been passed over, so the count handed back can be more than one
    // above after.
    if (!feed.arrived.wait_for(hold, std::chrono::seconds(10), [&] { return feed.count > after; })) return false;
    frame = feed.latest;
    count = feed.count;
    return true;
}

}  // namespace

bool StartObs() {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display (DISPLAY=%s)\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return false;
    }
    // Platform and display have to be set before obs_startup, which already uses them.
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(display);
    if (!obs_startup("en-US", nullptr, nullptr)) {
        std::fprintf(stderr, "obs_startup failed\n");
        return false;
    }
    const obs_audio_info audio{48000, SPEAKERS_STEREO};
    if (!obs_reset_audio(&audio)) {
        std::fprintf(stderr, "obs_reset_audio failed\n");
        return false;
    }
    return true;
}

void StopObs() {
    // The callback goes first, so no frame is delivered during the shutdown; the display goes
    // last, because libobs draws through it until then.
    if (listening) obs_remove_raw_video_callback(TakeFrame, nullptr);
    listening = false;
    obs_set_output_source(0, nullptr);
    obs_shutdown();
    if (display) XCloseDisplay(display);
    display = nullptr;
}

bool ResetVideo(std::uint32_t width, std::uint32_t height) {
    // libobs refuses to reset video while a raw callback keeps it active. Removing it also keeps
    // frames of the old size from being read with the new one.
    if (listening) obs_remove_raw_video_callback(TakeFrame, nullptr);
    listening = false;
    obs_video_info video{};
    video.graphics_module = "libobs-opengl";
    video.fps_num = 30;
    video.fps_den = 1;
    video.base_width = width;
    video.base_height = height;
    // Rounds down to a multiple of 4 across and of 2 down, as libobs itself does, so the sizes
    // noted below are those of the real frames: 1366x767 gives 1364x766.
    video.output_width = width & ~3u;
    video.output_height = height & ~1u;
    // RGBA output gave black frames in this libobs; BGRA is exact.
    video.output_format = VIDEO_FORMAT_BGRA;
    video.gpu_conversion = true;
    video.colorspace = VIDEO_CS_SRGB;
    video.range = VIDEO_RANGE_FULL;
    // Where the output is smaller than the canvas, point sampling picks pixels instead of blending
    // neighbours.
    video.scale_type = OBS_SCALE_POINT;
    const int status = obs_reset_video(&video);
    if (status != OBS_VIDEO_SUCCESS) {
        std::fprintf(stderr, "obs_reset_video %ux%u failed: %d\n", width, height, status);
        return false;
    }
    {
        // Set before the callback is added, so the first frame already finds its size.
        std::lock_guard<std::mutex> hold(feed.lock);
        videoWidth = video.output_width;
        videoHeight = video.output_height;
    }
    outputIsCanvas = video.output_width == width && video.output_height == height;
    obs_add_raw_video_callback(nullptr, TakeFrame, nullptr);
    listening = true;
    return true;
}

// Opens the module with dataDir as the folder it finds its own files in, then initialises it,
// which is when it registers its sources. Until then MakeSource cannot make them.
bool LoadObsModule(const std::string& file, const std::string& dataDir) {
    obs_module_t* module = nullptr;
    const int status = obs_open_module(&module, file.c_str(), dataDir.c_str());
    if (status != MODULE_SUCCESS) {
        std::fprintf(stderr, "could not open %s: %d\n", file.c_str(), status);
        return false;
    }
    if (!obs_init_module(module)) {
        std::fprintf(stderr, "could not initialise %s\n", file.c_str());
        return false;
    }
    return true;
}

bool OutputIsCanvas() { return outputIsCanvas; }

namespace {

// The canvas drawn again at its own size, as OBS draws it: channel 0's
// source into a texture of the canvas's size, on the graphics side, while
// this thread holds the graphics context between two of OBS's frames.
bool ReadCanvas(OutputFrame& frame) {
    obs_video_info video{};
    if (!obs_get_video_info(&video)) return false;
    const std::uint32_t width = video.base_width, height = video.base_height;
    // Comes with a reference of its own, released at the end, and is null when the channel is
    // empty, which counts as a failure.
    obs_source_t* source = obs_get_output_source(0);
    bool read = false;
    // From here to obs_leave_graphics nothing returns early: failures only leave read false, so
    // the context is left and the surfaces are destroyed on every path.
    obs_enter_graphics();
    gs_texrender_t* target = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
    gs_stagesurf_t* stage = gs_stagesurface_create(width, height, GS_RGBA);
    if (source != nullptr && target != nullptr && stage != nullptr && gs_texrender_begin(target, width, height)) {
        vec4 clear;
        vec4_zero(&clear);
        gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
        // One unit is one canvas pixel, so the source is drawn without scaling.
        gs_ortho(0.0f, float(width), 0.0f, float(height), -100.0f, 100.0f);
        // OBS shares this context, so its blend state is put back after the drawing.
        gs_blend_state_push();
        gs_reset_blend_state();
        obs_source_video_render(source);
        gs_blend_state_pop();
        gs_texrender_end(target);
        // The texture is copied to a surface the processor can map. It is RGBA already, so the
        // rows need no swapping as in TakeFrame, only the removal of padding.
        gs_stage_texture(stage, gs_texrender_get_texture(target));
        std::uint8_t* data = nullptr;
        std::uint32_t linesize = 0;
        if (gs_stagesurface_map(stage, &data, &linesize)) {
            frame.width = width;
            frame.height = height;
            frame.rgba.resize(std::size_t(width) * height * 4);
            for (std::uint32_t row = 0; row < height; ++row)
                std::memcpy(&frame.rgba[std::size_t(row) * width * 4], data + std::size_t(row) * linesize,
                            std::size_t(width) * 4);
            gs_stagesurface_unmap(stage);
            read = true;
        }
    }
    gs_stagesurface_destroy(stage);
    gs_texrender_destroy(target);
    obs_leave_graphics();
    obs_source_release(source);
    if (!read) std::fprintf(stderr, "could not draw the canvas\n");
    return read;
}

// The next frame of either kind after the output frame count given.
bool NextOf(FrameSource from, std::uint64_t after, OutputFrame& frame, std::uint64_t& count) {
    // Waits for an output frame even when the canvas is wanted: that paces the readings, so two of
    // them are not taken from the same moment. ReadCanvas then overwrites the output's pixels.
    if (!NextFrame(after, frame, count)) return false;
    return from == FrameSource::Output || ReadCanvas(frame);
}

}  // namespace

// Frames the graphics thread has drawn: libobs counts each interval in
// its total and the intervals it had no time to draw as lagged, whose
// output repeats the last frame drawn.
std::uint32_t FramesDrawn() { return obs_get_total_frames() - obs_get_lagged_frames(); }

bool SettledFrame(OutputFrame& frame, FrameSource from) {
    // On a loaded machine OBS puts out repeats of a frame drawn before the
    // change rather than waiting, so counting output frames alone may see
    // only stale ones, two of them equal: first a few frames actually
    // drawn since the change (more than the read back's depth).
    const std::uint32_t drawn = FramesDrawn();
    // The difference is unsigned and so survives a wrap of the counter. 3000 waits of 10 ms make
    // the 30 seconds of the message.
    for (int waited = 0; FramesDrawn() - drawn < 6; ++waited) {
        if (waited == 3000) {
            std::fprintf(stderr, "OBS drew no frames for 30 s\n");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::uint64_t count = 0;
    {
        // Taken after the drawn frames, so that only output arriving from now on is looked at.
        std::lock_guard<std::mutex> hold(feed.lock);
        count = feed.count;
    }
    OutputFrame previous;
    // A few frames for the change to reach the output, then up to a second
    // and a half for two equal ones.
    for (int skipped = 0; skipped < 4; ++skipped)
        if (!NextOf(from, count, previous, count)) return false;
    for (int tries = 0; tries < 45; ++tries) {
        if (!NextOf(from, count, frame, count)) return false;
        // Equality of all bytes is the test. With frames A, B, B the first pair differs, B becomes
        // the previous one, and the next B ends the wait. A picture that keeps changing runs out
        // of tries and fails.
        if (frame.rgba == previous.rgba) return true;
        // Hands the newer pixels on without a copy; what frame gets in exchange is overwritten by
        // the next reading.
        previous.rgba.swap(frame.rgba);
    }
    std::fprintf(stderr, "the output did not settle\n");
    return false;
}

// The caller owns the reference returned and has to release it; null, with a message, when OBS
// makes none. The settings are released here in either case.
obs_source_t* MakeSource(const char* id, const char* name, const std::string& settingsJson) {
    obs_data_t* settings = obs_data_create_from_json(settingsJson.c_str());
    obs_source_t* source = obs_source_create(id, name, settings, nullptr);
    obs_data_release(settings);
    if (source == nullptr) std::fprintf(stderr, "could not make a source of %s\n", id);
    return source;
}

// The source returned carries the reference from obs_scene_create, so releasing it releases the
// scene. The scene takes its own reference to the source added, and the caller still has to
// release the one it holds.
obs_source_t* SceneOf(const char* name, obs_source_t* source) {
    obs_scene_t* scene = obs_scene_create(name);
    obs_scene_add(scene, source);
    return obs_scene_get_source(scene);
}

// Takes 0xRRGGBBAA and reverses the bytes: 0x112233FF becomes 0xFF332211, and opaque black,
// 0x000000FF, becomes 0xFF000000.
obs_source_t* ColourSource(const char* name, std::uint32_t rgba, std::uint32_t width, std::uint32_t height) {
    // OBS keeps a colour as 0xAABBGGRR.
    const std::uint32_t abgr = ((rgba & 0xFFu) << 24) | ((rgba >> 8 & 0xFFu) << 16) | ((rgba >> 16 & 0xFFu) << 8) |
                               (rgba >> 24 & 0xFFu);
    char json[160];
    std::snprintf(json, sizeof json, "{\"color\": %u, \"width\": %u, \"height\": %u}", abgr, width, height);
    return MakeSource("color_source_v3", name, json);
}

// Makes two opaque pictures that differ from pixel to pixel, so a shift or a mixture shows. Values
// wrap at 256.
std::vector<std::uint8_t> Pattern(std::uint32_t width, std::uint32_t height, bool incoming) {
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = &rgba[(std::size_t(y) * width + x) * 4];
            if (!incoming) {
                // Red and green hold the low bytes of x and y, and blue their high parts, four
                // bits each, so a colour names its position up to 4096x4096: x 700, y 300 gives
                // 188, 44, 33.
                pixel[0] = std::uint8_t(x);
                pixel[1] = std::uint8_t(y);
                pixel[2] = std::uint8_t((x >> 8) << 4 | (y >> 8));
            } else {
                // At x 10, y 20 this gives 235, 73, 50.
                pixel[0] = std::uint8_t(255 - y);
                pixel[1] = std::uint8_t(x * 7 + 3);
                pixel[2] = std::uint8_t(x + 2 * y);
            }
            pixel[3] = 255;
        }
    }
    return rgba;
}

namespace {

// A source of this program's own that shows a picture as it is:
// each texel one pixel, neither filtered nor passed through sRGB. (OBS's
// image source decodes through a scaler that dithers some values.)
struct PatternSource {
    std::uint32_t width;
    std::uint32_t height;
    // Owned by the source, and made and destroyed only inside the graphics context.
    gs_texture_t* texture;
};

const char* PatternName(void*) { return "Test picture"; }

// Takes the picture's address from the "pixels" setting, where PictureSource put it as an integer.
// The texture is filled during this call, so the address is not needed afterwards.
void* PatternCreate(obs_data_t* settings, obs_source_t*) {
    PatternSource* pattern = new PatternSource{};
    pattern->width = std::uint32_t(obs_data_get_int(settings, "width"));
    pattern->height = std::uint32_t(obs_data_get_int(settings, "height"));
    const std::uint8_t* planes[] = {
        reinterpret_cast<const std::uint8_t*>(std::uintptr_t(obs_data_get_int(settings, "pixels")))};
    obs_enter_graphics();
    pattern->texture = gs_texture_create(pattern->width, pattern->height, GS_RGBA, 1, planes, 0);
    obs_leave_graphics();
    return pattern;
}

void PatternDestroy(void* data) {
    PatternSource* pattern = static_cast<PatternSource*>(data);
    obs_enter_graphics();
    gs_texture_destroy(pattern->texture);
    obs_leave_graphics();
    delete pattern;
}

std::uint32_t PatternWidth(void* data) { return static_cast<PatternSource*>(data)->width; }
std::uint32_t PatternHeight(void* data) { return static_cast<PatternSource*>(data)->height; }

// Draws with OBS's default effect, ignoring the one passed in, because the source is registered as
// drawing itself.
void PatternRender(void* data, gs_effect_t*) {
    PatternSource* pattern = static_cast<PatternSource*>(data);
    gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    const bool previous = gs_framebuffer_srgb_enabled();
    // With sRGB writing off, the bytes reach the target unconverted. The former setting is
    // restored below, since whatever is drawn next relies on it.
    gs_enable_framebuffer_srgb(false);
    gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), pattern->texture);
    while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(pattern->texture, 0, pattern->width, pattern->height);
    gs_enable_framebuffer_srgb(previous);
}

}  // namespace

// Has to run after StartObs and before the first PictureSource, which asks for the source by this
// same id.
void RegisterPictureSource() {
    obs_source_info info{};
    info.id = "reveal_test_picture";
    info.type = OBS_SOURCE_TYPE_INPUT;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW;
    info.get_name = PatternName;
    info.create = PatternCreate;
    info.destroy = PatternDestroy;
    info.get_width = PatternWidth;
    info.get_height = PatternHeight;
    info.video_render = PatternRender;
    obs_register_source(&info);
}

// rgba must hold width * height * 4 bytes without padding, as Pattern returns them, and must live
// until this returns. The caller owns the source returned.
obs_source_t* PictureSource(const char* name, const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                            std::uint32_t height) {
    // The pixels are read while the source is made, in this process.
    obs_data_t* settings = obs_data_create();
    obs_data_set_int(settings, "width", width);
    obs_data_set_int(settings, "height", height);
    obs_data_set_int(settings, "pixels", static_cast<long long>(std::uintptr_t(rgba.data())));
    obs_source_t* source = obs_source_create_private("reveal_test_picture", name, settings);
    obs_data_release(settings);
    return source;
}

// Stops whatever the transition was doing, sets the outgoing source and starts towards the
// incoming one. In manual mode no clock moves it, so the duration of 0 does not matter.
void StartByHand(obs_source_t* transition, obs_source_t* from, obs_source_t* to) {
    obs_transition_force_stop(transition);
    obs_transition_set(transition, from);
    obs_transition_start(transition, OBS_TRANSITION_MODE_MANUAL, 0, to);
}

// Starts afresh on each call, so progress values may come in any order, 0.8 before 0.2 included.
// The change takes some frames to show, which is why a reading goes through SettledFrame.
void HoldTransition(obs_source_t* transition, obs_source_t* from, obs_source_t* to, float t) {
    StartByHand(transition, from, to);
    obs_transition_set_manual_time(transition, t);
}

// Rows must be packed: the stride is width * channels, 7680 bytes for 1920 RGBA pixels. An
// existing file is overwritten.
bool WritePng(const std::string& file, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
              int channels) {
    return stbi_write_png(file.c_str(), int(width), int(height), channels, pixels, int(width) * channels) != 0;
}
