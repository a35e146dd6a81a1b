// The engine against a peer engine (litehtml) on the sample dialogs, and the engine's scaling series:
// receipts of <div>, <br> and <pre> lines, long and nested tables, a long style attribute, many z
// levels and a large class sheet. Each series reports its peak heap use per input byte.
#include "common/stub/stub_backend.h"
#include "dialog_bench.h"
#include "heap_counter.h"

#include <benchmark/benchmark.h>
#include <litehtml/litehtml.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using qorhtml::StubBackend;

// The stub back end logs every call it gets, layout's set_font calls (some 100 bytes each) among
// them; a screen or printer back end keeps no such log. The load series measure the engine, so their
// back end drops what layout logs.
class LoadStub : public StubBackend {
public:
    using StubBackend::StubBackend;
    void set_font(const FontStyle& font) override
    {
        StubBackend::set_font(font);
        clear_draw_log();
    }
};

// What the engine presents without a style sheet, as a master sheet for the peer: block elements,
// headings 7 - n pixels larger and bold, pre keeping its blanks, centred hr, tables and cells.
const char kMasterCss[] = R"(
html, body, div, p, h1, h2, h3, h4, h5, h6, pre, ul, ol, center, hr { display: block }
body { margin: 0; font-family: times; font-size: 12px }
li { display: list-item }
h1 { font-size: 18px; font-weight: bold } h2 { font-size: 17px; font-weight: bold }
h3 { font-size: 16px; font-weight: bold } h4 { font-size: 15px; font-weight: bold }
h5 { font-size: 14px; font-weight: bold } h6 { font-size: 13px; font-weight: bold }
pre { white-space: pre }
center { text-align: center }
hr { border: 1px solid black }
table { display: table; border-collapse: separate }
tr { display: table-row }
td, th { display: table-cell; vertical-align: middle }
th { font-weight: bold; text-align: center }
head, style, title, script { display: none }
br { display: block }
)";

