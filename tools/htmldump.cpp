// htmldump: loads an HTML dialog into the device-less back end, lays it out for the viewport, places
// it at the zoom and prints its Block tree with every Block's position and size; with --draw also the
// drawing calls of one draw at (0, 0), with --png a picture of those calls.
//   htmldump [--width W] [--height H] [--css FILE] [--zoom Z] [--draw] [--png OUT.png] FILE.html
#include "common/base/log.h"
#include "common/stub/block_dump.h"
#include "common/stub/draw_picture.h"
#include "common/stub/stub_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: htmldump [--width W] [--height H] [--css FILE] [--zoom Z] [--draw] [--png OUT.png] "
                 "FILE.html\n");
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

// A zoom the engine accepts: a finite number from HtmlCore::kMinZoom to kMaxZoom.
bool readZoom(const char* text, float& out)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // checked as a double first: a value beyond the float range has no float to become
    if (end == text || *end != 0 ||
        !(value >= qorhtml::HtmlCore::kMinZoom && value <= qorhtml::HtmlCore::kMaxZoom)) {
        std::fprintf(stderr, "htmldump: the zoom must be a number from %g to %g\n",
                     static_cast<double>(qorhtml::HtmlCore::kMinZoom),
                     static_cast<double>(qorhtml::HtmlCore::kMaxZoom));
        return false;
    }
    out = static_cast<float>(value);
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
    std::string png_file;
    float zoom = 1.0f;
    bool zoom_set = false;
    bool draw = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "--width" && has_value) {
            if (!readNumber(argv[++i], width))
                return usage();
        } else if (arg == "--height" && has_value) {
            if (!readNumber(argv[++i], height))
                return usage();
        } else if (arg == "--draw") {
            draw = true;
        } else if (arg == "--png" && has_value) {
            png_file = argv[++i];
        } else if (arg == "--css" && has_value) {
            css_file = argv[++i];
        } else if (arg == "--zoom" && has_value) {
            if (!readZoom(argv[++i], zoom))
                return usage();
            zoom_set = true;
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
    if (zoom_set)
        engine.set_zoom(zoom);
    engine.load_css_file(css_file);
    engine.load(text.str(), directoryOf(file), false);
    // device rectangles at the zoom, as a back end's draw would place them
    engine.place_block(&engine.root, 0, 0);
    std::string dump = qorhtml::dumpBlockTree(engine);
    if (draw || !png_file.empty()) {
        engine.draw(0, 0);
        if (draw)
            dump += "draw:\n" + engine.draw_log().text();
    }
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    if (!png_file.empty()) {
        // the picture covers the viewport and the document, in device pixels
        const float zoom = engine.zoom;
        const int w = qorhtml::round_to_int(static_cast<float>(std::max(width, engine.doc_width)) * zoom);
        const int h = qorhtml::round_to_int(static_cast<float>(std::max(height, engine.doc_height)) * zoom);
        std::string png;
        if (!qorhtml::drawLogPNG(png, engine.draw_log(), w, h)) {
            std::fprintf(stderr, "htmldump: cannot make a %dx%d picture\n", w, h);
            return 1;
        }
        std::ofstream out(png_file, std::ios::binary);
        if (!out.write(png.data(), static_cast<std::streamsize>(png.size())) || !out.flush()) {
            std::fprintf(stderr, "htmldump: cannot write %s\n", png_file.c_str());
            return 1;
        }
    }
    return 0;
}
