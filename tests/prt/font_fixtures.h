#pragma once

#include "support/test_support.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qorprt::test {

// The folder of the installed DejaVu fonts.
std::string dejavuDir();
// Full path of an installed DejaVu file.
std::string dejavu(const std::string& file);

// Font folders built from the DejaVu files by tests/prt/make_font_fixtures.py (fontTools):
//   scan/    a three-face collection, a family renamed "Times New Roman", a face without OS/2
//            ("Plain Bold"), a face two folders down, ".fon" files and a ".fon" folder, a
//            metrics file, a pipe and a dangling link with font names, links back up the tree;
//   others/  "Qor Sans", "Qor Serif", "Qor Mono" (no DejaVu family);
//   empty/   nothing.
struct FontFixtures {
    qortest::TempDir dir;
    std::string scan;
    std::string others;
    std::string empty;
    // style word of each face (real path of its file, face index) as fontTools reads its tables,
    // for the fixture files and the extra files named when building
    std::map<std::pair<std::string, int>, unsigned> styles;
};

// Builds the folders; the styles of `extraFiles` are read too. Fails the test when Python cannot.
std::unique_ptr<FontFixtures> makeFontFixtures(const std::vector<std::string>& extraFiles = {});

// Absolute path with every link resolved; the path itself when it does not exist.
std::string realPath(const std::string& path);

} // namespace qorprt::test
