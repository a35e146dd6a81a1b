// Drawing in bands, as the printer draws a receipt: draw places the tree once per layout, zoom or
// origin and passes over children outside the clip without visiting them. Its calls must be those of
// the reference walk (the whole tree placed, every child visited and tested) call for call, band by
// band, for random documents; the back end's objects keep their geometry, and get it again only when
// it changes.
#include "engine_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using qorhtml::StubBackend;

// A random page: nested blocks, long runs of lines (which the walk indexes), lists, tables with
// spans, positioned and layered boxes, boxes of zero size with visible content, clipped lines with
// an ellipsis, images, controls and borders.
class PageMaker {
public:
    // `levels`: how many z levels the z-index values spread over; `layered`: percent of boxes with one.
    explicit PageMaker(unsigned seed, int levels = 5, int layered = 10)
        : random_(seed), levels_(levels), layered_(layered)
    {
    }

    std::string page()
    {
        std::string body;
        const int blocks = pick(4, 7);
        for (int i = 0; i < blocks; ++i)
            body += block(0);
        return "<html><head><style>.b { border: 1px solid #123 } .r { border-radius: 5px; background: #eee }"
               " .e { overflow: hidden; white-space: nowrap; text-overflow: ellipsis; width: 80px }"
               "</style></head><body>" +
               body + "</body></html>";
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    std::string words()
    {
        static const char* const kWords[] = {
            "Total", "12.50", "Item", "by weight", "VAT", "card", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "ok"};
        std::string text;
        for (int i = pick(1, 5); i > 0; --i)
            text += std::string(kWords[pick(0, 7)]) + " ";
        return text;
    }

    std::string style()
    {
        std::string s;
        if (chance(15))
            s += "position: relative; top: " + std::to_string(pick(-20, 20)) + "px; ";
        if (chance(8))
            s += "position: absolute; left: " + std::to_string(pick(0, 200)) +
                 "px; top: " + std::to_string(pick(0, 900)) + "px; ";
        if (chance(4))
            s += "position: fixed; top: " + std::to_string(pick(0, 300)) + "px; ";
        if (chance(layered_))
            s += "z-index: " + std::to_string(pick(-1, levels_ - 2)) + "; ";
        if (chance(10))
            s += "height: 0; ";
        if (chance(10))
            s += "background-color: #" + std::to_string(pick(100, 999)) + "; ";
        if (chance(8))
            s += "margin-top: " + std::to_string(pick(-10, 30)) + "px; ";
        if (chance(5))
            s += "font-size: " + std::to_string(pick(6, 30)) + "px; ";
        return s.empty() ? "" : " style='" + s + "'";
    }

    std::string lines()
    {
        std::string out;
        const char* tag = chance(50) ? "div" : "p";
        for (int i = pick(32, 50); i > 0; --i)
            out += chance(10) ? words() + "<br>"
                              : std::string("<") + tag + style() + ">" + words() + "</" + tag + ">";
        return out;
    }

    std::string block(int depth)
    {
        if (depth > 3)
            return words();
        switch (pick(0, 11)) {
        case 0:
            return "<div" + style() + " class=b>" + block(depth + 1) + block(depth + 1) + "</div>";
        case 1:
            return "<div class=r" + style() + ">" + lines() + "</div>";
        case 2: {
            std::string list = chance(50) ? "<ul>" : "<ol type=" + std::string(chance(50) ? "a" : "I") + ">";
            for (int i = pick(5, 40); i > 0; --i)
                list += "<li" + style() + ">" + words() + "</li>";
            return list + (list[1] == 'u' ? "</ul>" : "</ol>");
        }
        case 3: {
            std::string table = "<table border=1 cellspacing=" + std::to_string(pick(0, 3)) + ">";
            for (int r = pick(2, 40); r > 0; --r) {
                table += "<tr>";
                for (int c = pick(1, 3); c > 0; --c)
                    table += std::string("<td") + (chance(10) ? " rowspan=3" : "") +
                             (chance(10) ? " colspan=2" : "") + ">" + words() + "</td>";
                table += "</tr>";
            }
            return table + "</table>";
        }
        case 4:
            return "<div class=e" + style() + ">" + words() + words() + words() + "</div>";
        case 5:
            return "<p>" + words() + "<img src='pic-" + std::to_string(pick(8, 60)) + "x" +
                   std::to_string(pick(8, 60)) + ".png'>" + words() + "<input name=f value=x><button>" +
                   words() + "</button></p>";
        case 6:
            return "<div style='height: 0'><div style='position: absolute; top: " +
                   std::to_string(pick(0, 400)) + "px' class=b>" + words() + "</div></div>";
        case 7:
            return "<pre>" + words() + "\n" + words() + "\n" + words() + "</pre><hr>";
        case 8:
            return "<center" + style() + "><span class=b>" + words() + "</span>" + block(depth + 1) +
                   "</center>";
        case 9:
            return "<div style='overflow: hidden; height: 60px'>" + lines() + "</div>";
        case 10:
            return "<h" + std::to_string(pick(1, 6)) + style() + ">" + words() + "</h1>";
        default:
            return lines();
        }
    }

    std::mt19937 random_;
    int levels_;
    int layered_;
};

std::unique_ptr<StubBackend> printerLoaded(const std::string& html, float zoom)
{
    std::unique_ptr<StubBackend> engine(new StubBackend(384, 0));
    engine->zoom = zoom;
    engine->load(html, ".", false);
    engine->clear_draw_log();
    return engine;
}

// One band of `rows` at `top` of a 384-dot receipt, as the print driver draws it; the calls it made.
std::string band(StubBackend& engine, int top, int rows, bool reference)
{
    return engine.draw_band(top, 384, rows, reference);
}

TEST(BandDraw, BandsDrawWhatTheReferenceWalkDraws)
{
    // one engine pair per page and zoom draws every band height in turn: the lazily placed tree is
    // drawn at ever new origins, as a printer's and a scrolled screen's are
    struct Case {
        float zoom;
        std::vector<int> rows;
    } cases[] = {{1.0f, {24, 512, 4096}}, {1.5f, {24, 512}}, {0.5f, {100}}};
    int compared = 0;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const std::string html = PageMaker(seed).page();
        for (size_t c = 0; c < std::size(cases); ++c) {
            std::unique_ptr<StubBackend> drawn = printerLoaded(html, cases[c].zoom);
            std::unique_ptr<StubBackend> reference = printerLoaded(html, cases[c].zoom);
            const int height = static_cast<int>(std::lround(drawn->doc_height * cases[c].zoom));
            EXPECT_EQ(band(*reference, 0, height, true), band(*drawn, 0, height, false))
                << "seed " << seed << " case " << c << " whole";
            for (int rows : cases[c].rows) {
                for (int top = 0; top < height; top += rows) {
                    const int n = std::min(rows, height - top);
                    const std::string want = band(*reference, top, n, true);
                    ASSERT_EQ(want, band(*drawn, top, n, false))
                        << "seed " << seed << " case " << c << " bands of " << rows << " at " << top;
                    ++compared;
                }
            }
            EXPECT_EQ(band(*reference, 0, height, true), band(*drawn, 0, height, false))
                << "seed " << seed << " case " << c << " whole, after the bands";
            EXPECT_FALSE(drawn->unbalanced) << "seed " << seed;
            EXPECT_EQ(0, drawn->max_depth > 2)
                << "seed " << seed << ": the band's clip and one push of the walk";
        }
    }
    EXPECT_GT(compared, 500);
}

