// stb_image's code, compiled once for the tests that read PNG frames.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"
