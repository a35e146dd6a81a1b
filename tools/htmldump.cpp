// htmldump: loads an HTML dialog into the device-less back end, lays it out for the viewport, places
// it at the zoom and prints its Block tree with every Block's position and size.
//   htmldump [--width W] [--height H] [--css FILE] [--zoom Z] FILE.html
#include "common/base/log.h"
#include "common/stub/block_dump.h"
#include "common/stub/stub_backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: htmldump [--width W] [--height H] [--css FILE] [--zoom Z] FILE.html\n");
    return 2;
}

bool readNumber(const char* text, int& out)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 0 || value > 100000)
        return false;
    out = static_cast<int>(value);
    return true;
}

std::string directoryOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

int main(int argc, char** argv)
{
    int width = 240;
    int height = 320;
    std::string css_file;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "--width" && has_value) {
            if (!readNumber(argv[++i], width))
                return usage();
        } else if (arg == "--height" && has_value) {
            if (!readNumber(argv[++i], height))
                return usage();
        } else if (arg == "--css" && has_value) {
            css_file = argv[++i];
        } else if (arg == "--zoom" && has_value) {
            // the engine takes its zoom factor from the environment
            setenv("ZOOM", argv[++i], 1);
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (file.empty()) {
            file = arg;
        } else {
            return usage();
        }
    }
    if (file.empty())
        return usage();

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "htmldump: cannot read %s\n", file.c_str());
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    qorhtml::dbgLogInit();
    qorhtml::dbgLogChannel() = qorhtml::kLogChannelGui;
    qorhtml::StubBackend engine(width, height);
    engine.load_css_file(css_file);
    engine.load(text.str(), directoryOf(file), false);
    // device rectangles at the zoom, as a back end's draw would place them
    engine.place_block(&engine.root, 0, 0);
    std::string dump = qorhtml::dumpBlockTree(engine);
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    return 0;
}
