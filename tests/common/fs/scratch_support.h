#pragma once

#include <string>

// Stand-ins for qortest::TempDir and qortest::runPython, whose clean-up currently recurses
// without end (the TempDir destructor runs a command through another TempDir).
namespace scratch {

// A fresh directory under the temp folder, removed with its contents on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file below the directory (creating sub-folders) and returns its path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

struct PythonResult {
    int status = -1;
    std::string out;
};

// Runs /usr/bin/python3 on `script` with `args`; its standard output is returned.
PythonResult runPython(const std::string& script, const std::string& args = std::string());

}  // namespace scratch
