/*
 * Builds a synthetic style sheet of 160 rules once per benchmark and times two stages of styling
 * one button against it. The first benchmark repeats the selector match alone. The second matches
 * once before its loop and times only turning the filled table into a box and its border metrics.
 * Both pass the same button and the same ancestor chain, so their tables come from equal input.
 */
#include "common/css/css.h"
#include "common/geometry/css_box.h"
#include "common/stub/stub_navigator.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using qorhtml::CSS;

// A sheet shaped like a terminal dialog's: type, class, id, state and chained selectors.
std::string dialogSheet()
{
    const char* tags[] = {"div", "p", "span", "button", "input", "td", "li", "a"};
    std::string css;
    for (int i = 0; i < 160; ++i) {
        // The tag and selector cycles share the factor 2, so even cases only meet div, span, input
        // and li, and odd ones p, button, td and a. For i = 11 the rule is "body div
        // button:active".
        const std::string tag = tags[i % 8];
        const std::string cls = "c" + std::to_string(i % 23);
        switch (i % 6) {
        case 0:
            css += tag;
            break;
        case 1:
            css += "." + cls;
            break;
        case 2:
            css += "div." + cls + " " + tag;
            break;
        case 3:
            css += tag + ":focus";
            break;
        case 4:
            css += "#id" + std::to_string(i % 11) + " > " + tag + "." + cls;
            break;
        default:
            css += "body div " + tag + ":active";
            break;
        }
        // Adding 100 keeps the colour at three digits, 100 to 259, which is a valid short hex
        // colour.
        css += " { color: #" + std::to_string(100 + i) + "; margin: " + std::to_string(i % 7) +
               "px; border: 1px solid red; border-radius: 4px }\n";
    }
    return css;
}

const qorhtml::StubNode kHtml{"html", "", "", nullptr};
const qorhtml::StubNode kBody{"body", "", "", &kHtml};
const qorhtml::StubNode kPage{"div", "c2 page", "id3", &kBody};
const qorhtml::StubNode kRow{"div", "c5", "", &kPage};
const qorhtml::StubNode kCell{"td", "c7 c9", "", &kRow};

void BM_MatchElement(benchmark::State& state)
{
    const CSS sheet(dialogSheet(), ".");
    for (auto _ : state) {
        // Cleared in every pass, so no match starts from the values of the one before.
        const char* table[CSS::kStateCount][CSS::kPropertyCount] = {};
        qorhtml::StubNavigator navigator(&kCell);
        sheet.match(table, "button", "", "c1 c4 c9", &navigator);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_MatchElement);

void BM_BuildBox(benchmark::State& state)
{
    const CSS sheet(dialogSheet(), ".");
    const char* table[CSS::kStateCount][CSS::kPropertyCount] = {};
    qorhtml::StubNavigator navigator(&kCell);
    sheet.match(table, "button", "", "c1 c4 c9", &navigator);
    for (auto _ : state) {
        qorhtml::CSSBox box;
        box.parse_border(table);
        box.resolve({2, 320}, {2, 240});
        const qorhtml::BorderMetrics metrics(box, 1.5f);
        benchmark::DoNotOptimize(metrics);
    }
}
BENCHMARK(BM_BuildBox);

} // namespace
