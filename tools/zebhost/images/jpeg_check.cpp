#include "tools/zebhost/images/jpeg_check.h"

#include <vector>

namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kHuffmanTable = 0xC4;
constexpr std::uint8_t kQuantTable = 0xDB;
constexpr std::uint8_t kProgressiveFrame = 0xC2;
constexpr int kMaxCodes = 256;  // one code per byte value
constexpr int kTableSlots = 4;

bool IsRestart(std::uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }
bool IsFrameHeader(std::uint8_t marker) { return marker >= 0xC0 && marker <= 0xC2; }

// The file as the reader sees it: zeros past its end.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t operator[](std::size_t i) const { return i < size ? data[i] : 0; }
};

struct Component {
    int id;
    int quantTable;
};

// What the segments so far have defined.
struct Tables {
    bool huffman[2][kTableSlots] = {};  // [0] DC, [1] AC
    bool quant[kTableSlots] = {};
    std::vector<Component> components;  // of the frame
    bool progressive = false;
    long long width = -1, height = -1;
};

// The marker at or after position, read as the reader does: bytes other
// than 0xFF before it are skipped, and any run of 0xFF is one prefix.
// False at the end of the file.
bool NextMarker(const Bytes& bytes, std::size_t* position, std::uint8_t* marker) {
    std::size_t at = *position;
    while (at < bytes.size && bytes[at] != kMarkerPrefix) ++at;
    while (at < bytes.size && bytes[at] == kMarkerPrefix) ++at;
    if (at >= bytes.size) return false;
    *marker = bytes[at];
    *position = at + 1;
    return true;
}

// Past the entropy-coded data of a scan: 0xFF 0x00 is a stuffed data byte
// and restart markers belong to the scan; any other marker ends it.
std::size_t SkipScanData(const Bytes& bytes, std::size_t at) {
    while (at < bytes.size) {
        if (bytes[at] != kMarkerPrefix) {
            ++at;
            continue;
        }
        std::size_t next = at + 1;
        while (next < bytes.size && bytes[next] == kMarkerPrefix) ++next;
        if (next >= bytes.size) return bytes.size;
        if (bytes[next] != 0 && !IsRestart(bytes[next])) return at;
        at = next + 1;
    }
    return bytes.size;
}

// The tables of a DHT segment, read as the reader reads them: table after
// table while the segment's declared length is not used up, each its class
// and number, sixteen counts, then as many code values as the counts add up
// to.
bool ReadHuffmanTables(const Bytes& bytes, std::size_t at, long long remaining, Tables* tables, std::string* reason) {
    while (remaining > 0) {
        int codes = 0;
        for (int i = 1; i <= 16; ++i) codes += bytes[at + i];
        if (codes > kMaxCodes) {
            *reason = "Huffman table " + std::to_string(bytes[at]) + " lists " + std::to_string(codes) +
                      " codes, at most 256 fit";
            return false;
        }
        const int tableClass = bytes[at] >> 4, slot = bytes[at] & 15;
        if (tableClass <= 1 && slot < kTableSlots) tables->huffman[tableClass][slot] = true;
        at += 17 + static_cast<std::size_t>(codes);
        remaining -= 17 + codes;
    }
    return true;
}

// The same for a DQT segment: 64 values of 8 or 16 bits each.
void ReadQuantTables(const Bytes& bytes, std::size_t at, long long remaining, Tables* tables) {
    while (remaining > 0) {
        const int precision = bytes[at] >> 4, slot = bytes[at] & 15;
        if (precision > 1 || slot >= kTableSlots) return;  // the reader stops here too
        tables->quant[slot] = true;
        const int length = precision == 1 ? 129 : 65;
        at += length;
        remaining -= length;
    }
}

void ReadFrameHeader(const Bytes& bytes, std::size_t at, std::uint8_t marker, Tables* tables) {
    tables->progressive = marker == kProgressiveFrame;
    tables->height = (bytes[at + 1] << 8) | bytes[at + 2];
    tables->width = (bytes[at + 3] << 8) | bytes[at + 4];
    const int count = bytes[at + 5];
    for (int i = 0; i < count; ++i) {
        tables->components.push_back({bytes[at + 6 + 3 * i], bytes[at + 8 + 3 * i]});
    }
}

