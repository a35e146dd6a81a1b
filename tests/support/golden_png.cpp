/*
 * Judges a PNG by running an external comparison against a stored golden and reading the pixel
 * count it prints; in regeneration mode it overwrites the golden and passes instead. The bytes
 * under test go through a temporary directory that lasts until the function returns, so a picture
 * that fails is saved again beside the golden.
 */
#include "support/golden_png.h"

#include "support/test_support.h"

#include <cstdio>
#include <cstdlib>

namespace qortest {

bool regenerating_goldens()
{
    // A variable that is set but empty counts as unset.
    const char* regen = std::getenv("QOR_REGEN_GOLDENS");
    return regen && *regen;
}

::testing::AssertionResult png_matches_golden(const std::string& png, const std::string& golden,
                                              double fuzz_percent, long max_pixels)
{
    const std::string golden_path = sourcePath(golden);
    if (regenerating_goldens()) {
        if (!writeFile(golden_path, png))
            return ::testing::AssertionFailure() << "cannot write " << golden_path;
        return ::testing::AssertionSuccess();
    }
    TempDir dir;
    const std::string actual = dir.write("actual.png", png);
    char fuzz[32];
    std::snprintf(fuzz, sizeof fuzz, "%g%%", fuzz_percent);
    // the full path: another convert/compare may come first on PATH
    const ProcessResult r = runCommand("/usr/bin/compare -metric AE -fuzz " + std::string(fuzz) + " " +
                                       shellQuote(golden_path) + " " + shellQuote(actual) + " null: 2>&1");
    char* end = nullptr;
    const double differing = std::strtod(r.out.c_str(), &end);
    // compare exits with 0 for similar and 1 for different pictures, and prints a count in both
    // cases. Any other status is an error, even if its text begins with a digit.
    const bool measured = end != r.out.c_str() && (r.status == 0 || r.status == 1);
    if (measured && differing <= double(max_pixels))
        return ::testing::AssertionSuccess();
    // Cuts the four characters of ".png": a/b.png becomes a/b.actual.png.
    const std::string keep = golden_path.substr(0, golden_path.size() - 4) + ".actual.png";
    writeFile(keep, png);
    if (!measured)
        return ::testing::AssertionFailure() << "compare failed on " << golden << " (status " << r.status
                                             << "): " << r.out << "picture written to " << keep;
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << golden << " (at most " << max_pixels << " allowed, fuzz "
           << fuzz << "); picture written to " << keep;
}

} // namespace qortest
