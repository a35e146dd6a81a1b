// The text formatter on a receipt line (texts, numbers, an amount) and on a long hex dump, with
// the platform's snprintf measured beside it on the directives both know.
#include "common/base/format.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

const unsigned char kAmount[] = {0x00, 0x01, 0x23, 0x45};

// The additions (%b, %m) go through the argument-list entry.
int formatExtended(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = qorhtml::vformat(qorhtml::kFormatPlain, out, format, args);
    va_end(args);
    return length;
}

void ReceiptLine(benchmark::State& state)
{
    std::string out;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            formatExtended(out, "%-20s %3d x %08.2[4b EUR %s", "Coffee, large", 2, kAmount, "paid"));
}
BENCHMARK(ReceiptLine);

void PrintfDirectives(benchmark::State& state)
{
    std::string out;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            qorhtml::format(out, "%-20s %3d x %8.2f EUR %s", "Coffee, large", 2, 12.345, "paid"));
}
BENCHMARK(PrintfDirectives);

void SnprintfPeer(benchmark::State& state)
{
    char buffer[128];
    for (auto _ : state)
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%-20s %3d x %8.2f EUR %s",
                                               "Coffee, large", 2, 12.345, "paid"));
}
BENCHMARK(SnprintfPeer);

void HexDump(benchmark::State& state)
{
    const std::string bytes(static_cast<size_t>(state.range(0)), '\x5A');
    std::string out;
    for (auto _ : state)
        benchmark::DoNotOptimize(formatExtended(out, "%[*m", static_cast<int>(bytes.size()), bytes.data()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(HexDump)->Arg(64)->Arg(4096);

} // namespace
