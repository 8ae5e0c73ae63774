/*
 * Converts between YUV frames and packed RGB pictures of the same size with libswscale. The
 * YuvConverter keeps one context per direction from call to call, until CloseYuvConverter. Both
 * directions pick the matrix through ScaleMatrix, so equal tags and sizes give the same matrix
 * there and back.
 */
#include "tools/zebhost/packets/yuv_pictures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

int ScaleMatrix(YuvColour colour, int width, int height) {
    switch (colour.space) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_BT470BG:
        return SWS_CS_ITU601;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        break;
    }
    // Without a tag handled above the size decides: 1280x720 gives BT.709, 720x576 and 1024x576
    // give BT.601.
    return width > 1024 || height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
}

// Same size both ways: the filter only places the chroma samples.
constexpr int kFlags = SWS_BILINEAR | SWS_ACCURATE_RND;

}  // namespace

void YuvToPicture(const AVFrame& frame, YuvColour colour, YuvConverter* converter, Picture* picture) {
    ShapePicture(picture, frame.width, frame.height);
    // Returns the same context while sizes and formats stay the same, else a new one in its place,
    // so the result must be stored.
    converter->toRgb = sws_getCachedContext(converter->toRgb, frame.width, frame.height,
                                            static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                            AV_PIX_FMT_RGB24, kFlags, nullptr, nullptr, nullptr);
    const int* table = sws_getCoefficients(ScaleMatrix(colour, frame.width, frame.height));
    const int full = colour.range == AVCOL_RANGE_JPEG ? 1 : 0;
    // Set on each call, because the cached context is not compared by matrix or range and clips
    // with different tags may share the converter. 1 << 16 is 1.0 in fixed point, so contrast and
    // saturation stay as they are.
    sws_setColorspaceDetails(converter->toRgb, table, full, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                             1 << 16);
    std::uint8_t* planes[1] = {picture->rgb.data()};
    int strides[1] = {picture->width * 3};
    sws_scale(converter->toRgb, frame.data, frame.linesize, 0, frame.height, planes, strides);
}

bool PictureToYuv(const Picture& picture, YuvColour colour, YuvConverter* converter, AVFrame* frame) {
    // A frame fresh from av_frame_alloc has width 0 and gets its buffer here; later calls of the
    // same size reuse it.
    if (frame->width != picture.width || frame->height != picture.height || frame->format != AV_PIX_FMT_YUV420P) {
        av_frame_unref(frame);
        frame->width = picture.width;
        frame->height = picture.height;
        frame->format = AV_PIX_FMT_YUV420P;
        if (av_frame_get_buffer(frame, 0) < 0) return false;
    }
    // The encoder may still hold a reference to the previous picture. The frame then gets a buffer
    // of its own, so that picture is not painted over.
    if (av_frame_make_writable(frame) < 0) return false;
    converter->toYuv = sws_getCachedContext(converter->toYuv, picture.width, picture.height, AV_PIX_FMT_RGB24,
                                            picture.width, picture.height, AV_PIX_FMT_YUV420P, kFlags, nullptr, nullptr,
                                            nullptr);
    const int* table = sws_getCoefficients(ScaleMatrix(colour, picture.width, picture.height));
    const int full = colour.range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(converter->toYuv, sws_getCoefficients(SWS_CS_DEFAULT), 1, table, full, 0, 1 << 16,
                             1 << 16);
    const std::uint8_t* planes[1] = {picture.rgb.data()};
    int strides[1] = {picture.width * 3};
    sws_scale(converter->toYuv, planes, strides, 0, picture.height, frame->data, frame->linesize);
    return true;
}

void CloseYuvConverter(YuvConverter* converter) {
    sws_freeContext(converter->toRgb);
    sws_freeContext(converter->toYuv);
    *converter = YuvConverter{};
}
