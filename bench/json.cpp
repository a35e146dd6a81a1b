#include "ipc/json.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Parse and print of a typical GUI request (bench/data/json_request.json, about
// 3.5 KB) and of a generated document of about 500 KB, with nlohmann-json and
// RapidJSON measured on the same texts.

namespace {

// Freed memory stays with the process: otherwise each iteration that frees a
// large tree gives its pages back and the next one faults them in again, and on
// a virtual machine those faults cost more than the parse itself. The same for
// all three libraries.
const bool kHeapKept = [] {
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return true;
}();

std::string readRequest()
{
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/bench/data/json_request.json", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A manifest-like list of records: strings with escapes and non-ASCII text,
// integers, decimals, flags and small nested arrays; the same every run.
std::string makeLarge()
{
    std::string s = "{\"apps\":[";
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    char buf[512];
    for (int i = 0; s.size() < 500 * 1024; ++i) {
        if (i)
            s += ',';
        std::snprintf(
            buf, sizeof buf,
            "{\"id\":%d,\"name\":\"App %u \\\"Kasse\\\" \\u00fc\xe2\x82\xac\",\"version\":\"%u.%u.%u\","
            "\"size\":%u,\"ratio\":%.6f,\"enabled\":%s,\"path\":\"/home/usr%u/www/index.html\","
            "\"tags\":[\"pay\",\"emv\",%u,null],\"limits\":{\"min\":%d,\"max\":%u,\"fee\":%.2f}}",
            i, next() % 1000, next() % 10, next() % 100, next() % 1000, next(), (next() % 100000) / 977.0,
            next() % 2 ? "true" : "false", next() % 10, next() % 1000, -static_cast<int>(next() % 100000),
            next() % 10000000, (next() % 10000) / 100.0);
        s += buf;
    }
    s += "]}";
    return s;
}

const std::string& input(int which)
{
    static const std::string request = readRequest();
    static const std::string large = makeLarge();
    return which == 0 ? request : large;
}

void setLabel(benchmark::State& state, int which)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(input(which).size()));
    state.SetLabel(which == 0 ? "request" : "500KB");
}

void QorParse(benchmark::State& state, int which)
{
    const std::string& text = input(which);
    for (auto _ : state) {
        qoripc::JSObject v;
        benchmark::DoNotOptimize(v.parse(text.c_str()));
    }
    setLabel(state, which);
}

void NlohmannParse(benchmark::State& state, int which)
{
    const std::string& text = input(which);
    for (auto _ : state) {
        nlohmann::json v = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(v);
    }
    setLabel(state, which);
}

void RapidParse(benchmark::State& state, int which)
{
    const std::string& text = input(which);
    for (auto _ : state) {
        rapidjson::Document v;
        v.Parse(text.c_str());
        benchmark::DoNotOptimize(v.HasParseError());
    }
    setLabel(state, which);
}

void QorDump(benchmark::State& state, int which)
{
    qoripc::JSObject v;
    v.parse(input(which).c_str());
    for (auto _ : state) {
        std::string out = v.dump();
        benchmark::DoNotOptimize(out.data());
    }
    setLabel(state, which);
}

void NlohmannDump(benchmark::State& state, int which)
{
    nlohmann::json v = nlohmann::json::parse(input(which));
    for (auto _ : state) {
        std::string out = v.dump();
        benchmark::DoNotOptimize(out.data());
    }
    setLabel(state, which);
}

void RapidDump(benchmark::State& state, int which)
{
    rapidjson::Document v;
    v.Parse(input(which).c_str());
    for (auto _ : state) {
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        v.Accept(writer);
        benchmark::DoNotOptimize(out.GetString());
    }
    setLabel(state, which);
}

} // namespace

BENCHMARK_CAPTURE(QorParse, request, 0);
BENCHMARK_CAPTURE(NlohmannParse, request, 0);
BENCHMARK_CAPTURE(RapidParse, request, 0);
BENCHMARK_CAPTURE(QorDump, request, 0);
BENCHMARK_CAPTURE(NlohmannDump, request, 0);
BENCHMARK_CAPTURE(RapidDump, request, 0);
BENCHMARK_CAPTURE(QorParse, large, 1);
BENCHMARK_CAPTURE(NlohmannParse, large, 1);
BENCHMARK_CAPTURE(RapidParse, large, 1);
BENCHMARK_CAPTURE(QorDump, large, 1);
BENCHMARK_CAPTURE(NlohmannDump, large, 1);
BENCHMARK_CAPTURE(RapidDump, large, 1);
