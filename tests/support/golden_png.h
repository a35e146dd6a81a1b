#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qortest {

// Compares a PNG (its bytes) with a golden PNG under the source tree by /usr/bin/compare
// -metric AE with the fuzz (percent of the channel range) and at most `max_pixels` differing
// pixels. On a failure the PNG is written beside the golden as <name>.actual.png. With
// QOR_REGEN_GOLDENS set, the golden is rewritten instead (scripts/regen-goldens.sh).
::testing::AssertionResult png_matches_golden(const std::string& png, const std::string& golden,
                                              double fuzz_percent = 2.0, long max_pixels = 0);

// Whether tests regenerate their goldens (QOR_REGEN_GOLDENS set).
bool regenerating_goldens();

} // namespace qortest
