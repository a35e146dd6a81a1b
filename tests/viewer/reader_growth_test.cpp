// The viewer's readers of outside input do work in proportion to their input: each is fed the
// shapes that make a naive reader quadratic (long runs of one character, deep nesting, many small
// records) at two sizes ten times apart, and the heap work it does (blocks and bytes requested,
// counted by the sanitizer's allocation hook) may grow about ten times, not a hundred. The sizes
// are also large enough that a reader scanning its input again for every record would outlast the
// suite's time limit.
#include "ask_recorder.h"
#include "common/catalog.h"
#include "common/image/largest_allocation.h"
#include "ipc/json.h"
#include "support/test_support.h"
#include "viewer/files/gui_config.h"
#include "viewer/files/region_layout.h"
#include "viewer/port/command_port.h"
#include "viewer/results/dialog_result.h"
#include "viewer/testdata/dat_file.h"
#include "viewer/testdata/template_variables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

// Joins n pieces into one text. The piece function gets the index, 0 to n - 1, so that records can
// differ: a piece of "k" + i + "=v\n" gives k0=v, k1=v and so on, which fills a map with n
// separate keys. With n of 0 the text is empty.
std::string repeat(size_t n, const std::function<std::string(size_t)>& piece)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += piece(i);
    return out;
}

// The counterpart of repeat for records that are all alike: the index is dropped, so keys in the
// pieces come again and again. The text grows with n while the number of different keys does not.
std::string same(size_t n, const std::string& piece)
{
    return repeat(n, [&](size_t) { return piece; });
}

// One row of the table: how to build an input of a given size, and which reader gets it. Keeping
// the two apart lets the loop below build the text before the counting starts.
struct Shape {
    const char* name;
    std::function<std::string(size_t n)> input; // n pieces
    std::function<void(const std::string& input)> read;
};

