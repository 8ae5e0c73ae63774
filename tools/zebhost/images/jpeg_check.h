// JPEGs the image reader would mishandle, refused before decoding: a
// Huffman table listing more codes than a table holds (the reader would
// write past it), a scan naming a table the file never defines (the reader
// would decode with memory never written), and a file cut short, without
// its end-of-image marker or with scan data too short for the frame (the
// reader would fill the missing blocks with grey, and a few bytes could
// claim a huge picture).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True unless bytes are a JPEG with one of those faults; then reason says
// which. Every segment the reader could meet is looked at, between and
// after the scans as well; tables are read as the reader reads them, past a
// wrong segment length or the end of the file included. A frame needs at
// least one bit of scan data for each block of 32 x 32 pixels, which every
// complete Huffman-coded JPEG has. Anything else passes: the image reader
// judges the rest.
bool JpegStructureSound(const std::uint8_t* bytes, std::size_t size, std::string* reason);
