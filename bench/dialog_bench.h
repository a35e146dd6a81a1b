// The sample dialogs under tests/data/dialogs as benchmark input, shared by the layout benchmarks.
#pragma once

#include "common/stub/stub_backend.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace qorbench {

// The sample dialogs, in the order a DenseRange(0, 5) argument names them; DenseRange(0, 7) adds
// the keypad and the summary.
const char* const kDialogs[] = {"amount", "choices", "menu",   "message",
                                "pin",    "receipt", "keypad", "summary"};

// The folder the dialogs' own files (images, style sheets) are found in.
#define QOR_DIALOG_DIR QOR_SOURCE_DIR "/tests/data/dialogs"

inline std::string readDialog(const std::string& name)
{
    std::ifstream in(QOR_DIALOG_DIR "/" + name + ".html", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The dialog the benchmark's argument names, labelled with its name; empty (and the benchmark
// marked as skipped) when the file is missing.
inline std::string dialogOf(benchmark::State& state)
{
    const std::string name = kDialogs[state.range(0)];
    const std::string html = readDialog(name);
    if (html.empty()) {
        state.SkipWithError("sample dialog missing");
        return html;
    }
    state.SetLabel(name);
    return html;
}

// Load (tokenize, build, style) and the layout that ends every load, of the argument's dialog.
inline void loadDialogSeries(benchmark::State& state)
{
    const std::string html = dialogOf(state);
    if (html.empty())
        return;
    for (auto _ : state) {
        qorhtml::StubBackend engine(240, 320);
        engine.load(html, QOR_DIALOG_DIR, false);
        benchmark::DoNotOptimize(engine.doc_height);
    }
}

} // namespace qorbench
