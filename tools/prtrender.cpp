// prtrender: prints an HTML receipt with the print renderer onto one paper in memory, as the
// viewer's printer output does (384 dots, bands of 512 rows, no form feed, portrait, default font
// "" at 24 px, at most 256 MiB of paper), and writes the paper as raw PBM (P4) and/or a 1-bit PNG;
// P4 on standard output when no output is named. Exit 0; 1 when the input, an output or the print
// fails (a receipt longer than the paper says so, with its length); 2 for usage.
#include "command_line.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "common/fs/read_file.h"
#include "common/image/pbm_writer.h"
#include "common/image/png_io.h"
#include "prt/htmlprint.h"
#include "prt/paper_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

const qortools::Usage kUsage = {
    "prtrender",
    "usage: prtrender [--width DOTS] [--band ROWS] [--formfeed ROWS] [--landscape] [--css FILE]\n"
    "                 [--font FAMILY] [--size PX] [--base DIR] [--pbm OUT] [--png OUT] [--trace]\n"
    "                 [--max-paper MIB] FILE.html|-\n"
    "exit status: 0 printed, 1 unreadable input, unwritable output or a failed print, 2 usage\n"};
constexpr long kMaxDots = 4096;
constexpr long kMaxPaperMiB = 4096;

struct Options {
    qorprt::PaperPrinter::Settings printer;
    bool landscape = false;
    std::string css;
    std::string font;
    int size = 24;
    std::string base;
    bool has_base = false;
    std::string pbm;
    std::string png;
    bool trace = false;
    int max_paper_mib = 256; // the paper kept in memory
    std::string input;
};

// Reads the command line; -1 when it holds, else the exit status (usage, or --help's 0).
int parseOptions(int argc, char** argv, Options& o)
{
    struct Number {
        const char* name;
        long low, high;
        int* value;
    };
    const Number numbers[] = {{"--width", 1, kMaxDots, &o.printer.width},
                              {"--band", 1, kMaxDots, &o.printer.band_rows},
                              {"--formfeed", 0, 65536, &o.printer.formfeed_rows},
                              {"--size", 1, kMaxDots, &o.size},
                              {"--max-paper", 1, kMaxPaperMiB, &o.max_paper_mib}};
    struct Text {
        const char* name;
        std::string* value;
    };
    const Text texts[] = {
        {"--css", &o.css}, {"--font", &o.font}, {"--base", &o.base}, {"--pbm", &o.pbm}, {"--png", &o.png}};
    bool has_input = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help")
            return qortools::printHelp(kUsage);
        if (arg == "--landscape") {
            o.landscape = true;
            continue;
        }
        if (arg == "--trace") {
            o.trace = true;
            continue;
        }
        bool matched = false;
        for (const Number& n : numbers) {
            if (arg != n.name)
                continue;
            const std::optional<long> number =
                value ? qortools::wholeNumber(value, n.low, n.high) : std::nullopt;
            if (!number)
                return qortools::usageError(kUsage, qortools::badValue(arg, value,
                                                                       "a whole number from " +
                                                                           std::to_string(n.low) + " to " +
                                                                           std::to_string(n.high)));
            *n.value = static_cast<int>(*number);
            ++i;
            matched = true;
        }
        for (const Text& t : texts) {
            if (arg != t.name)
                continue;
            if (!value)
                return qortools::usageError(kUsage, qortools::badValue(arg, value, "a value"));
            *t.value = argv[++i];
            if (t.value == &o.base)
                o.has_base = true;
            matched = true;
        }
        if (matched)
            continue;
        if (arg.size() > 1 && arg[0] == '-')
            return qortools::usageError(kUsage, "unknown option " + arg);
        if (has_input)
            return qortools::usageError(kUsage, "only one input file");
        o.input = arg;
        has_input = true;
    }
    if (!has_input)
        return qortools::usageError(kUsage, "no input file");
    return -1;
}

// The whole input ("-": standard input, which may be a pipe); false when it cannot be opened, a read
// fails (a folder, say) or it holds more than a page may (an endless device such as /dev/zero).
bool readInput(const std::string& name, std::string& text)
{
    const int fd = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = qorhtml::readToEnd(fd, text, qortools::kMaxInputBytes);
    if (fd != STDIN_FILENO)
        ::close(fd);
    return ok;
}

// What stopped a receipt too long for the paper kept in memory: the limit, the length reached, and
// the option that sets the limit.
std::string paperLimit(const qorprt::PaperPrinter& printer, int max_paper_mib)
{
    const qorprt::PaperPrinter::Refusal& refused = printer.refusal();
    const long long row = printer.paper().bytesPerRow;
    char text[320];
    std::snprintf(text, sizeof text,
                  "the receipt is too long for the paper kept in memory: it had reached %lld rows (%lld "
                  "bytes) when %lld more were printed; the paper holds at most %lld rows of %d dots (%lld "
                  "bytes)",
                  refused.held, refused.held * row, refused.asked, printer.max_rows(), printer.width(),
                  printer.max_rows() * row);
    return text + ("; --max-paper " + std::to_string(max_paper_mib) + " sets it, up to " +
                   std::to_string(kMaxPaperMiB) + " MiB");
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (const int status = parseOptions(argc, argv, o); status >= 0)
        return status;
    const auto failed = [](const std::string& problem) { return qortools::failed(kUsage, problem); };

    std::string html;
    if (!readInput(o.input, html))
        return failed("cannot read " + o.input);
    std::string sheet;
    if (!o.css.empty() && !readInput(o.css, sheet))
        return failed("cannot read the style sheet " + o.css);
    // relative pictures resolve against the input's folder unless told otherwise
    for (const std::string* out : {&o.png, &o.pbm})
        if (!out->empty() && !qortools::canWrite(*out))
            return failed("cannot write " + *out);
    const std::string base =
        o.has_base ? o.base : (o.input == "-" ? qorhtml::currentDir() : qorhtml::dirName(o.input));

    o.printer.max_bytes = std::size_t(o.max_paper_mib) << 20;
    qorprt::PaperPrinter printer(o.printer, o.trace ? stderr : nullptr);
    qorprt::HtmlPrint renderer;
    renderer.default_font = qorhtml::toLower(o.font);
    renderer.default_font_size = o.size;
    // the style sheet as it was read above ("-" standard input): the file is not read a second time
    if (!o.css.empty())
        renderer.load_css_text(sheet, o.css);
    const int result = renderer.print(&printer, html, base, true, o.landscape);
    if (result != 0 && printer.refusal().asked > 0)
        return failed(paperLimit(printer, o.max_paper_mib));
    if (result != 0)
        return failed("printing failed with " + std::to_string(result));

    const qorhtml::MonoBitmap& paper = printer.paper();
    std::string bytes;
    if (!o.png.empty()) {
        if (!qorhtml::writePNG(bytes, paper))
            return failed(paper.height == 0 ? "the receipt printed no rows: no PNG of it"
                                            : "cannot encode the PNG");
        if (!qortools::writeOutput(o.png, bytes))
            return failed("cannot write " + o.png);
    }
    if (!o.pbm.empty() || o.png.empty()) {
        qorhtml::writePBM(bytes, paper);
        const std::string out = o.pbm.empty() ? "-" : o.pbm;
        if (!qortools::writeOutput(out, bytes))
            return failed("cannot write " + (out == "-" ? std::string("standard output") : out));
    }
    return 0;
}
