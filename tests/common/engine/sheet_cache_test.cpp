// The cache of parsed style sheets: what makes two uses share a sheet, its bounds, file texts parsed
// once, and engines on two threads loading one dialog, which share its sheet (run under TSan too).
#include "common/css/sheet_cache.h"
#include "common/csscache.h"
#include "engine_test_support.h"
#include "support/test_support.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using qorhtml::CSS;
using qorhtml::StubBackend;

class SheetCache : public ::testing::Test {
protected:
    void SetUp() override { qorhtml::clear_sheet_cache(); }
    void TearDown() override { qorhtml::clear_sheet_cache(); }
};

boost::shared_ptr<CSS> sheetWithRules(const std::string& text)
{
    return boost::make_shared<CSS>(text, "base");
}

// One sheet for one base, text and directory; anything else that changes the result is another.
TEST_F(SheetCache, TheSameBaseTextAndDirectoryShareOneSheet)
{
    const boost::shared_ptr<CSS> ruled = sheetWithRules("p { color: red }");
    const boost::shared_ptr<CSS> also_ruled = sheetWithRules("p { color: red }");
    const boost::shared_ptr<CSS> empty = boost::make_shared<CSS>();
    const boost::shared_ptr<CSS> other_empty = boost::make_shared<CSS>();
    const boost::shared_ptr<CSS> empty_elsewhere = boost::make_shared<CSS>();
    empty_elsewhere->base_dir = "elsewhere";
    const boost::shared_ptr<CSS> none;
    struct Case {
        boost::shared_ptr<CSS> base_a;
        std::string text_a, dir_a;
        boost::shared_ptr<CSS> base_b;
        std::string text_b, dir_b;
        bool shared;
    } cases[] = {
        {ruled, "b { color: blue }", ".", ruled, "b { color: blue }", ".", true},
        {ruled, "b { color: blue }", ".", also_ruled, "b { color: blue }", ".", false}, // another base object
        {ruled, "b { color: blue }", ".", ruled, "b { color: green }", ".", false},
        {ruled, "b { color: blue }", ".", ruled, "b { color: blue }", "img",
         false}, // url()s resolve elsewhere
        {empty, "b { color: blue }", ".", other_empty, "b { color: blue }", ".", true}, // bases without rules
        {empty, "b { color: blue }", ".", empty_elsewhere, "b { color: blue }", ".", false},
        {none, "b { color: blue }", ".", none, "b { color: blue }", ".", true},
        {none, "b { color: blue }", ".", empty, "b { color: blue }", ".",
         false}, // no base keeps "." as its directory
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorhtml::clear_sheet_cache();
        const Case& c = cases[i];
        const boost::shared_ptr<CSS> a = qorhtml::cached_style_sheet(c.base_a, c.text_a, c.dir_a);
        const boost::shared_ptr<CSS> b = qorhtml::cached_style_sheet(c.base_b, c.text_b, c.dir_b);
        EXPECT_EQ(c.shared, a == b) << "case " << i;
        // the sheet is the base's rules, then the text's, whether shared or not
        const size_t base_rules = c.base_b ? c.base_b->rules.size() : 0;
        ASSERT_EQ(base_rules + 1, b->rules.size()) << "case " << i;
        EXPECT_EQ("b", b->rules.back().tag) << "case " << i;
        EXPECT_EQ(c.base_b ? c.base_b->base_dir : c.dir_b, b->base_dir) << "case " << i;
        if (base_rules != 0) {
            EXPECT_EQ(c.base_b->rules[0].declarations, b->rules[0].declarations) << "case " << i;
        }
    }
    // the cache keeps no base alive: once it is gone, a new base at its address is another base
    boost::shared_ptr<CSS> gone = sheetWithRules("i { color: red }");
    const boost::weak_ptr<CSS> watch = gone;
    const boost::shared_ptr<CSS> first = qorhtml::cached_style_sheet(gone, "u { color: red }", ".");
    gone.reset();
    EXPECT_TRUE(watch.expired());
    const boost::shared_ptr<CSS> again =
        qorhtml::cached_style_sheet(sheetWithRules("i { color: red }"), "u { color: red }", ".");
    EXPECT_NE(first, again);
}

TEST_F(SheetCache, StaysWithinItsBounds)
{
    for (size_t i = 0; i < qorhtml::kMaxSheets + 10; ++i)
        qorhtml::cached_style_sheet(nullptr, "p { color: #" + std::to_string(100000 + i) + " }", ".");
    EXPECT_EQ(qorhtml::kMaxSheets, qorhtml::sheet_cache_stats().sheets);
    // the most recently used stay
    const size_t hits = qorhtml::sheet_cache_stats().hits;
    const boost::shared_ptr<CSS> last = qorhtml::cached_style_sheet(
        nullptr, "p { color: #" + std::to_string(100000 + qorhtml::kMaxSheets + 9) + " }", ".");
    EXPECT_EQ(hits + 1, qorhtml::sheet_cache_stats().hits);
    EXPECT_EQ(1u, last->rules.size());

    // a long text is parsed for its caller and not kept; long ones together stay within the bytes
    qorhtml::clear_sheet_cache();
    std::string huge;
    while (huge.size() <= qorhtml::kMaxTextBytes / 4)
        huge += "p { color: red }\n";
    const boost::shared_ptr<CSS> parsed = qorhtml::cached_style_sheet(nullptr, huge, ".");
    EXPECT_GT(parsed->rules.size(), 1000u);
    EXPECT_EQ(0u, qorhtml::sheet_cache_stats().sheets);
    std::string long_text;
    while (long_text.size() < qorhtml::kMaxTextBytes / 5)
        long_text += "b { color: red }\n";
    for (int i = 0; i < 12; ++i)
        qorhtml::cached_style_sheet(nullptr, long_text + "i { z-index: " + std::to_string(i) + " }", ".");
    EXPECT_LE(qorhtml::sheet_cache_stats().text_bytes, qorhtml::kMaxTextBytes);
    EXPECT_GE(qorhtml::sheet_cache_stats().sheets, 4u);
}

