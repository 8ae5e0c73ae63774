// Worked mask cases, shared by the native tests and the built DLL's tests,
// and the records whose masks are compared between the two builds.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/mask_record.h"

// A mask written as rows of 0 and 1 (1 = 0xFF), for readable expectations.
inline std::vector<std::uint8_t> MaskFromRows(const std::vector<const char*>& rows) {
    std::vector<std::uint8_t> mask;
    for (const char* row : rows) {
        for (const char* c = row; *c; ++c) {
            if (*c == '0') mask.push_back(0x00);
            if (*c == '1') mask.push_back(0xFF);
        }
    }
    return mask;
}

// Count of bytes equal to value.
inline long CountBytes(const std::vector<std::uint8_t>& bytes, std::uint8_t value) {
    long count = 0;
    for (std::uint8_t byte : bytes) count += byte == value;
    return count;
}

struct WorkedMask {
    MaskRecord record;
    std::vector<const char*> rows;
};

// Region 9 x 7 around its middle: columns at x = -1 ... 1, rows at y = -1 ... 1.
inline const std::vector<WorkedMask>& WorkedExamples() {
    static const std::vector<WorkedMask> cases = {
        {{9, 7, 0.3f, 0.5f, 0.5f, 0},
         {"111111111", "111111111", "111111111", "111101111", "111111111", "111111111", "111111111"}},
        {{9, 7, 0.7f, 0.5f, 0.5f, 0},
         {"111111111", "111111111", "110000111", "110000011", "110000111", "111111111", "111111111"}},
        {{9, 7, 0.9f, 0.5f, 0.5f, 0},
         {"110000011", "000000001", "000000000", "000000000", "000000000", "000000001", "100000111"}},
        {{9, 7, 0.7f, 0.5f, 0.5f, 1},
         {"000000000", "000000000", "000000000", "000010000", "000000000", "000000000", "000000000"}},
    };
    return cases;
}

// Inside pixels (0x00) at the band edges of a 160 x 120 region around its
// middle, by reveal percent K; the progress is (K + 0.5) / 100.
inline const std::vector<std::pair<int, long>>& InsideCountsAcrossTheBands() {
    static const std::vector<std::pair<int, long>> cases = {{10, 76},    {50, 1902},  {60, 2732}, {61, 2998},
                                                            {80, 10427}, {81, 11310}, {99, 19183}};
    return cases;
}

inline MaskRecord InsideCountRecord(int percent) { return {160, 120, (percent + 0.5f) / 100.0f, 0.5f, 0.5f, 0}; }

inline const std::vector<MaskRecord>& ComparedMaskRecords() {
    static const std::vector<MaskRecord> cases = [] {
        std::vector<MaskRecord> list;
        for (const WorkedMask& worked : WorkedExamples()) list.push_back(worked.record);
        const std::vector<MaskRecord> more = {
            {11, 11, 0.7f, 0.7f, 0.5f, 0},    {11, 11, 0.7f, 0.5f, 0.3f, 0},     {1, 7, 0.9f, 0.5f, 0.5f, 0},
            {9, 1, 0.9f, 0.5f, 0.5f, 1},      {160, 120, 0.995f, 0.5f, 0.5f, 0}, {640, 360, 0.45f, 0.1f, 0.85f, 0},
            {640, 360, 0.72f, 0.5f, 0.5f, 1}, {500, 300, 0.88f, 0.25f, 0.8f, 0}, {320, 240, 0.33f, 1.0f, 0.0f, 0},
            {333, 111, 0.61f, 0.3f, 0.3f, 1}, {200, 200, 1.7f, 0.5f, 0.5f, 0},   {21, 21, 0.405f, 0.5f, 0.5f, 0},
        };
        list.insert(list.end(), more.begin(), more.end());
        for (const auto& [percent, inside] : InsideCountsAcrossTheBands()) list.push_back(InsideCountRecord(percent));
        return list;
    }();
    return cases;
}
