// The tokenizer and the reference decoder on dialog-like text generated here, so every run
// measures the same bytes.
#include "common/html/html_tokenizer.h"
#include "common/html/entities.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A menu dialog of about 100 KiB: attributes of every form, text with references, comments
// and processing instructions.
std::string makeDialog()
{
    std::string html = "<!DOCTYPE html><html><head><style>td{padding:2px}</style></head><body class='menu'>";
    for (int i = 0; html.size() < 100 * 1024; ++i) {
        const std::string n = std::to_string(i);
        html += "<div id=row" + n + " class=\"item&#32;sel\" data-x='" + n + "'>\n";
        html += "  <!-- entry " + n + " --><?js value(" + n + ")?>";
        html += "<input type=text name=v" + n + " disabled value=\"&euro; " + n + ",00\"/>";
        html += "Caf&eacute; &amp; Bar &lt;" + n + "&gt; &#x20AC;&#8364;</div>\n";
    }
    return html + "</body></html>";
}

const std::string& dialog()
{
    static const std::string text = makeDialog();
    return text;
}

void BM_Tokenize(benchmark::State& state)
{
    const std::string& html = dialog();
    for (auto _ : state) {
        qorhtml::HtmlTokenizer tokenizer(html.data(), html.data() + html.size());
        qorhtml::HtmlToken token;
        int count = 0;
        while (tokenizer.next(token))
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_Tokenize);

void BM_DecodeEntities(benchmark::State& state)
{
    const std::string& html = dialog();
    for (auto _ : state) {
        std::string out = qorhtml::decode_entities(html.data(), html.data() + html.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_DecodeEntities);

// Text full of "&" and no ";": the time per byte must stay flat as the text grows.
void BM_DecodeAmpersandsWithoutSemicolon(benchmark::State& state)
{
    std::string text;
    while (text.size() < static_cast<size_t>(state.range(0)))
        text += "&x &#1 ";
    for (auto _ : state) {
        std::string out = qorhtml::decode_entities(text.data(), text.data() + text.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeAmpersandsWithoutSemicolon)->Arg(1 << 12)->Arg(1 << 16)->Arg(1 << 20);

} // namespace
