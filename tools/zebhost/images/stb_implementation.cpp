// The one translation unit that holds stb's image reader and PNG writer.
// The reader keeps only the three formats zebhost reads: the others'
// decoders are code that untrusted files could reach for nothing.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image.h>
#include <stb_image_write.h>