// A style file read again, after another was loaded, is a new sheet over the rules parsed the first
// time; a text that does not parse to its end stays a failure.
TEST_F(SheetCache, FileTextsAreParsedOnce)
{
    qortest::TempDir dir;
    const std::string a = dir.write("a.css", "p { color: red } .x { border: 1px solid }");
    const std::string b = dir.write("b.css", "div { color: blue }");
    const std::string same_as_a = dir.write("copy.css", "p { color: red } .x { border: 1px solid }");
    const boost::shared_ptr<CSS> a1 = qorhtml::load_css_cached(a);
    ASSERT_TRUE(a1 && qorhtml::load_css_cached(b));
    const boost::shared_ptr<CSS> a2 = qorhtml::load_css_cached(a);
    const boost::shared_ptr<CSS> copy = qorhtml::load_css_cached(same_as_a);
    ASSERT_TRUE(a2 && copy);
    EXPECT_NE(a1, a2);
    EXPECT_NE(a2, copy);
    ASSERT_EQ(a1->rules.size(), a2->rules.size());
    EXPECT_EQ(a1->rules[1].declarations, a2->rules[1].declarations);
    EXPECT_EQ(a1->rules[1].declarations, copy->rules[1].declarations);
    // shorthands were expanded once, in the shared declarations
    EXPECT_EQ(1u, a2->rules[1].declarations->count(CSS::BORDER_TOP_WIDTH));
    EXPECT_EQ(dir.path(), copy->base_dir);

    const std::string broken = dir.write("broken.css", "p { color: red } } { @");
    EXPECT_FALSE(qorhtml::load_css_cached(broken));
    EXPECT_FALSE(qorhtml::load_css_cached(broken));
}

// The rule index a sheet's first match makes serves every later user of the cached sheet: engines
// loading one dialog again match against the same sheet, and what they build is what a cold load
// builds.
TEST_F(SheetCache, EnginesLoadingOneDialogShareItsSheet)
{
    const std::string folder = qortest::sourcePath("tests/data/dialogs");
    const std::string html = qortest::readFile(folder + "/summary.html");
    auto loadDump = [&](StubBackend& engine) {
        engine.load(html, folder, false);
        engine.draw(0, 0);
        return qorhtml::dumpBlockTree(engine) + engine.draw_log().text();
    };
    StubBackend cold(240, 320);
    const std::string want = loadDump(cold);
    StubBackend warm(240, 320);
    EXPECT_EQ(want, loadDump(warm));
    EXPECT_EQ(cold.css, warm.css);
    // a load of another head style makes another sheet; coming back finds the first one again
    const boost::shared_ptr<CSS> first = warm.css;
    warm.load("<html><head><style>p { color: red }</style></head><body><p>x</p></body></html>", ".", false);
    EXPECT_NE(first, warm.css);
    StubBackend again(240, 320);
    EXPECT_EQ(want, loadDump(again));
    EXPECT_EQ(first, again.css);
    EXPECT_GE(qorhtml::sheet_cache_stats().hits, 2u);
}

// Two threads, each with an engine of its own, load the same dialog over and over under one style
// file: both find one sheet for the dialog, match against it at once, and build what one engine
// alone builds.
TEST_F(SheetCache, TwoThreadsTwoEnginesOneSheet)
{
    qortest::TempDir dir;
    const std::string css =
        dir.write("app.css", "td { padding: 1px } th { color: yellow } .amount { color: red }");
    const std::string folder = qortest::sourcePath("tests/data/dialogs");
    const std::string html = qortest::readFile(folder + "/summary.html");
    auto run = [&](std::string& dump, boost::shared_ptr<CSS>& sheet) {
        StubBackend engine(240, 320);
        engine.load_css_file(css);
        for (int i = 0; i < 20; ++i) {
            engine.load(html, folder, false);
            engine.draw(0, 0);
        }
        dump = qorhtml::dumpBlockTree(engine);
        sheet = engine.css;
        engine.clear_draw_log();
    };
    std::string alone;
    boost::shared_ptr<CSS> alone_sheet;
    run(alone, alone_sheet);
    qorhtml::clear_sheet_cache();
    std::string dumps[2];
    boost::shared_ptr<CSS> sheets[2];
    std::thread first([&] { run(dumps[0], sheets[0]); });
    std::thread second([&] { run(dumps[1], sheets[1]); });
    first.join();
    second.join();
    EXPECT_EQ(alone, dumps[0]);
    EXPECT_EQ(alone, dumps[1]);
    EXPECT_EQ(sheets[0], sheets[1]);
}

} // namespace
