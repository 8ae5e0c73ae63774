/*
 * Turns the text of option values into numbers and refuses text that is not wholly a number. The
 * plain parsers only report success or failure; the range checks build on them and add a one-line
 * error that names the option. Frame rates take a separate path through digit strings and integer
 * fractions, so no floating-point rounding enters them.
 */
#include "tools/zebhost/cli/number_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "tools/zebhost/video/split_text.h"

namespace {

// At most 15 digits, so that a rate and its checks stay exact in 64 bits.
bool ParseDigits(const std::string& text, long long* value) {
    if (text.empty() || text.size() > 15) return false;
    long long parsed = 0;
    for (char digit : text) {
        // The cast matters because isdigit is undefined for negative values, which a plain char
        // can hold.
        if (!std::isdigit(static_cast<unsigned char>(digit))) return false;
        parsed = parsed * 10 + (digit - '0');
    }
    *value = parsed;
    return true;
}

long long GreatestCommonDivisor(long long a, long long b) {
    while (b != 0) {
        long long rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

}  // namespace

bool ParseInteger(const std::string& text, long* value) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise be
    // taken for this call's.
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *value = parsed;
    return true;
}

bool ParseReal(const std::string& text, double* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    // strtod accepts "inf" and "nan" as numbers without an error, so they are refused here.
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

bool SplitExactly(const std::string& text, char separator, std::size_t count, std::vector<std::string>* parts) {
    *parts = SplitText(text, separator);
    return parts->size() == count;
}

bool IntegerInRange(const std::string& option, const std::string& text, long low, long high, int* value,
                    std::string* error) {
    long parsed = 0;
    if (!ParseInteger(text, &parsed)) {
        *error = option + ": '" + text + "' is not a whole number";
        return false;
    }
    if (parsed < low || parsed > high) {
        *error = option + ": " + text + " is out of range (" + std::to_string(low) + ".." + std::to_string(high) + ")";
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

bool PositiveRealInRange(const std::string& option, const std::string& text, double high, double* value,
                         std::string* error) {
    // The number is stored before its range is checked, so value can change even when the result
    // is false.
    if (!ParseReal(text, value)) {
        *error = option + ": '" + text + "' is not a number";
        return false;
    }
    if (*value <= 0 || *value > high) {
        *error = option + ": " + text + " is out of range (above 0, at most " +
                 std::to_string(static_cast<long>(high)) + ")";
        return false;
    }
    return true;
}

bool ParseFrameRate(const std::string& text, FrameRate* rate) {
    long long numerator = 0, denominator = 1;
    std::vector<std::string> parts = SplitText(text, '/');
    if (parts.size() == 2) {
        if (!ParseDigits(parts[0], &numerator) || !ParseDigits(parts[1], &denominator)) return false;
    } else {
        parts = SplitText(text, '.');
        if (parts.size() > 2) return false;
        const std::string fraction = parts.size() == 2 ? parts[1] : "";
        // Joining the digits drops the point: "29.97" gives 2997 over 100, and "12.50" gives 1250
        // over 100, reduced below to 25/2.
        if (!ParseDigits(parts[0] + fraction, &numerator)) return false;
        for (std::size_t place = 0; place < fraction.size(); ++place) denominator *= 10;
    }
    if (denominator == 0) return false;
    // A zero rate is accepted and becomes 0/1.
    long long common = numerator == 0 ? denominator : GreatestCommonDivisor(numerator, denominator);
    *rate = {numerator / common, denominator / common};
    return true;
}