// Layout moves a positioned Block after its ancestors' extents are known, so it may stand outside
// all of them: it is drawn in every band it meets, whatever band height puts its ancestors outside
// the clip, and in no band far from it. "Far" stands 400 to 412 CSS pixels down the page.
TEST(BandDraw, PositionedBoxesOutsideTheirAncestorsAreDrawnWhereverTheyShow)
{
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "<div>line " + std::to_string(i) + "</div>";
    const std::string cases[] = {
        "<div style='height: 20px'>top<div style='position: absolute; top: 400px'>Far</div></div>",
        "<div style='height: 20px'><div style='position: relative; top: 400px'>Far</div></div>",
        // below a static child of the Block outside the clip
        "<div style='height: 20px'><div>static<div style='position: absolute; top: "
        "400px'>Far</div></div></div>",
        // below a positioned Block that is itself outside the clip
        "<div style='height: 20px'><div style='position: relative; top: 200px; height: 20px'>mid"
        "<div style='position: absolute; top: 200px'>Far</div></div></div>",
        // a child among many (the walk's index), on a z level of its own
        "<div><div>line<div style='position: absolute; top: 400px; z-index: 2'>Far</div></div>" + lines +
            "</div><div style='position: relative; z-index: 1'>x</div>",
        // in a list
        "<ol style='height: 20px'><li>a</li><li>b<div style='position: absolute; top: 400px'>Far</div></li>"
        "</ol>",
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        const std::string html = "<html><body style='margin: 0'>" + cases[c] + "</body></html>";
        std::unique_ptr<StubBackend> drawn = printerLoaded(html, 1.0f);
        std::unique_ptr<StubBackend> reference = printerLoaded(html, 1.0f);
        EXPECT_NE(band(*drawn, 0, 600, false).find("Far"), std::string::npos) << "case " << c << " whole";
        for (int rows : {24, 50, 100, 512}) {
            for (int top = 0; top < 600; top += rows) {
                const std::string got = band(*drawn, top, rows, false);
                ASSERT_EQ(band(*reference, top, rows, true), got) << "case " << c << " bands of " << rows;
                const bool meets = top <= 410 && top + rows > 405;
                const bool far = top >= 440 || top + rows <= 380;
                if (meets || far) {
                    EXPECT_EQ(meets, got.find("Far") != std::string::npos)
                        << "case " << c << " bands of " << rows << " at " << top;
                }
            }
        }
        EXPECT_FALSE(drawn->unbalanced) << "case " << c;
    }
}

