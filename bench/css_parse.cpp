/*
 * Measures bytes per second over one style sheet, once for building the whole CSS object and once
 * for the scanner alone, so that the two rates show what the work beyond scanning costs. Both take
 * the text from sheetText, which reads the file on its first call only.
 */
#include "common/css/css.h"
#include "common/css/css_scanner.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using qorhtml::CSS;

std::string readSheet()
{
    // A file that can't be opened yields an empty string, which BM_ParseStyleSheet reports as
    // missing.
    std::ifstream in(QOR_SOURCE_DIR "/bench/data/css_dialog.css", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string& sheetText()
{
    static const std::string text = readSheet();
    return text;
}

// A whole app.css: scanning, grammar, url() resolution and shorthand expansion.
void BM_ParseStyleSheet(benchmark::State& state)
{
    const std::string& text = sheetText();
    if (text.empty()) {
        state.SkipWithError("bench/data/css_dialog.css missing");
        return;
    }
    for (auto _ : state) {
        CSS sheet(text, "/apps/demo");
        benchmark::DoNotOptimize(sheet.rules.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseStyleSheet);

// The scanner alone over the same text, one token after the other.
void BM_ScanStyleSheet(benchmark::State& state)
{
    const std::string& text = sheetText();
    for (auto _ : state) {
        CSS::Scanner scanner(text);
        uint32_t pos = 0;
        size_t tokens = 0;
        // The loop ends because next moves pos forward past each token.
        while (pos < text.size()) {
            scanner.next(pos);
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScanStyleSheet);

} // namespace
