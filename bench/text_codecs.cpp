// Hot paths of the base codecs on deterministic inputs: base64 both ways,
// CRC-32 (zlib's measured beside it, and the byte-at-a-time table loop it
// replaced as the baseline), MD5 and the CESU-8 conversion.
#include "common/base/checksum.h"
#include "common/base/encoding.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <array>
#include <string>
#include <vector>

namespace {

std::string sampleBytes(std::size_t length)
{
    std::string out(length, '\0');
    // The fixed seed gives every run and every codec the same bytes.
    uint32_t state = 12345;
    for (char& c : out) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly: with an
        // odd factor and an odd addend the lowest bit just flips at each step. The first state is
        // 87628868, which gives the byte 5.
        c = static_cast<char>(state >> 24);
    }
    return out;
}

// Mixed-script UTF-8 text with characters of one to four bytes.
std::string sampleUtf8(std::size_t length)
{
    static const char* const kPieces[] = {"plain ", "caf\xC3\xA9 ", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                          "\xD7\xA9\xD7\x9C"};
    std::string out;
    // Steps of 7 modulo 5 visit the pieces in the order 0, 2, 4, 1, 3. Whole pieces are appended,
    // so no character is cut and the result can pass the length by up to five bytes.
    for (std::size_t i = 0; out.size() < length; ++i)
        out += kPieces[(i * 7) % 5];
    return out;
}

void Base64Encode(benchmark::State& state)
{
    const std::string data = sampleBytes(static_cast<std::size_t>(state.range(0)));
    // Room for the padded text and one byte more: 64 bytes encode to 88 characters, and 64 / 3 * 4
    // + 5 is 89.
    std::vector<char> out(data.size() / 3 * 4 + 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            qorhtml::base64Encode(data.data(), int(data.size()), out.data(), int(out.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void Base64Decode(benchmark::State& state)
{
    const std::string data = sampleBytes(static_cast<std::size_t>(state.range(0)));
    std::vector<char> text(data.size() / 3 * 4 + 5);
    const int length = qorhtml::base64Encode(data.data(), int(data.size()), text.data(), int(text.size()));
    std::vector<unsigned char> out(data.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(qorhtml::base64Decode(text.data(), length, out.data(), int(out.size())));
    // Counts the encoded text read, not the bytes produced, so this rate is about a third higher
    // than one counted in decoded bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}

void Crc32(benchmark::State& state)
{
    const std::string data = sampleBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(qorhtml::crc32(data.data(), int(data.size()), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void Crc32Zlib(benchmark::State& state)
{
    const std::string data = sampleBytes(static_cast<std::size_t>(state.range(0)));
    // The leading :: selects zlib's function rather than the project's function of the same name.
    for (auto _ : state)
        benchmark::DoNotOptimize(::crc32(0L, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

// The baseline: one lookup in a 256-entry table per byte.
uint32_t crc32ByteTable(const unsigned char* p, std::size_t n, uint32_t start)
{
    // Filled at the first call and kept for later ones. Each entry is the effect of eight
    // single-bit steps on one byte value: 128 shifts down to 1 in seven steps, and the eighth
    // yields 0xEDB88320.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Inverted here and again on return, so an earlier result passed as start continues that
    // checksum, and zero bytes return start unchanged.
    uint32_t c = ~start;
    for (std::size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

void Crc32ByteTable(benchmark::State& state)
{
    const std::string data = sampleBytes(static_cast<std::size_t>(state.range(0)));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32ByteTable(bytes, data.size(), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void Md5(benchmark::State& state)
{
    const std::string data = sampleBytes(static_cast<std::size_t>(state.range(0)));
    unsigned char digest[16];
    for (auto _ : state) {
        // A fresh context per pass, since the final step ends a digest. Set-up and padding are
        // therefore timed too: a 64-byte input takes two MD5 blocks, the second being padding and
        // length.
        qorhtml::MD5Context ctx;
        qorhtml::MD5Init(&ctx);
        qorhtml::MD5Update(&ctx, data.data(), data.size());
        qorhtml::MD5Final(digest, &ctx);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

// Only the four-byte characters change in CESU-8, each becoming two surrogates of three bytes. One
// round of the five sample pieces thus grows from 23 to 25 bytes, while the rate counts the UTF-8
// input.
void Utf8ToCesu8(benchmark::State& state)
{
    const std::string text = sampleUtf8(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(qorhtml::utf8ToCesu8(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

// The 64-byte runs mainly show the fixed cost of a call, the 65536-byte runs the sustained rate.
BENCHMARK(Base64Encode)->Arg(64)->Arg(64 << 10);
BENCHMARK(Base64Decode)->Arg(64)->Arg(64 << 10);
BENCHMARK(Crc32)->Arg(64)->Arg(64 << 10);
BENCHMARK(Crc32Zlib)->Arg(64)->Arg(64 << 10);
BENCHMARK(Crc32ByteTable)->Arg(64)->Arg(64 << 10);
BENCHMARK(Md5)->Arg(64)->Arg(64 << 10);
BENCHMARK(Utf8ToCesu8)->Arg(64 << 10);
