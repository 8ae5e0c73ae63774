// The one translation unit that holds stb's picture scaler.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
