#pragma once

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace qortest {

// Runs a Python script once over many inputs: each input goes to stdin as one
// line of hex, the script prints one result line per input.
inline std::vector<std::string> pythonLines(const std::string& script, const std::vector<std::string>& inputs)
{
    std::string stdinText;
    for (const std::string& in : inputs)
        stdinText += hexBytes(in) + '\n';
    const ProcessResult result = runPython(script, stdinText);
    EXPECT_EQ(result.status, 0) << "python failed";
    std::vector<std::string> lines = splitLines(result.out);
    EXPECT_EQ(lines.size(), inputs.size());
    lines.resize(inputs.size());
    return lines;
}

// Deterministic pseudo-random bytes (a linear congruential generator).
inline std::string sampleBytes(std::size_t length, unsigned seed)
{
    std::string out(length, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : out) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return out;
}

} // namespace qortest
