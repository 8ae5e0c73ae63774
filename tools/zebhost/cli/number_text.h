// Numbers read from option values: whole numbers, reals, frame rates kept
// exact, and values of several parts; each check gives the option's own
// one-line error.
#pragma once

#include <string>
#include <vector>

#include "tools/zebhost/cli/options.h"

// The whole text as a number; false for anything else.
bool ParseInteger(const std::string& text, long* value);
bool ParseReal(const std::string& text, double* value);

// Splits "a<separator>b<separator>..." into exactly count parts.
bool SplitExactly(const std::string& text, char separator, std::size_t count, std::vector<std::string>* parts);

bool IntegerInRange(const std::string& option, const std::string& text, long low, long high, int* value,
                    std::string* error);

bool PositiveRealInRange(const std::string& option, const std::string& text, double high, double* value,
                         std::string* error);

// "25", "29.97" or "30000/1001", kept exact: 29.97 is 2997/100.
bool ParseFrameRate(const std::string& text, FrameRate* rate);