// The reader takes the tables a scan names without asking whether the
// file defined them, and an undefined table is memory never written.
bool ScanTablesDefined(const Bytes& bytes, std::size_t at, const Tables& tables, std::string* reason) {
    const int count = bytes[at];
    const std::size_t spectral = at + 1 + 2 * static_cast<std::size_t>(count);
    const bool dcScan = bytes[spectral] == 0, firstPass = (bytes[spectral + 2] >> 4) == 0;
    const bool usesDc = !tables.progressive || (dcScan && firstPass);
    const bool usesAc = !tables.progressive || !dcScan;
    for (int i = 0; i < count; ++i) {
        const int id = bytes[at + 1 + 2 * i], dc = bytes[at + 2 + 2 * i] >> 4, ac = bytes[at + 2 + 2 * i] & 15;
        const Component* component = nullptr;
        for (const Component& c : tables.components) {
            if (c.id == id) component = &c;
        }
        if (component == nullptr || dc >= kTableSlots || ac >= kTableSlots || component->quantTable >= kTableSlots) {
            continue;  // the reader refuses these itself
        }
        std::string missing;
        if (usesDc && !tables.huffman[0][dc]) {
            missing = "DC Huffman table " + std::to_string(dc);
        } else if (usesAc && !tables.huffman[1][ac]) {
            missing = "AC Huffman table " + std::to_string(ac);
        } else if (!tables.quant[component->quantTable]) {
            missing = "quantization table " + std::to_string(component->quantTable);
        }
        if (!missing.empty()) {
            *reason = "a scan uses " + missing + ", which the file does not define";
            return false;
        }
    }
    return true;
}

// Every block of every component takes at least one bit of scan data (its
// first DC code), and the most finely sampled component has a block for
// each 8 x 8 pixels, for each 32 x 32 at the coarsest sampling.
bool ScanDataHoldsFrame(const Tables& tables, long long scanBytes, std::string* reason) {
    const long long blocks = ((tables.width + 31) / 32) * ((tables.height + 31) / 32);
    if (scanBytes * 8 >= blocks) return true;
    *reason = "file is cut short: " + std::to_string(scanBytes) + " bytes of scan data cannot hold " +
              std::to_string(tables.width) + "x" + std::to_string(tables.height) + " pixels";
    return false;
}

}  // namespace

bool JpegStructureSound(const std::uint8_t* data, std::size_t size, std::string* reason) {
    const Bytes bytes{data, size};
    // The reader takes any run of 0xFF before the start-of-image marker.
    std::size_t position = 0;
    while (position < size && bytes[position] == kMarkerPrefix) ++position;
    if (position == 0 || position >= size || bytes[position] != kStartOfImage) return true;
    ++position;
    Tables tables;
    bool framed = false, ended = false;
    long long scanBytes = 0;
    std::uint8_t marker = 0;
    while (NextMarker(bytes, &position, &marker)) {
        if (marker == kEndOfImage) {
            ended = true;
            break;
        }
        if (IsRestart(marker) || marker == kStartOfImage || marker == 0x01 || marker == 0x00) continue;
        const std::size_t length = (std::size_t(bytes[position]) << 8) | bytes[position + 1];
        const long long remaining = static_cast<long long>(length) - 2;
        if (marker == kHuffmanTable && !ReadHuffmanTables(bytes, position + 2, remaining, &tables, reason)) {
            return false;
        }
        if (marker == kQuantTable) ReadQuantTables(bytes, position + 2, remaining, &tables);
        if (IsFrameHeader(marker) && !framed) {
            ReadFrameHeader(bytes, position + 2, marker, &tables);
            framed = true;
        }
        if (marker == kStartOfScan && framed && !ScanTablesDefined(bytes, position + 2, tables, reason)) {
            return false;
        }
        if (length < 2 || size - position < length) break;
        position += length;
        if (marker == kStartOfScan) {
            const std::size_t end = SkipScanData(bytes, position);
            scanBytes += static_cast<long long>(end - position);
            position = end;
        }
    }
    if (!framed) return true;
    if (!ended) {
        *reason = "file is cut short: no end-of-image marker";
        return false;
    }
    return ScanDataHoldsFrame(tables, scanBytes, reason);
}
