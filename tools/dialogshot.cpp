// dialogshot: shows an HTML dialog in the dialog widget as the viewer does (its default font and
// input settings, the properties given, load_html, focus_first_input) in a double-buffered window,
// waits for the first drawing, plays the events given (--events), and writes the window's pixels as
// a PNG picture. With --print-action every action the dialog hands to the application prints one
// JSON line {"action":..., "values":{...}} (the values as the viewer gathers them). The page is read
// as the viewer reads a dialog file: a whole document only when named *.html with a <body> start
// tag, otherwise the body's content.
//   dialogshot [--width W] [--height H] [--zoom Z] [--css FILE] [--property ID=VALUE]...
//              [--events "press X Y; drag X Y; release X Y; key NAME; text STRING; wait MS"]
//              [--print-action] [--out OUT.png] [--fonts] FILE.html
// Exit status: 0 written; 1 a file cannot be read or written; 2 usage; 3 no display (or the dialog
// was never drawn on it).
#include "command_line.h"
#include "common/base/dialog_properties.h"
#include "common/base/log.h"
#include "common/fs/path.h"
#include "common/fs/read_file.h"
#include "common/html/html_split.h"
#include "common/image/png_io.h"
#include "gui/dialog_values.h"
#include "gui/htmlwidget.h"
#include "gui/widgets/event_driver.h"
#include "gui/widgets/event_script.h"
#include "gui/widgets/font_match.h"
#include "gui/widgets/manual_clock.h"
#include "gui/widgets/window_pixels.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace property = qorgui::dialog_property;

constexpr int kMaxSide = 16384;

// The viewer's settings for a dialog when its configuration says nothing else.
const char* const kDialogFont = "dejavu sans";
constexpr int kDialogFontSize = 16;
const char* const kDefaultKeyMap =
    "1=qz.1QZ\n2=abc2ABC\n3=def3DEF\n4=ghi4GHI\n5=jkl5JKL\n6=mno6MNO\n7=prs7PRS\n8=tuv8TUV\n"
    "9=wxz9WXZ\n0=-%200";

struct Options {
    int width = 240;
    int height = 320;
    std::string zoom;
    std::string css;
    std::map<int, int> int_properties;
    std::map<int, std::string> string_properties;
    std::string out;
    bool fonts = false;
    std::string file;
    std::vector<qorgui::ScriptEvent> events;
    bool print_action = false;
};

const qortools::Usage kUsage = {
    "dialogshot",
    "usage: dialogshot [--width W] [--height H] [--zoom Z] [--css FILE] [--property ID=VALUE]...\n"
    "                  [--events SCRIPT] [--print-action] [--out OUT.png] [--fonts] FILE.html\n"
    "  FILE.html is read as the viewer reads a dialog file: a whole document only when it is named\n"
    "    *.html and has a <body> start tag, otherwise the body's content\n"
    "  --property sets an integer property (ids 0-12) or a string property (ids 2000-2004)\n"
    "  --events plays \"press X Y; drag X Y; release X Y; key NAME; text STRING; wait MS\" after the\n"
    "    first drawing (window coordinates; wait MS waits and moves the dialog's clock on by MS)\n"
    "  --print-action prints {\"action\":..., \"values\":{...}} for every action of the dialog\n"
    "  --out defaults to the page's name with .screen.png in the current folder\n"
    "  --fonts prints the toolkit's font list (FILE.html may then be left out)\n"
    "exit status: 0 written, 1 unreadable input or unwritable output, 2 usage, 3 no display\n"};

// the ranges of ids the usage names
static_assert(property::kFirstIntId == 0 && property::kLastIntId == 12 && property::kFirstStringId == 2000 &&
                  property::kLastStringId == 2004,
              "the usage text names the property ids");

