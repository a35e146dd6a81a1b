/*
 * Times the matching of descendant rules against a p element below a deep chain of divs, as the
 * number of rules grows. One case gives the ancestors classes that the rules name, the other gives
 * them none of those. Sheet and tree are built before the timed loop; each iteration starts with a
 * null table and a new navigator on the deepest div.
 */
#include "common/css/css.h"
#include "common/stub/stub_navigator.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <string>

namespace {

using qorhtml::CSS;
using qorhtml::StubNode;

constexpr int kDepth = 190;

// range(0) rules ".zN p"; a tree of kDepth nested divs with six classes each, some of them named
// by the rules, over which a p element is matched.
struct Fixture {
    explicit Fixture(int rules) : sheet(sheetText(rules), ".")
    {
        const StubNode* parent = nullptr;
        for (int d = 0; d < kDepth; ++d) {
            std::string text;
            // Div d carries z(6d) to z(6d+5), so the 190 divs cover z0 to z1139 without a repeat.
            // With 10 rules only the two outermost divs carry named classes, far from the p
            // element.
            for (int k = 0; k < 6; ++k)
                text += "z" + std::to_string((d * 6 + k) % 1200) + " ";
            classes.push_back(text);
            nodes.push_back(StubNode{"div", classes.back().c_str(), "", parent});
            parent = &nodes.back();
        }
    }

    static std::string sheetText(int rules)
    {
        std::string text;
        for (int i = 0; i < rules; ++i)
            text += ".z" + std::to_string(i) + " p { color: #" + std::to_string(100000 + i) + " }\n";
        return text;
    }

    CSS sheet;
    // Nodes point into these strings and at their parent nodes. A deque keeps its elements in
    // place on push_back; a vector would move them and leave the pointers dangling.
    std::deque<std::string> classes;
    std::deque<StubNode> nodes;
};

void BM_DescendantRulesOverDeepTree(benchmark::State& state)
{
    const Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const char* table[CSS::kStateCount][CSS::kPropertyCount] = {};
        qorhtml::StubNavigator navigator(&fixture.nodes.back());
        fixture.sheet.match(table, "p", "", "", &navigator);
        benchmark::DoNotOptimize(table);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DescendantRulesOverDeepTree)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

// The same rules with the element placed under a tree that carries none of their classes.
void BM_DescendantRulesRejected(benchmark::State& state)
{
    const CSS sheet(Fixture::sheetText(static_cast<int>(state.range(0))), ".");
    std::deque<StubNode> nodes;
    const StubNode* parent = nullptr;
    for (int d = 0; d < kDepth; ++d) {
        // The class list is a literal, so no string storage has to outlive the nodes here.
        nodes.push_back(StubNode{"div", "a b c d e f", "", parent});
        parent = &nodes.back();
    }
    for (auto _ : state) {
        const char* table[CSS::kStateCount][CSS::kPropertyCount] = {};
        qorhtml::StubNavigator navigator(&nodes.back());
        sheet.match(table, "p", "", "", &navigator);
        benchmark::DoNotOptimize(table);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DescendantRulesRejected)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

} // namespace
