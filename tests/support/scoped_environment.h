// Sets (or removes) an environment variable for the length of a test and
// puts back what was there before.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

inline void SetEnvironmentValue(const char* name, const char* value) {
#ifdef _WIN32
    // The C runtime's table is the one getenv reads, in the DLLs as well.
    const std::string assignment = std::string(name) + "=" + (value != nullptr ? value : "");
    _putenv(assignment.c_str());
#else
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

struct ScopedEnvironment {
    ScopedEnvironment(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        SetEnvironmentValue(name, value);
    }
    ~ScopedEnvironment() { SetEnvironmentValue(name.c_str(), previous ? previous->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    std::string name;
    std::optional<std::string> previous;
};
