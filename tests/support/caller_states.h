// The floating-point states a host may leave when it calls a frame: the x87
// control word at each precision and rounding, and MXCSR at each rounding
// with and without flush-to-zero and denormals-are-zero. Every one must give
// the plain caller's frame and get its own state back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/floating_point_state.h"
#include "tests/support/mask_cases.h"

struct CallerState {
    std::string name;
    unsigned short x87ControlWord;
    unsigned int mxcsr;
};

// 53-bit precision, round-to-nearest, every exception masked: what Wine
// starts a thread with, and MXCSR's power-on value.
constexpr unsigned short kPlainX87ControlWord = 0x027F;
constexpr unsigned int kPlainMxcsr = 0x1F80;
constexpr unsigned int kMxcsrExceptionFlags = 0x003F;

inline const CallerState& PlainCallerState() {
    static const CallerState plain{"Plain", kPlainX87ControlWord, kPlainMxcsr};
    return plain;
}

namespace caller_states {
struct Rounding {
    const char* name;
    unsigned int x87Bits;
    unsigned int mxcsrBits;
};
inline const Rounding kRoundings[] = {
    {"Nearest", 0x0000, 0x0000}, {"Down", 0x0400, 0x2000}, {"Up", 0x0800, 0x4000}, {"TowardZero", 0x0C00, 0x6000}};
}  // namespace caller_states

// x87 precision 24, 53 and 64 bits by the four roundings, MXCSR as plain.
inline const std::vector<CallerState>& X87CallerStates() {
    static const std::vector<CallerState> states = [] {
        struct Precision {
            const char* name;
            unsigned int bits;
        };
        const Precision precisions[] = {{"24Bit", 0x0000}, {"53Bit", 0x0200}, {"64Bit", 0x0300}};
        std::vector<CallerState> list;
        for (const Precision& precision : precisions)
            for (const caller_states::Rounding& rounding : caller_states::kRoundings)
                list.push_back({std::string("X87") + precision.name + rounding.name,
                                static_cast<unsigned short>(0x007F | precision.bits | rounding.x87Bits), kPlainMxcsr});
        return list;
    }();
    return states;
}

// MXCSR's four roundings, each without and with flush-to-zero and
// denormals-are-zero; the x87 unit as plain.
inline const std::vector<CallerState>& MxcsrCallerStates() {
    static const std::vector<CallerState> states = [] {
        std::vector<CallerState> list;
        for (const caller_states::Rounding& rounding : caller_states::kRoundings) {
            list.push_back(
                {std::string("Mxcsr") + rounding.name, kPlainX87ControlWord, kPlainMxcsr | rounding.mxcsrBits});
            list.push_back({std::string("Mxcsr") + rounding.name + "FlushToZero", kPlainX87ControlWord,
                            kPlainMxcsr | rounding.mxcsrBits | kMxcsrFlushToZero | kMxcsrDenormalsAreZero});
        }
        return list;
    }();
    return states;
}

inline std::vector<CallerState> AllCallerStates() {
    std::vector<CallerState> all = X87CallerStates();
    all.insert(all.end(), MxcsrCallerStates().begin(), MxcsrCallerStates().end());
    return all;
}

inline void PrintTo(const CallerState& state, std::ostream* out) {
    *out << state.name << " (x87 0x" << std::hex << state.x87ControlWord << ", MXCSR 0x" << state.mxcsr << std::dec
         << ")";
}

// The two registers as a caller holds them.
struct FloatingPointState {
    unsigned short x87ControlWord;
    unsigned int mxcsr;
};

inline bool operator==(const FloatingPointState& a, const FloatingPointState& b) {
    return a.x87ControlWord == b.x87ControlWord && a.mxcsr == b.mxcsr;
}

inline std::ostream& operator<<(std::ostream& out, const FloatingPointState& state) {
    return out << "x87 0x" << std::hex << state.x87ControlWord << ", MXCSR 0x" << state.mxcsr << std::dec;
}

// Runs call() with the caller's state loaded and returns the state it left;
// the test's own state is back afterwards. Nothing but the call runs under
// the caller's state. MXCSR's exception flags (bits 0-5) are status, like
// the x87 status word, which a call may raise: they are not compared.
template <typename Call>
FloatingPointState CallUnder(const CallerState& caller, Call call) {
    const unsigned short ownControlWord = ReadX87ControlWord();
    const unsigned int ownMxcsr = ReadMxcsr();
    WriteMxcsr(caller.mxcsr);
    WriteX87ControlWord(caller.x87ControlWord);
    call();
    const FloatingPointState left{ReadX87ControlWord(), ReadMxcsr()};
    WriteX87ControlWord(ownControlWord);
    WriteMxcsr(ownMxcsr);
    return {left.x87ControlWord, left.mxcsr & ~kMxcsrExceptionFlags};
}

inline FloatingPointState StateOf(const CallerState& caller) { return {caller.x87ControlWord, caller.mxcsr}; }

// The records rendered from every state: the compared records, and two that
// show a rounding the others miss. Down, up and toward zero on the x87 unit
// each move one pixel of the first on the DLL's SSE path (down also on its
// FPU path); MXCSR rounding up changes the second's SSE mask in the DLL.
inline const std::vector<MaskRecord>& CallerStateRecords() {
    static const std::vector<MaskRecord> records = [] {
        std::vector<MaskRecord> list = ComparedMaskRecords();
        list.push_back({320, 240, 0.72f, 0.7f, 0.2f, 0});
        list.push_back({316, 216, 0.4925f, 0.49f, 0.8f, 1});
        return list;
    }();
    return records;
}

// A frame, and the state its call left.
struct RenderedFrame {
    std::vector<std::uint8_t> bytes;
    FloatingPointState left;
};

// Renders every record of CallerStateRecords() with render(state, record),
// from the plain caller's state and from the caller's, and fails the
// current test for each frame that differs (saying how many bytes) and for
// each call that left the caller another state.
template <typename Render>
void ExpectPlainFramesUnder(const CallerState& caller, Render render) {
    const std::vector<MaskRecord>& records = CallerStateRecords();
    int differing = 0;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const std::vector<std::uint8_t> plain = render(PlainCallerState(), records[index]).bytes;
        const RenderedFrame rendered = render(caller, records[index]);
        EXPECT_EQ(rendered.left, StateOf(caller)) << "caller's state not restored after " << records[index];
        if (rendered.bytes == plain) continue;
        ++differing;
        long bytes = rendered.bytes.size() == plain.size() ? 0 : -1;
        for (std::size_t at = 0; bytes >= 0 && at < rendered.bytes.size(); ++at)
            bytes += rendered.bytes[at] != plain[at];
        ADD_FAILURE() << records[index] << ": " << bytes << " bytes differ from the plain caller's frame";
    }
    EXPECT_EQ(differing, 0) << "frames of " << records.size() << " differ";
}
