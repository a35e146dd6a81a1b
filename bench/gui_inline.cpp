// Inlining a request for a remote display: K images of S bytes each, referenced from the page, become
// data URLs. Measured beside plain base64 of the same bytes, the floor of the work; both report
// bytes per second, so the ratio staying flat over S shows the cost is linear in the bytes.
#include "common/base/base64.h"
#include "ipc/json.h"
#include "service/request_inline.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Deterministic bytes behind a PNG signature, so that the type is recognised.
std::string imageBytes(size_t size)
{
    std::string out = "\x89PNG\r\n\x1a\n";
    uint32_t state = 2024;
    while (out.size() < size) {
        state = state * 1664525u + 1013904223u;
        out += static_cast<char>(state >> 24);
    }
    out.resize(size);
    return out;
}

// A folder of K image files of S bytes, removed at the end of the run.
class ImageFolder {
public:
    ImageFolder(int count, size_t size)
    {
        char templ[] = "/tmp/qorbench.XXXXXX";
        path_ = ::mkdtemp(templ) ? templ : "/tmp";
        const std::string bytes = imageBytes(size);
        for (int i = 0; i < count; ++i) {
            const std::string name = path_ + "/img" + std::to_string(i) + ".png";
            if (FILE* f = std::fopen(name.c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
            files_.push_back(name);
        }
    }
    ~ImageFolder()
    {
        for (const std::string& f : files_)
            ::unlink(f.c_str());
        ::rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::vector<std::string> files_;
};

void InlineRequest(benchmark::State& state)
{
    const int count = int(state.range(0));
    const size_t size = size_t(state.range(1));
    ImageFolder folder(count, size);
    std::string page = "<div>";
    for (int i = 0; i < count; ++i)
        page += "<p>item</p><img src=\"img" + std::to_string(i) + ".png\">";
    page += "</div>";
    qoripc::JSObject request;
    request("action") = "form";
    request("basedir") = folder.path();
    request("text") = page;
    for (auto _ : state) {
        qoripc::JSObject copy = request;
        qorhtml::inlineRequestResources(copy);
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * count * int64_t(size));
}

void PlainBase64(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string bytes = imageBytes(size_t(state.range(1)));
    std::vector<char> out(bytes.size() / 3 * 4 + 5);
    for (auto _ : state)
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(
                qorhtml::base64Encode(bytes.data(), int(bytes.size()), out.data(), int(out.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * count * int64_t(bytes.size()));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int count : {1, 8})
        for (int size : {4 << 10, 64 << 10, 1 << 20})
            b->Args({count, size});
}

} // namespace

BENCHMARK(InlineRequest)->Apply(Sizes);
BENCHMARK(PlainBase64)->Apply(Sizes);