// Pages of many z levels (dozens, most boxes on one of their own, nested in each other): draw
// visits on each pass only the children that lead to a Block of its level, found in one walk of the
// tree; the calls are the reference walk's, whole and band by band.
TEST(BandDraw, ManyZLevelsDrawWhatTheReferenceWalkDraws)
{
    int levels = 0;
    for (unsigned seed = 11; seed <= 16; ++seed) {
        const std::string html = PageMaker(seed, 200, 70).page();
        for (float zoom : {1.0f, 1.5f}) {
            std::unique_ptr<StubBackend> drawn = printerLoaded(html, zoom);
            std::unique_ptr<StubBackend> reference = printerLoaded(html, zoom);
            levels = std::max(levels, static_cast<int>(drawn->z_levels.size()));
            const int height = static_cast<int>(std::lround(drawn->doc_height * zoom));
            ASSERT_EQ(band(*reference, 0, height, true), band(*drawn, 0, height, false))
                << "seed " << seed << " zoom " << zoom << " whole";
            for (int top = 0; top < height; top += 300)
                ASSERT_EQ(band(*reference, top, 300, true), band(*drawn, top, 300, false))
                    << "seed " << seed << " zoom " << zoom << " band at " << top;
            // a back end that changes the levels after layout is drawn by its new levels
            qorhtml::HtmlCore::Block::add_z(drawn->root.children.back().get(), 1000);
            qorhtml::HtmlCore::Block::add_z(reference->root.children.back().get(), 1000);
            drawn->collect_z(&drawn->root);
            reference->collect_z(&reference->root);
            ASSERT_EQ(band(*reference, 0, height, true), band(*drawn, 0, height, false))
                << "seed " << seed << " zoom " << zoom << " after add_z";
            EXPECT_FALSE(drawn->unbalanced) << "seed " << seed;
        }
    }
    EXPECT_GT(levels, 50);
}

// The drawing walk of a band visits the band's lines and a logarithmic number of others: a band
// of a receipt ten times as long asks the same of the back end.
TEST(BandDraw, ABandOfALongReceiptVisitsWhatABandOfAShortOneVisits)
{
    class Counting : public StubBackend {
    public:
        Counting() : StubBackend(384, 0) {}
        void draw_block(Block* block) override
        {
            ++blocks;
            StubBackend::draw_block(block);
        }
        bool is_clipped(int x, int y, int w, int h) override
        {
            ++questions;
            return StubBackend::is_clipped(x, y, w, h);
        }
        int blocks = 0, questions = 0;
    };
    // lines with a relatively positioned price too: the walk goes through a line outside the band
    // only where the price may show
    auto receipt = [](int lines, bool positioned) {
        std::string body;
        for (int i = 0; i < lines; ++i)
            body += "<div>Item " + std::to_string(i % 10) +
                    (positioned ? " <span style='position: relative; top: 1px'>1.00</span></div>"
                                : " 1.00</div>");
        return "<html><body>" + body + "</body></html>";
    };
    for (bool positioned : {false, true}) {
        struct Case {
            int lines;
            int blocks, questions;
        } cases[] = {{150, 0, 0}, {1500, 0, 0}};
        for (Case& c : cases) {
            Counting engine;
            engine.zoom = 1.0f;
            engine.load(receipt(c.lines, positioned), ".", false);
            band(engine, 0, 512, false);
            engine.blocks = engine.questions = 0;
            band(engine, 512, 512, false);
            c.blocks = engine.blocks;
            c.questions = engine.questions;
        }
        // the root, the body and the 44 lines the band shows, each with its three words (and the
        // lines whose price may reach into the band)
        EXPECT_EQ(cases[0].blocks, cases[1].blocks) << "positioned " << positioned;
        EXPECT_LT(cases[0].blocks, positioned ? 400 : 200) << "positioned " << positioned;
        // a binary search each way over the body's runs of lines, once to place and once to draw
        EXPECT_LE(cases[1].questions - cases[0].questions, 4 * 4 + 8) << "positioned " << positioned;
    }
}

