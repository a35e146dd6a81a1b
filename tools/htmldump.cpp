// htmldump: loads an HTML dialog into the device-less back end, lays it out for the viewport, places
// it at the zoom and prints its Block tree with every Block's position and size; with --draw also the
// drawing calls of one draw at (0, 0), with --png a picture of those calls. The page is read as the
// viewer reads a dialog file: a whole document only when named *.html with a <body> start tag,
// otherwise the body's content.
//   htmldump [--width W] [--height H] [--css FILE] [--zoom Z] [--draw] [--png OUT.png] FILE.html
// Exit status: 0 done; 1 the page or the style sheet cannot be read or an output written; 2 usage.
#include "command_line.h"
#include "common/base/log.h"
#include "common/fs/read_file.h"
#include "common/html/html_split.h"
#include "common/stub/block_dump.h"
#include "common/stub/draw_picture.h"
#include "common/stub/stub_backend.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const qortools::Usage kUsage = {
    "htmldump",
    "usage: htmldump [--width W] [--height H] [--css FILE] [--zoom Z] [--draw] [--png OUT.png] FILE.html\n"
    "  FILE.html is read as the viewer reads a dialog file: a whole document only when it is named\n"
    "    *.html and has a <body> start tag, otherwise the body's content\n"
    "exit status: 0 done, 1 unreadable input or unwritable output, 2 usage\n"};
constexpr long kMaxSide = 100000;

struct Options {
    int width = 240;
    int height = 320;
    std::string css_file;
    std::string file;
    std::string png_file;
    float zoom = 1.0f;
    bool zoom_set = false;
    bool draw = false;
};

// Reads the command line into `o`; -1 when it holds, else the exit status (usage, or --help's 0).
int parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help")
            return qortools::printHelp(kUsage);
        if (arg == "--draw") {
            o.draw = true;
        } else if (arg == "--width" || arg == "--height") {
            const std::optional<long> n = value ? qortools::wholeNumber(value, 0, kMaxSide) : std::nullopt;
            if (!n)
                return qortools::usageError(
                    kUsage, qortools::badValue(arg, value, "a whole number from 0 to 100000"));
            (arg == "--width" ? o.width : o.height) = static_cast<int>(*n);
            ++i;
        } else if (arg == "--zoom") {
            // a zoom the engine accepts: checked as a double, as a value beyond the float range has no float
            const std::optional<double> z =
                value
                    ? qortools::decimalNumber(value, qorhtml::HtmlCore::kMinZoom, qorhtml::HtmlCore::kMaxZoom)
                    : std::nullopt;
            if (!z) {
                char what[64];
                std::snprintf(what, sizeof what, "a number from %g to %g",
                              static_cast<double>(qorhtml::HtmlCore::kMinZoom),
                              static_cast<double>(qorhtml::HtmlCore::kMaxZoom));
                return qortools::usageError(kUsage, qortools::badValue(arg, value, what));
            }
            o.zoom = static_cast<float>(*z);
            o.zoom_set = true;
            ++i;
        } else if (arg == "--png" || arg == "--css") {
            if (!value)
                return qortools::usageError(kUsage, qortools::badValue(arg, value, "a file name"));
            (arg == "--png" ? o.png_file : o.css_file) = value;
            ++i;
        } else if (!arg.empty() && arg[0] == '-') {
            return qortools::usageError(kUsage, "unknown option " + arg);
        } else if (!o.file.empty()) {
            return qortools::usageError(kUsage, "only one input file");
        } else {
            o.file = arg;
        }
    }
    if (o.file.empty())
        return qortools::usageError(kUsage, "no input file");
    return -1;
}

std::string directoryOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (const int status = parseOptions(argc, argv, o); status >= 0)
        return status;

    // a folder, a missing file or one too large is refused, as is a style sheet that cannot be read
    std::string text;
    if (!qorhtml::readWholeFile(o.file, text, qortools::kMaxInputBytes))
        return qortools::failed(kUsage, "cannot read " + o.file);
    std::string css_text;
    if (!o.css_file.empty() && !qorhtml::readWholeFile(o.css_file, css_text, qortools::kMaxInputBytes))
        return qortools::failed(kUsage, "cannot read " + o.css_file);
    if (!o.png_file.empty() && !qortools::canWrite(o.png_file))
        return qortools::failed(kUsage, "cannot write " + o.png_file);

    qorhtml::dbgLogInit();
    qorhtml::dbgLogChannel() = qorhtml::kLogChannelGui;
    qorhtml::StubBackend engine(o.width, o.height);
    if (o.zoom_set)
        engine.set_zoom(o.zoom);
    // the style sheet as it was read above: the file is not read a second time
    if (!o.css_file.empty())
        engine.load_css_text(css_text, o.css_file);
    engine.load(text, directoryOf(o.file), !qorhtml::is_whole_document(o.file, text));
    // device rectangles at the zoom, as a back end's draw would place them
    engine.place_block(&engine.root, 0, 0);
    std::string dump = qorhtml::dumpBlockTree(engine);
    if (o.draw || !o.png_file.empty()) {
        engine.draw(0, 0);
        if (o.draw)
            dump += "draw:\n" + engine.draw_log().text();
    }
    if (!o.png_file.empty()) {
        // the picture covers the viewport and the document, in device pixels
        const float zoom = engine.zoom;
        const int w = qorhtml::round_to_int(static_cast<float>(std::max(o.width, engine.doc_width)) * zoom);
        const int h = qorhtml::round_to_int(static_cast<float>(std::max(o.height, engine.doc_height)) * zoom);
        std::string png;
        if (!qorhtml::drawLogPNG(png, engine.draw_log(), w, h))
            return qortools::failed(kUsage, "cannot make a " + std::to_string(w) + "x" + std::to_string(h) +
                                                " picture");
        if (!qortools::writeOutput(o.png_file, png))
            return qortools::failed(kUsage, "cannot write " + o.png_file);
    }
    if (!qortools::writeOutput("-", dump))
        return qortools::failed(kUsage, "cannot write standard output");
    return 0;
}
