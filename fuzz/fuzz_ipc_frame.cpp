#include "ipc/ipc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// The input is the byte stream of a connected channel: the writing side sends it
// whole and goes, then read_msg takes frames until the end of the stream. Every
// result must match a plain model of the framing, so read-ahead can neither lose
// nor reorder bytes.
namespace {

constexpr unsigned kType = qoripc::kTypeGui;
constexpr int kMax = 1024;
// Stays below the socket buffer, so that the whole input is sent before reading starts.
constexpr size_t kMaxInput = 64 * 1024;

struct Frame {
    bool ok;
    int id;
    std::string payload;
};

uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// What read_msg yields on a stream that ends after size bytes, one entry per call.
std::vector<Frame> model(const uint8_t* data, size_t size)
{
    std::vector<Frame> out;
    size_t pos = 0;
    for (;;) {
        if (size - pos < 12)
            break;  // a short header at the end: the last call fails
        while (size - pos >= 12 && be32(data + pos) != kType)
            ++pos;
        if (size - pos < 12)
            break;
        int64_t n = int64_t(int32_t(be32(data + pos + 4))) - 4;
        int id = static_cast<int>(be32(data + pos + 8));
        pos += 12;
        if (n < 0) {
            out.push_back({false, 0, ""});
            continue;
        }
        if (n > kMax) {
            out.push_back({false, 0, ""});
            if (static_cast<uint64_t>(n) > size - pos)
                return out;  // the discarded payload runs into the end
            pos += static_cast<size_t>(n);
            continue;
        }
        if (static_cast<uint64_t>(n) > size - pos)
            break;  // a short payload
        out.push_back({true, id, std::string(reinterpret_cast<const char*>(data + pos), static_cast<size_t>(n))});
        pos += static_cast<size_t>(n);
    }
    out.push_back({false, 0, ""});
    return out;
}

const std::string& endpoint()
{
    static const std::string path = "/tmp/fuzz_ipc_frame." + std::to_string(::getpid()) + ".sock";
    return path;
}

qoripc::Pipe& listener()
{
    static qoripc::Pipe* server = [] {
        auto* p = new qoripc::Pipe;
        if (!p->listen(endpoint().c_str()))
            std::abort();
        // the endpoint goes when the process ends
        std::atexit([] { listener().close(); });
        return p;
    }();
    return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    qoripc::Pipe& server = listener();
    qoripc::Pipe writer;
    if (!writer.connect(endpoint().c_str()))
        std::abort();
    std::unique_ptr<qoripc::IPC> reader(server.accept(1000));
    if (!reader)
        std::abort();
    if (!writer.write(data, static_cast<int>(size)))
        std::abort();
    writer.close();

    std::vector<Frame> want = model(data, size);
    size_t calls = 0;
    // each call takes at least one byte or meets the end, so this ends within size + 1 calls
    while (!reader->eof() && !reader->error()) {
        if (calls >= want.size())
            std::abort();
        int id = 0;
        std::string payload = "stale";
        bool ok = reader->read_msg(kType, id, payload, kMax, 0);
        const Frame& w = want[calls++];
        if (ok != w.ok || (ok && (id != w.id || payload != w.payload)))
            std::abort();
    }
    if (calls != want.size() || reader->error())
        std::abort();
    return 0;
}
