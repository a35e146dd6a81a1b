#include "ipc/ipc.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

// The input is the byte stream of a connected channel: the writing side sends it
// whole and goes, then read_msg takes frames until the end of the stream. Every
// result must match a plain model of the framing, so read-ahead can neither lose
// nor reorder bytes, nor can a payload received over a larger container's bytes. The same
// stream goes once more to a data callback on the select thread, which reads ahead for it:
// it must see the same whole frames.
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
            break; // a short header at the end: the last call fails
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
                return out; // the discarded payload runs into the end
            pos += static_cast<size_t>(n);
            continue;
        }
        if (static_cast<uint64_t>(n) > size - pos)
            break; // a short payload
        out.push_back(
            {true, id, std::string(reinterpret_cast<const char*>(data + pos), static_cast<size_t>(n))});
        pos += static_cast<size_t>(n);
    }
    out.push_back({false, 0, ""});
    return out;
}

// What a frame-reading data callback saw: whole frames in order, then the end.
struct Seen {
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<Frame> frames;
    bool ended = false;
    bool failed = false;
};

void collect(void* user, qoripc::IPC* channel)
{
    auto* seen = static_cast<Seen*>(user);
    int id = 0;
    std::string payload;
    bool ok = channel->read_msg(kType, id, payload, kMax, 1000);
    std::lock_guard<std::mutex> lock(seen->mutex);
    if (ok)
        seen->frames.push_back({true, id, payload});
    if (!ok && (channel->eof() || channel->error())) {
        seen->ended = true;
        seen->failed = channel->error();
    }
    seen->cond.notify_all();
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

} // namespace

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
        // a container holding more than a frame: the receive that takes a header puts what
        // follows over it, and what the frame does not take must go back to the stream
        std::string payload(kMax + 100, 's');
        bool ok = reader->read_msg(kType, id, payload, kMax, 0);
        const Frame& w = want[calls++];
        if (ok != w.ok || (ok && (id != w.id || payload != w.payload)))
            std::abort();
    }
    if (calls != want.size() || reader->error())
        std::abort();

    // through the select thread
    qoripc::Pipe writer2;
    if (!writer2.connect(endpoint().c_str()))
        std::abort();
    std::unique_ptr<qoripc::IPC> served(server.accept(1000));
    if (!served)
        std::abort();
    Seen seen;
    if (!served->setDataCallback(collect, &seen))
        std::abort();
    if (!writer2.write(data, static_cast<int>(size)))
        std::abort();
    writer2.close();
    {
        std::unique_lock<std::mutex> lock(seen.mutex);
        if (!seen.cond.wait_for(lock, std::chrono::seconds(20), [&] { return seen.ended; }))
            std::abort();
    }
    served->setDataCallback(nullptr, nullptr);
    std::vector<Frame> whole;
    for (const Frame& f : want)
        if (f.ok)
            whole.push_back(f);
    if (seen.failed || seen.frames.size() != whole.size())
        std::abort();
    for (size_t i = 0; i < whole.size(); ++i)
        if (seen.frames[i].id != whole[i].id || seen.frames[i].payload != whole[i].payload)
            std::abort();
    return 0;
}