// Placement happens once per layout, zoom or origin change: a second draw at the same origin hands
// the objects no geometry, a draw at another origin moves them all (also those outside the clip,
// which a toolkit routes events by), and a layout that changes nothing gives each its unchanged
// rectangle again, which changes nothing.
TEST(BandDraw, ObjectsGetTheirGeometryOnlyWhenItChanges)
{
    const std::string html = qortest::readFile(qortest::sourcePath("tests/data/dialogs/amount.html"));
    StubBackend engine(240, 320);
    engine.load(html, qortest::sourcePath("tests/data/dialogs"), false);
    StubBackend reference(240, 320);
    reference.load(html, qortest::sourcePath("tests/data/dialogs"), false);
    auto inputAt = [](StubBackend& e) {
        StubBackend::StubInput* input = nullptr;
        std::vector<qorhtml::HtmlCore::Block*> stack = {&e.root};
        while (!stack.empty() && !input) {
            qorhtml::HtmlCore::Block* b = stack.back();
            stack.pop_back();
            input = dynamic_cast<StubBackend::StubInput*>(b->objects().input);
            for (auto& child : b->children)
                stack.push_back(child.get());
        }
        return input;
    };
    ASSERT_NE(inputAt(engine), nullptr) << "the page has a control";

    engine.draw(0, 0);
    EXPECT_GT(engine.geometry_counts().changes, 0);
    engine.clear_geometry_counts();
    engine.draw(0, 0);
    EXPECT_EQ(0, engine.geometry_counts().calls) << "placed once";

    // a band far below the page: nothing is drawn, yet every control moves with the origin
    engine.push_clip(0, 0, 240, 10);
    engine.draw(3, -400);
    engine.pop_clip();
    reference.place_block(&reference.root, 3, -400);
    const StubBackend::StubInput& moved = *inputAt(engine);
    const StubBackend::StubInput& placed = *inputAt(reference);
    EXPECT_EQ(placed.x, moved.x);
    EXPECT_EQ(placed.y, moved.y);
    EXPECT_EQ(placed.w, moved.w);
    EXPECT_EQ(placed.h, moved.h);
    EXPECT_EQ(engine.geometry_counts().calls, engine.geometry_counts().changes);
    EXPECT_GT(engine.geometry_counts().changes, 0);

    // the same viewport lays nothing out; another one lays out again to the same rectangles
    engine.clear_geometry_counts();
    engine.resize(240, 320);
    engine.draw(3, -400);
    EXPECT_EQ(0, engine.geometry_counts().calls);
    engine.resize(240, 321);
    engine.draw(3, -400);
    EXPECT_GT(engine.geometry_counts().calls, 0);
    EXPECT_EQ(0, engine.geometry_counts().changes);
    // a new zoom places everything again
    engine.clear_geometry_counts();
    engine.zoom = 2.0f;
    engine.draw(3, -400);
    EXPECT_EQ(engine.geometry_counts().calls, engine.geometry_counts().changes);
}

// A back end that reorders the children (the screen sorts them by z level in place) says so: the
// walk then follows the new order, also for an element whose children are indexed for clipping.
TEST(BandDraw, ReorderedChildrenAreWalkedInTheirNewOrder)
{
    std::string body = "<div name=top class=top>top</div>";
    for (int i = 1; i < 80; ++i)
        body += "<div>line " + std::to_string(i) + "</div>";
    StubBackend engine(240, 320);
    engine.load(
        "<html><head><style>div { height: 8px } .top { background-color: #f00 }</style></head><body>" + body +
            "</body></html>",
        ".", false);
    ASSERT_EQ(engine.draw_band(0, 240, 320, false), engine.draw_band(0, 240, 320, true));
    StubBackend::Block::set_z(engine.named_blocks.at("top"), 1);
    engine.z_levels.clear();
    engine.collect_z(&engine.root);
    auto& children = engine.root.children;
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a->z_level < b->z_level; });
    engine.children_reordered();
    const std::string drawn = engine.draw_band(0, 240, 320, false);
    EXPECT_EQ(drawn, engine.draw_band(0, 240, 320, true));
    EXPECT_NE(drawn.find("\"top\""), std::string::npos) << drawn;
}

} // namespace
