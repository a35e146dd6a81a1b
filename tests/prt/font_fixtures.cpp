/*
 * Builds the font folders by running a Python script in a temporary directory, then parses what it
 * prints into a map from resolved path and face index to style word. Keys go through realPath, so
 * a test that reached a font by a link finds the same entry.
 */
#include "prt/font_fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sstream>

namespace qorprt::test {

std::string dejavuDir()
{
    return "/usr/share/fonts/truetype/dejavu";
}

std::string dejavu(const std::string& file)
{
    return dejavuDir() + "/" + file;
}

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::unique_ptr<FontFixtures> makeFontFixtures(const std::vector<std::string>& extraFiles)
{
    auto fixtures = std::make_unique<FontFixtures>();
    std::string command = "/usr/bin/python3 '" + qortest::sourcePath("tests/prt/make_font_fixtures.py") +
                          "' '" + fixtures->dir.path() + "'";
    for (const std::string& file : extraFiles)
        command += " '" + file + "'";
    const qortest::ProcessResult result = qortest::runCommand(command);
    // A failed script marks the test failed but does not stop it; the caller still gets an object.
    EXPECT_EQ(result.status, 0) << result.out;
    fixtures->scan = fixtures->dir.path() + "/scan";
    fixtures->others = fixtures->dir.path() + "/others";
    fixtures->empty = fixtures->dir.path() + "/empty";
    for (const std::string& line : qortest::splitLines(result.out)) {
        std::istringstream fields(line);
        std::string path;
        int index = 0;
        unsigned style = 0;
        // A line that lacks any of the three fields adds no entry.
        if (std::getline(fields, path, '\t') && fields >> index >> style)
            fixtures->styles[{realPath(path), index}] = style;
    }
    return fixtures;
}

} // namespace qorprt::test
