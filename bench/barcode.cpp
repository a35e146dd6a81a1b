// Barcode instructions in a page: the cost grows with the number of instructions
// (a receipt with many lines) and stays linear, also past the page's picture budget;
// PBM against PNG data URLs for one large symbol; Code 128 of mixed text and digits
// against libzint's encoder (up to 150 bytes: zint refuses much longer Code 128 data).
#include "barcode/code128.h"
#include "barcode/expand_barcodes.h"
#include "common/image/mono_bitmap.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstdint>
#include <string>

namespace {

std::string receipt(std::int64_t lines)
{
    std::string html = "<html><body>";
    for (std::int64_t i = 0; i < lines; ++i)
        html += "<p>item " + std::to_string(i) + "</p><?barcode code-128 ITEM%20" + std::to_string(i) +
                " 200 40?>";
    return html + "</body></html>";
}

void BM_ExpandInstructions(benchmark::State& state)
{
    const std::string page = receipt(state.range(0));
    for (auto _ : state) {
        std::string html = page;
        benchmark::DoNotOptimize(qorhtml::expand_barcodes(html, false));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ExpandInstructions)->RangeMultiplier(4)->Range(16, 4096)->Complexity(benchmark::oN);

void BM_ExpandLargeQr(benchmark::State& state)
{
    const bool png = state.range(0) != 0;
    for (auto _ : state) {
        std::string html = "<?barcode qr-m https://example.com/receipt/0123456789 1024 1024?>";
        benchmark::DoNotOptimize(qorhtml::expand_barcodes(html, png));
    }
    state.SetLabel(png ? "png" : "pbm");
}
BENCHMARK(BM_ExpandLargeQr)->Arg(0)->Arg(1);

// A page of 1,000 maximal QR codes at the largest size: four fill the page's picture budget, and
// the others are dropped before they are encoded.
void BM_ExpandPastTheBudget(benchmark::State& state)
{
    std::string page;
    for (int i = 0; i < 1000; ++i)
        page += "<?barcode qr-l " + std::string(2953, 'A') + " 8192 8192?>";
    for (auto _ : state) {
        std::string html = page;
        benchmark::DoNotOptimize(qorhtml::expand_barcodes(html, false));
    }
}
BENCHMARK(BM_ExpandPastTheBudget)->Unit(benchmark::kMillisecond);

std::string mixed(std::int64_t length)
{
    std::string out;
    for (std::int64_t i = 0; out.size() < static_cast<std::size_t>(length); ++i)
        out += (i % 3 == 0) ? "Ab" : (i % 3 == 1) ? "123456" : "x\t";
    out.resize(static_cast<std::size_t>(length));
    return out;
}

void BM_Code128(benchmark::State& state)
{
    const std::string data = mixed(state.range(0));
    for (auto _ : state) {
        qorhtml::MonoBitmap bitmap;
        benchmark::DoNotOptimize(
            qorhtml::encode_code128(bitmap, reinterpret_cast<const unsigned char*>(data.c_str())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Code128)->Arg(16)->Arg(64)->Arg(150);

void BM_ZintCode128(benchmark::State& state)
{
    const std::string data = mixed(state.range(0));
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_CODE128;
        benchmark::DoNotOptimize(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()),
                                                 static_cast<int>(data.size())));
        ZBarcode_Delete(symbol);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ZintCode128)->Arg(16)->Arg(64)->Arg(150);

} // namespace
