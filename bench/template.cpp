#include "common/base/log.h"
#include "common/catalog.h"
#include "template/ext_context.h"
#include "template/html_substitute.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// A payment dialog (bench/data/template_dialog.html): twenty keywords (values, catalog texts,
// conditions, an included header, a barcode) and one repetition of fifty item rows, expanded the
// way the viewer does for every dialog. Reported as templates per second.

namespace {

using Values = std::map<std::string, std::string>;

const std::string kDataDir = std::string(QOR_SOURCE_DIR) + "/bench/data";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Values dialogValues()
{
    std::string items = "[";
    char row[160];
    for (int i = 1; i <= 50; ++i) {
        std::snprintf(row, sizeof row,
                      "%s{\"pos\":%d,\"name\":\"Article %d <%s>\",\"qty\":%d,\"price\":\"%d.%02d\"}",
                      i > 1 ? "," : "", i, i, i % 3 ? "std" : "bulk", i % 4 + 1, 3 + i % 17, (i * 37) % 100);
        items += row;
    }
    items += "]";
    return {
        {"theme", "dark"},
        {"merchant", "Caf\xC3\xA9 & Bakery \"Zum Ochsen\""},
        {"terminal_id", "T-0042-7781"},
        {"amount", "1,234.50"},
        {"currency", "EUR"},
        {"tip", "2.00"},
        {"items", items},
        {"status_key", "STATUS_READY"},
        {"retries", "2"},
        {"message", "<b>Note:</b> card <i>required</i>"},
        {"receipt_url", "https://example.invalid/r?id=8812&sig=ab12"},
        {"reference", "REF-2026-0001"},
    };
}

std::string configDir(void*)
{
    return kDataDir;
}

void BM_DialogTemplate(benchmark::State& state)
{
    const std::string page = readFile(kDataDir + "/template_dialog.html");
    // loaded once: the threads of the parallel run share it
    static qorhtml::Catalog catalog;
    static const bool loaded = catalog.load(kDataDir + "/template_texts.ctlg");
    if (page.empty() || !loaded) {
        state.SkipWithError("bench data missing");
        return;
    }
    qorhtml::ExtContext ctx{};
    ctx.version = qorhtml::kExtContextVersion;
    ctx.getConfigDir = configDir;
    const Values values = dialogValues();
    // the dialog's texts without a catalog entry are logged, as the viewer's are: not to the terminal
    qorhtml::dbgLogInit();
    qorhtml::dbgLogChannel() = qorhtml::kLogChannelGui;
    qorhtml::dbgLogGuiMask = qorhtml::kLogMaskNone;
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = page;
        Values v = values;
        std::string errors, exitText;
        if (!qorhtml::htmlSubstitute(text, v, &catalog, errors, exitText, &ctx)) {
            state.SkipWithError(errors.c_str());
            return;
        }
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["out_bytes"] =
        benchmark::Counter(double(bytes) / double(state.iterations()), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_DialogTemplate);
// Several threads expand at once under the registry's shared hold.
BENCHMARK(BM_DialogTemplate)->Threads(4)->UseRealTime();

// A hostile repetition: N placeholders "[]" over a list of N empty strings. Each row adds nothing,
// so only the work allowance bounds it: the series grows about linearly in N until the allowance
// ends the substitution (the counter "failed" is then 1).
void BM_ForEachOfEmptyRows(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::string list = "[";
    for (int i = 0; i < n; ++i)
        list += i ? ",\"\"" : "\"\"";
    list += "]";
    std::string item;
    for (int i = 0; i < n; ++i)
        item += "[]";
    const std::string page = "<?foreach list||" + item + "|?>";
    const Values values{{"list", list}};
    bool failed = false;
    for (auto _ : state) {
        std::string text = page;
        Values v = values;
        std::string errors, exitText;
        qorhtml::Catalog catalog;
        failed = !qorhtml::htmlSubstitute(text, v, &catalog, errors, exitText, nullptr);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["failed"] = failed ? 1 : 0;
}
BENCHMARK(BM_ForEachOfEmptyRows)->Arg(2000)->Arg(20000)->Arg(60000)->Unit(benchmark::kMillisecond);

} // namespace
