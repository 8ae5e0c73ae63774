// A broken invariant stops the run: the fuzzer keeps the input that did it,
// the corpus replay names the file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void InvariantBroken(const char* invariant, const std::string& record) {
    std::fprintf(stderr, "invariant broken: %s\n  record: %s\n", invariant, record.c_str());
    std::fflush(stderr);
    std::abort();
}

#define REQUIRE_INVARIANT(condition, record)                     \
    do {                                                         \
        if (!(condition)) InvariantBroken(#condition, (record)); \
    } while (false)