// The peer's container: the stub back end's fixed-advance metrics (a code point advances size / 2,
// ascent 4/5 of the size), a 240 x 320 viewport and no drawing.
class PeerContainer final : public litehtml::document_container {
public:
    virtual ~PeerContainer() = default;
    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style,
                                   unsigned int, litehtml::font_metrics* fm) override
    {
        if (fm) {
            fm->height = size;
            fm->ascent = size * 4 / 5;
            fm->descent = size - fm->ascent;
            fm->x_height = size / 2;
            fm->draw_spaces = false;
        }
        return static_cast<litehtml::uint_ptr>(size);
    }
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override
    {
        int points = 0;
        for (const char* p = text; *p; ++p)
            points += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
        return points * static_cast<int>(font) / 2;
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                   const litehtml::position&) override
    {
    }
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 12; }
    const litehtml::tchar_t* get_default_font_name() const override { return "times"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override
    {
        sz.width = 0;
        sz.height = 0;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
    void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override
    {
    }
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override
    {
        client.x = 0;
        client.y = 0;
        client.width = width;
        client.height = height;
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = width;
        media.height = media.device_height = height;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture.clear();
    }

    int width = 240;
    int height = 320;
};

// Load (tokenize, build, style) and the layout that ends every load, for one sample dialog.
void BM_DialogEngine(benchmark::State& state)
{
    qorbench::loadDialogSeries(state);
}
BENCHMARK(BM_DialogEngine)->DenseRange(0, 7);

// The same dialog through the peer: parse with the master sheet, then render at the viewport width.
void BM_DialogPeer(benchmark::State& state)
{
    const std::string html = qorbench::dialogOf(state);
    if (html.empty())
        return;
    PeerContainer container;
    litehtml::context context;
    context.load_master_stylesheet(kMasterCss);
    for (auto _ : state) {
        auto doc = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
        benchmark::DoNotOptimize(doc->render(container.width));
    }
}
BENCHMARK(BM_DialogPeer)->DenseRange(0, 7);

// ---- scaling series ----

std::string itemText(int i)
{
    char text[64];
    std::snprintf(text, sizeof(text), "Item %d, %s %d.%02d", i, i % 3 ? "each" : "by weight", 1 + i % 17,
                  (i * 37) % 100);
    return text;
}

const char kReceiptHead[] = "<html><head><style>body { font-size: 12px }</style></head><body>";
const char kReceiptTail[] = "</body></html>";

std::string divReceipt(int lines)
{
    std::string html = kReceiptHead;
    for (int i = 0; i < lines; ++i)
        html += "<div>" + itemText(i) + "</div>\n";
    return html + kReceiptTail;
}

std::string brReceipt(int lines)
{
    std::string html = kReceiptHead;
    for (int i = 0; i < lines; ++i)
        html += itemText(i) + "<br>\n";
    return html + kReceiptTail;
}

std::string preReceipt(int lines)
{
    std::string html = kReceiptHead;
    html += "<pre>";
    for (int i = 0; i < lines; ++i)
        html += itemText(i) + "\n";
    return html + "</pre>" + kReceiptTail;
}

std::string tableRows(int rows)
{
    std::string html = kReceiptHead;
    html += "<table width=\"100%\" cellpadding=0 cellspacing=0>";
    for (int i = 0; i < rows; ++i)
        html += "<tr><td>Item " + std::to_string(i) + "</td><td align=right>" + std::to_string(i % 97) +
                ".50</td></tr>";
    html += "</table>";
    return html + kReceiptTail;
}

// Tables nested `depth` deep, each level a row of the inner table and a cell of text.
std::string nestedTables(int depth)
{
    std::string inner = "innermost";
    for (int d = 0; d < depth; ++d)
        inner =
            "<table border=1><tr><td>" + inner + "</td><td>level " + std::to_string(d) + "</td></tr></table>";
    return kReceiptHead + inner + kReceiptTail;
}

// One div whose style attribute holds about `bytes` of declarations.
std::string longStyle(int bytes)
{
    std::string style;
    const char* const decl[] = {"color: #123456; ", "padding: 1px 2px; ", "margin-left: 3px; ",
                                "font-weight: bold; ", "background-color: red; "};
    for (int i = 0; static_cast<int>(style.size()) < bytes; ++i)
        style += decl[i % 5];
    return kReceiptHead + std::string("<div style=\"") + style + "\">styled</div>" + kReceiptTail;
}

// `levels` relatively positioned divs, each on its own z level.
std::string zLevels(int levels)
{
    std::string html = kReceiptHead;
    for (int i = 0; i < levels; ++i)
        html += "<div style=\"position: relative; z-index: " + std::to_string(i) + "\">level " +
                std::to_string(i) + "</div>";
    return html + kReceiptTail;
}

// A sheet of `classes` class rules matched against 1,000 elements that each name one of them.
std::string classSheet(int classes)
{
    std::string html = "<html><head><style>";
    for (int i = 0; i < classes; ++i)
        html += ".c" + std::to_string(i) + " { color: #" + std::to_string(100000 + i % 900000) + " }\n";
    html += "</style></head><body>";
    for (int i = 0; i < 1000; ++i)
        html += "<div class=c" + std::to_string((i * 7919) % classes) + ">x</div>";
    return html + kReceiptTail;
}

// Pages of about 1 MB of one repeated element, for the memory series.
std::string repeated(const char* prefix, const char* unit, const char* suffix, int bytes)
{
    std::string html = kReceiptHead;
    html += prefix;
    const std::size_t end = html.size() + static_cast<std::size_t>(bytes);
    while (html.size() < end)
        html += unit;
    return html + suffix + kReceiptTail;
}

// Loads a page (which ends in its layout) repeatedly; reports time per unit and the peak heap the
// load needed over what was in use before, per input byte.
void runSeries(benchmark::State& state, const std::string& html, int64_t units, int width = 384)
{
    int64_t peak = 0, retained = 0;
    for (auto _ : state) {
        const int64_t before = qorbench::resetHeapPeak();
        {
            LoadStub engine(width, 0);
            engine.load(html, ".", false);
            benchmark::DoNotOptimize(engine.doc_height);
            retained = qorbench::heapNow() - before;
        }
        peak = qorbench::heapPeak() - before;
    }
    const double bytes = static_cast<double>(html.size());
    state.counters["units"] = static_cast<double>(units);
    state.counters["ns_per_unit"] =
        benchmark::Counter(static_cast<double>(units),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_x"] = static_cast<double>(peak) / bytes;
    state.counters["tree_x"] = static_cast<double>(retained) / bytes;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
}

// The series whose argument n builds the page through `make` and counts n units.
void runSeries(benchmark::State& state, std::string (*make)(int))
{
    const int n = static_cast<int>(state.range(0));
    runSeries(state, make(n), n);
}

void BM_DivLines(benchmark::State& state)
{
    runSeries(state, divReceipt);
}
BENCHMARK(BM_DivLines)->Arg(100)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_BrLines(benchmark::State& state)
{
    runSeries(state, brReceipt);
}
BENCHMARK(BM_BrLines)->Arg(100)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PreLines(benchmark::State& state)
{
    runSeries(state, preReceipt);
}
BENCHMARK(BM_PreLines)->Arg(100)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_TableRows(benchmark::State& state)
{
    runSeries(state, tableRows);
}
BENCHMARK(BM_TableRows)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NestedTables(benchmark::State& state)
{
    runSeries(state, nestedTables);
}
BENCHMARK(BM_NestedTables)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

void BM_StyleAttribute(benchmark::State& state)
{
    runSeries(state, longStyle);
}
BENCHMARK(BM_StyleAttribute)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ZLevels(benchmark::State& state)
{
    runSeries(state, zLevels);
}
BENCHMARK(BM_ZLevels)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ClassSheet(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    runSeries(state, classSheet(n), 1000);
}
BENCHMARK(BM_ClassSheet)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Load, layout and the drawing walk over the whole page (every z level, into the stub's draw log):
// what a print job costs from HTML to drawing calls.
void runDrawnSeries(benchmark::State& state, const std::string& html, int64_t units, int width = 384)
{
    int64_t peak = 0, calls = 0;
    for (auto _ : state) {
        const int64_t before = qorbench::resetHeapPeak();
        {
            StubBackend engine(width, 0);
            engine.load(html, ".", false);
            engine.draw(0, 0);
            calls = static_cast<int64_t>(engine.draw_log().calls.size());
            benchmark::DoNotOptimize(calls);
        }
        peak = qorbench::heapPeak() - before;
    }
    const double bytes = static_cast<double>(html.size());
    state.counters["units"] = static_cast<double>(units);
    state.counters["ns_per_unit"] =
        benchmark::Counter(static_cast<double>(units),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_x"] = static_cast<double>(peak) / bytes;
    state.counters["tree_x"] = 0;
    state.counters["draw_calls"] = static_cast<double>(calls);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
}

void BM_DrawnDivLines(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    runDrawnSeries(state, divReceipt(n), n);
}
BENCHMARK(BM_DrawnDivLines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DrawnTableRows(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    runDrawnSeries(state, tableRows(n), n);
}
BENCHMARK(BM_DrawnTableRows)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Distinct z levels drawn: the walk makes one pass per level, each visiting only what leads to it.
void BM_DrawnZLevels(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    runDrawnSeries(state, zLevels(n), n);
}
BENCHMARK(BM_DrawnZLevels)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- big receipts beside the peer ----

// Argument pairs: kind (0 `<div>` lines, 1 `<br>` lines) and lines. Each iteration loads a fresh
// engine (cold) at a receipt printer's 384 pixels.
std::string receiptOf(const benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(1));
    return state.range(0) == 0 ? divReceipt(lines) : brReceipt(lines);
}

void BM_ReceiptEngine(benchmark::State& state)
{
    const std::string html = receiptOf(state);
    runSeries(state, html, state.range(1));
}
BENCHMARK(BM_ReceiptEngine)->ArgsProduct({{0, 1}, {1000, 100000}})->Unit(benchmark::kMillisecond);

void BM_ReceiptPeer(benchmark::State& state)
{
    const std::string html = receiptOf(state);
    PeerContainer container;
    container.width = 384;
    litehtml::context context;
    context.load_master_stylesheet(kMasterCss);
    for (auto _ : state) {
        auto doc = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
        benchmark::DoNotOptimize(doc->render(container.width));
    }
    state.counters["units"] = static_cast<double>(state.range(1));
    state.counters["ns_per_unit"] =
        benchmark::Counter(static_cast<double>(state.range(1)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReceiptPeer)->ArgsProduct({{0, 1}, {1000, 100000}})->Unit(benchmark::kMillisecond);

// About 1 MB of one element each: table cells, list items, br lines, div lines and pre lines.
void BM_Megabyte(benchmark::State& state)
{
    const int bytes = 1 << 20;
    struct Page {
        const char* label;
        const char *prefix, *unit, *suffix;
    };
    const Page pages[] = {
        {"td", "<table><tr>", "<td>x", "</table>"},
        {"td-rows", "<table>", "<tr><td>x<td>x<td>x", "</table>"},
        {"li", "<ul>", "<li>x", "</ul>"},
        {"br", "", "x<br>", ""},
        {"div", "", "<div>x</div>", ""},
        {"pre", "<pre>", "x\n", "</pre>"},
    };
    const Page& page = pages[state.range(0)];
    state.SetLabel(page.label);
    runSeries(state, repeated(page.prefix, page.unit, page.suffix, bytes), bytes);
}
BENCHMARK(BM_Megabyte)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
