// Fixture files made at test time by outside tools (netpbm, giflib's tools, ImageMagick) in a
// temporary folder that lives as long as the object.
#pragma once

#include "support/test_support.h"

#include <string>

namespace qortest {

class MadeFiles {
public:
    // Runs the shell commands in the folder, stopping at the first that fails.
    explicit MadeFiles(const std::string& commands)
        : made_(runCommand("set -e; cd '" + dir_.path() + "'\n" + commands).status == 0)
    {
    }

    // Whether every command succeeded.
    bool made() const { return made_; }
    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }

private:
    TempDir dir_;
    bool made_;
};

} // namespace qortest