// A whole decimal number, or one written 0x followed by hexadecimal digits, within int.
bool read_int(const char* text, long min, long max, int& out)
{
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (*digits == 0 || (hex && (*digits == '-' || *digits == '+')))
        return false;
    errno = 0;
    char* end = nullptr;
    const long long value =
        hex ? static_cast<long long>(std::strtoull(digits, &end, 16)) : std::strtoll(digits, &end, 10);
    if (errno != 0 || *end != 0 || end == digits)
        return false;
    // a colour such as 0xFFFFFFFF is the int of the same bits
    const long long bits =
        hex && value > 0x7FFFFFFFLL && value <= 0xFFFFFFFFLL ? value - 0x100000000LL : value;
    if (bits < min || bits > max)
        return false;
    out = static_cast<int>(bits);
    return true;
}

bool read_property(const std::string& text, Options& options)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    int id = 0;
    if (!read_int(text.substr(0, equals).c_str(), property::kFirstIntId, property::kLastStringId, id))
        return false;
    const std::string value = text.substr(equals + 1);
    if (id >= property::kFirstStringId && id <= property::kLastStringId) {
        options.string_properties[id] = value;
        return true;
    }
    int number = 0;
    if (id > property::kLastIntId || !read_int(value.c_str(), INT32_MIN, INT32_MAX, number))
        return false;
    options.int_properties[id] = number;
    return true;
}

// Reads the command line into `options`; -1 when it holds, else the exit status (usage, or --help's 0).
int parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        const auto bad = [&](const char* what) {
            return qortools::usageError(kUsage, qortools::badValue(arg, value, what));
        };
        if (arg == "--help")
            return qortools::printHelp(kUsage);
        if (arg == "--print-action") {
            options.print_action = true;
        } else if (arg == "--fonts") {
            options.fonts = true;
        } else if (arg == "--width" || arg == "--height") {
            if (!value || !read_int(value, 1, kMaxSide, arg == "--width" ? options.width : options.height))
                return bad("a whole number from 1 to 16384");
            ++i;
        } else if (arg == "--zoom") {
            if (!value || !qortools::decimalNumber(value, 0.1, 16.0))
                return bad("a number from 0.1 to 16");
            options.zoom = argv[++i];
        } else if (arg == "--property") {
            if (!value || !read_property(value, options))
                return bad("ID=VALUE: an integer id 0-12 with a number, or a string id 2000-2004");
            ++i;
        } else if (arg == "--events") {
            if (!value)
                return bad("an event script");
            std::string error;
            std::optional<std::vector<qorgui::ScriptEvent>> events = qorgui::parse_event_script(value, error);
            if (!events)
                return qortools::usageError(kUsage, error);
            options.events.insert(options.events.end(), events->begin(), events->end());
            ++i;
        } else if (arg == "--css" || arg == "--out") {
            if (!value)
                return bad("a file name");
            (arg == "--css" ? options.css : options.out) = argv[++i];
        } else if (arg == "--" && i + 2 == argc) {
            options.file = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return qortools::usageError(kUsage, "unknown option " + arg);
        } else if (!options.file.empty()) {
            return qortools::usageError(kUsage, "only one input file");
        } else {
            options.file = arg;
        }
    }
    if (options.file.empty() && !options.fonts)
        return qortools::usageError(kUsage, "no input file");
    return -1;
}

// The page's name without its folder and last extension, with ".screen.png".
std::string default_out(const std::string& file)
{
    const size_t slash = file.find_last_of("/\\");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name + ".screen.png";
}

// Whether an X display can be opened; asked before any toolkit call, which would end the
// process by itself.
bool display_opens()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

// The application's side of an action: one JSON line on the standard output.
void print_action(Fl_Widget* widget, void*)
{
    std::printf("%s\n", qorgui::action_report(*static_cast<qorgui::HtmlWidget*>(widget)).c_str());
    std::fflush(stdout);
}

