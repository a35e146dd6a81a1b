#include "script/jsproc.h"

#include "duktape.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// A typical dialog script: reads two properties, loops a little, prints a row and writes a
// property back. Every run builds and destroys its own heap, as every "<?js" instruction does.
// Reported as runs per second; the peer is the bare engine with its default allocator and no host
// globals, evaluating the same program.

namespace {

const char kProgram[] = "var total = 0; var n = parseInt(ARGV.count, 10);"
                        "for (var i = 0; i < n; i++) total += i * 3;"
                        "print('<tr><td>' + ARGV.name + '</td><td>' + total + '</td></tr>');"
                        "ARGV.total = String(total);";

void BM_ProcessScript(benchmark::State& state)
{
    for (auto _ : state) {
        std::map<std::string, std::string> props{{"count", "50"}, {"name", "Coffee"}, {"hb_appId", "bench"}};
        std::string out, err, exitText;
        bool ok = js::processScript(nullptr, kProgram, props, out, err, exitText, nullptr);
        if (!ok)
            state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessScript);

void BM_BareEngine(benchmark::State& state)
{
    for (auto _ : state) {
        duk_context* ctx = duk_create_heap_default();
        duk_push_object(ctx);
        duk_push_string(ctx, "50");
        duk_put_prop_string(ctx, -2, "count");
        duk_push_string(ctx, "Coffee");
        duk_put_prop_string(ctx, -2, "name");
        duk_put_global_string(ctx, "ARGV");
        duk_eval_string_noresult(ctx, "function print(s) { ARGV.out = s; }");
        if (duk_peval_string(ctx, kProgram) != 0)
            state.SkipWithError("program failed");
        duk_destroy_heap(ctx);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareEngine);

} // namespace
