/*
 * Gives tests a private temporary directory and a way to run a Python script stored in one. The
 * constructor makes the directory and the destructor deletes the tree, so returned paths hold only
 * while the object lives. An empty path marks failed creation, which runPython checks before it
 * writes the script, starts the interpreter through a shell and collects its output.
 */
#include "common/fs/scratch_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scratch {

namespace {

int removeOne(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

// A quote inside the text closes the quoting, adds an escaped quote and reopens it: a'b becomes
// 'a'\''b'.
std::string shellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

ScratchDir::ScratchDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qorscratch.XXXXXX";
    if (::mkdtemp(templ.data()))
        path_ = templ;
}

ScratchDir::~ScratchDir()
{
    // Depth-first order empties a folder before removing it; FTW_PHYS removes symbolic links
    // themselves, not their targets.
    if (!path_.empty())
        ::nftw(path_.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

std::string ScratchDir::write(const std::string& name, const std::string& content) const
{
    const std::string full = path_ + "/" + name;
    for (size_t at = full.find('/', path_.size() + 1); at != std::string::npos; at = full.find('/', at + 1))
        ::mkdir(full.substr(0, at).c_str(), 0700);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return full;
}

PythonResult runPython(const std::string& script, const std::string& args)
{
    PythonResult result;
    ScratchDir dir;
    if (dir.path().empty())
        return result;
    const std::string file = dir.write("oracle.py", script);
    const std::string command = "/usr/bin/python3 " + shellQuote(file) + " " + args + " </dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    const int rc = ::pclose(pipe);
    // A failed or signal-killed run keeps status -1.
    if (rc != -1 && WIFEXITED(rc))
        result.status = WEXITSTATUS(rc);
    return result;
}

}  // namespace scratch