// Runs the toolkit's loop until the condition holds; false after `seconds`.
template <typename Condition> bool wait_for(Condition condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Fl::wait(0.02);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const int status = parse(argc, argv, options); status >= 0)
        return status;

    std::string html;
    if (!options.file.empty() && !qorhtml::readWholeFile(options.file, html, qortools::kMaxInputBytes))
        return qortools::failed(kUsage, "cannot read " + options.file);
    std::string css_text;
    if (!options.css.empty() && !qorhtml::readWholeFile(options.css, css_text, qortools::kMaxInputBytes))
        return qortools::failed(kUsage, "cannot read " + options.css);
    // the picture's file is tried before the display: a run never draws a page it cannot keep
    const std::string out = options.out.empty() ? default_out(options.file) : options.out;
    if (!options.file.empty() && !qortools::canWrite(out))
        return qortools::failed(kUsage, "cannot write " + out);
    if (!display_opens()) {
        std::fprintf(stderr, "dialogshot: cannot open display\n");
        return 3;
    }
    if (options.fonts) {
        for (const std::string& name : qorgui::toolkit_font_names())
            std::printf("%s\n", name.c_str());
        if (options.file.empty())
            return 0;
    }
    if (!options.zoom.empty())
        setenv("ZOOM", options.zoom.c_str(), 1);
    // a stopped clock: timers stay where the load put them (scroll indicators stay shown)
    qorgui::ManualClock clock;
    qorhtml::dbgLogInit();
    qorhtml::dbgLogChannel() = qorhtml::kLogChannelGui;

    Fl_Double_Window window(0, 0, options.width, options.height, "dialogshot");
    if (options.width > Fl::w() || options.height > Fl::h())
        return qortools::usageError(kUsage, "--width and --height: " + std::to_string(options.width) + "x" +
                                                std::to_string(options.height) + " is larger than the " +
                                                std::to_string(Fl::w()) + "x" + std::to_string(Fl::h()) +
                                                " screen");
    // the window deletes the widget as the viewer's region group does
    auto* dialog = new qorgui::HtmlWidget(0, 0, options.width, options.height);
    window.add(dialog);
    window.end();
    dialog->default_font = kDialogFont;
    dialog->default_font_size = kDialogFontSize;
    dialog->set_property(property::kDecimalSeparator, std::string(","));
    dialog->set_property(property::kThousandsSeparator, std::string("."));
    dialog->set_property(property::kKeyMap, std::string(kDefaultKeyMap));
    for (const auto& p : options.string_properties)
        dialog->set_property(p.first, p.second);
    for (const auto& p : options.int_properties)
        dialog->set_property(p.first, p.second);
    if (options.print_action)
        dialog->callback(print_action);
    // the style sheet as it was read above: the file is not read a second time
    if (!options.css.empty())
        dialog->load_css_text(css_text, options.css);
    dialog->stamps.css = qorgui::realtime_now();
    dialog->load_html(html, qorhtml::dirName(options.file), !qorhtml::is_whole_document(options.file, html));
    window.show();
    dialog->focus_first_input();

    const auto drawn = [&] {
        return dialog->stamps.draw.sec != 0 && window.shown() && window.visible() && !window.damage();
    };
    if (!wait_for(drawn, 20.0)) {
        std::fprintf(stderr, "dialogshot: the dialog was never drawn\n");
        return 3;
    }
    // what waits for the next loop turn (the autofocus scroll, media-end actions), then its drawing
    clock.advance(0);
    if (!wait_for([&] { return !window.damage(); }, 20.0)) {
        std::fprintf(stderr, "dialogshot: the dialog was never drawn\n");
        return 3;
    }
    if (!options.events.empty()) {
        qorgui::EventDriver driver(&window);
        qorgui::play_event_script(options.events, driver, &clock);
        clock.advance(0);
        if (!wait_for([&] { return !window.damage(); }, 20.0)) {
            std::fprintf(stderr, "dialogshot: the dialog was never drawn\n");
            return 3;
        }
    }
    const qorhtml::matrix<qorhtml::RGBA> picture = qorgui::read_window_pixels(window);
    std::string png;
    if (picture.width() == 0 || !qorhtml::writePNG(png, picture)) {
        std::fprintf(stderr, "dialogshot: cannot read the window's pixels\n");
        return 3;
    }
    if (!qortools::writeOutput(out, png))
        return qortools::failed(kUsage, "cannot write " + out);
    return 0;
}