TEST(ReaderGrowth, TenTimesTheInputIsAboutTenTimesTheWork)
{
    // Without the allocation hook there are no counts to compare, so the test is reported as
    // skipped instead of passing on empty numbers.
    if (!qortest::HeapWork::measures())
        GTEST_SKIP() << "the heap work is counted only in the AddressSanitizer tree";
    qortest::TempDir dir;
    qortest::AskRecorder ask;
    // Every call starts with empty containers, so the large round cannot gain or lose from what
    // the small round left behind. The text is first written to a file, because this reader takes
    // a path; heap work done by that write falls into the measured stretch at both sizes.
    const auto datFile = [&](const std::string& text) {
        std::map<int, std::string> returns;
        std::map<std::string, std::string> values;
        std::string templateText;
        std::vector<MenuEntry> menu;
        int selected = 0;
        qorhtml::Catalog catalog;
        const std::string path = dir.write("d.dat", text);
        read_dat_file(path.c_str(), returns, values, templateText, menu, &selected, catalog, ask);
    };
    // Two stages are measured as one: the layout text that read_config_sections fills in goes
    // straight to parse_layout, so growth in either of them shows up in the counts.
    const auto guiIni = [&](const std::string& text) {
        ViewerConfig config;
        std::string layout;
        read_config_sections(dir.write("gui.ini", text), config, layout, ask);
        (void)parse_layout(layout);
    };
    const auto scan = [](const std::string& text) {
        std::set<std::string> names;
        (void)scan_template_variables(names, text.data(), text.data() + text.size());
    };
    const auto import = [](const std::string& text) {
        std::map<std::string, std::string> variables;
        import_template_variables(variables, text);
    };
    const auto query = [](const std::string& text) {
        std::map<std::string, std::string> values;
        (void)take_url_query(text, values);
    };
    // The same text goes through the parser, the merge into a map and then result_message, which
    // starts from the raw text again. The shape therefore covers both uses of a dialog's result.
    const auto result = [](const std::string& text) {
        qoripc::JSObject json;
        json.parse(text.c_str());
        std::map<std::string, std::string> values;
        merge_result_values(json, values);
        (void)result_message(text);
    };
    // The inputs come in pairs of opposites: numbered keys against the same keys repeated, many
    // short records against a single long one. Shapes with 8 * n characters make up for having one
    // character per piece, so that they are also long enough to matter.
    const std::vector<Shape> shapes = {
        {"dat file: many small values",
         [](size_t n) {
             return "[value]\n" + repeat(n, [](size_t i) { return "k" + std::to_string(i) + "=v\n"; });
         },
         datFile},
        {"dat file: many sections", [](size_t n) { return same(n, "[value]\nk=v\n[return]\n1=x\n"); },
         datFile},
        {"dat file: menu entries",
         [](size_t n) { return "[menu]\n" + repeat(n, [](size_t i) { return std::to_string(i) + "=m\n"; }); },
         datFile},
        {"dat file: one long value", [](size_t n) { return "[value]\nk=" + std::string(8 * n, 'x') + "\n"; },
         datFile},
        {"dat file: a run of escapes", [](size_t n) { return "[value]\nk=" + same(n, "\\n\\t") + "\n"; },
         datFile},
        {"test value: a run of brackets", [](size_t n) { return same(n, "(<()>)"); },
         [](const std::string& text) { (void)decode_value_brackets(text); }},
        {"gui.ini: many layout lines",
         [](size_t n) {
             return "[layout]\n" + repeat(n, [](size_t i) { return std::to_string(i) + "=0 0 -1 1\n"; });
         },
         guiIni},
        {"gui.ini: many sections", [](size_t n) { return same(n, "[font]\nsize=12\n[input]\nx=1\n"); },
         guiIni},
        {"gui.ini: a run of blanks in a line",
         [](size_t n) { return "[layout]\n0=" + std::string(8 * n, ' ') + "0 0 1 1\n"; }, guiIni},
        {"variable scan: deep nesting", [](size_t n) { return std::string(n, '<') + std::string(n, '>'); },
         scan},
        {"variable scan: nested instructions",
         [](size_t n) { return same(n, "<?ifeq a <?var b?> ") + same(n, "?>"); }, scan},
        {"variable scan: many named tags",
         [](size_t n) {
             return repeat(n, [](size_t i) { return "<input name=v" + std::to_string(i) + ">"; });
         },
         scan},
        {"variable scan: an unclosed tag", [](size_t n) { return "<p name=" + std::string(8 * n, 'x'); },
         scan},
        {"variable import: many instructions",
         [](size_t n) {
             return repeat(n, [](size_t i) { return "<?var v" + std::to_string(i) + "?>\t\r\n"; });
         },
         import},
        {"result url: many query pieces", [](size_t n) { return "d.html?" + same(n, "a=%41&b&"); }, query},
        {"result url: a run of percent escapes", [](size_t n) { return "d.html?a=" + same(n, "%41%4"); },
         query},
        {"result: many values",
         [](size_t n) {
             // Every piece ends in a comma, and the closing "z":1 takes up the last one, which
             // keeps the text valid JSON for each n. With n of 1 the value is {"k0":"v","z":1}.
             return R"({"result":-200,"url":"x","value":{)" +
                    repeat(n, [](size_t i) { return "\"k" + std::to_string(i) + "\":\"v\","; }) +
                    R"("z":1}})";
         },
         result},
        {"result: deep nesting", [](size_t n) { return same(n, "{\"value\":") + "1" + std::string(n, '}'); },
         result},
        {"command port request: a long member",
         [](size_t n) { return R"({"url":")" + std::string(8 * n, 'a') + R"(","region":1})"; },
         [](const std::string& text) { (void)parse_command_port_request(text); }},
    };
    // The rounds use 2000 and 20000 pieces; a shape with 8 * n characters in a line gets 16000 and
    // 160000 of them.
    const size_t kSmall = 2000;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        // Index 0 holds the counts of the small round, index 1 those of the large one.
        size_t calls[2], bytes[2];
        for (int k = 0; k < 2; ++k) {
            // The input has to exist before the HeapWork object does. Built after it, the many
            // appends of repeat would be counted as work of the reader and blur the comparison.
            const std::string input = s.input(k ? 10 * kSmall : kSmall);
            qortest::HeapWork work;
            s.read(input);
            calls[k] = work.calls();
            bytes[k] = work.bytes();
        }
        // ten times the input; geometric growth of buffers may add a factor of two or so
        EXPECT_LE(calls[1], 25 * std::max<size_t>(calls[0], 4)) << s.name << " (" << calls[0] << " blocks)";
        // The lower limits of 4 blocks and 4096 bytes keep tiny counts from deciding the test: a
        // small round of 100 bytes allows 102400 in the large one, not 2500. Above those limits,
        // quadratic work grows about a hundredfold and exceeds the factor of 25, while linear work
        // with some buffer growth stays under it.
        EXPECT_LE(bytes[1], 25 * std::max<size_t>(bytes[0], 4096)) << s.name << " (" << bytes[0] << " bytes)";
    }
}

} // namespace
