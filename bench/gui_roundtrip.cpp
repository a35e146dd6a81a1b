// Round trips of the terminal build's GUI service to a display server, against an in-process
// responder on plain sockets that answers at once, over both of its links (argument 0: TCP on the
// loopback, display 0; argument 1: a local pipe endpoint, display 1): the terminal information with
// its cache dropped each time, and a dialog started and waited for; then the viewer's transport to
// a terminal (a responder of its own on port 5900 of another loopback address): the layout request.
// Beside them the same request bytes bounced over a plain socket of the same kind to the same
// responder (the raw round trip). Each reports the p50, p99 and longest of its round trips in
// microseconds and how many took 40 ms or more (a delayed acknowledgement waiting on Nagle's
// algorithm would); the raw ones also the GUI's p50 over theirs.
#include "ipc/ipc.h"
#include "ipc/json.h"
#include "service/dialog_requests.h"
#include "service/display_properties.h"
#include "service/display_queries.h"
#include "service/transport.h"
#include "service/ui_adapt.h"
#include "service/ui_region.h"
#include "service/ui_remote.h"
#include "service/waits.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kHeader = 12;
const char kInfoReply[] =
    R"({"result":0,"model":"K480","display":{"width":240,"height":320,"depth":16,"touch":1},)"
    R"("num_keys":15,"audio":0,"video":0,"navigator":1})";
const char kFormReply[] = R"({"result":0})";

void putBE32(unsigned char* at, uint32_t value)
{
    value = htonl(value);
    std::memcpy(at, &value, 4);
}

uint32_t getBE32(const unsigned char* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return ntohl(value);
}

bool readAll(int fd, void* data, size_t size)
{
    auto* at = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n <= 0)
            return false;
        at += n;
        size -= size_t(n);
    }
    return true;
}

bool writeFrame(int fd, uint32_t id, const std::string& payload)
{
    std::string frame(kHeader, '\0');
    auto* header = reinterpret_cast<unsigned char*>(&frame[0]);
    putBE32(header, qoripc::kTypeGui);
    putBE32(header + 4, uint32_t(payload.size() + 4));
    putBE32(header + 8, id);
    frame += payload;
    return ::write(fd, frame.data(), frame.size()) == ssize_t(frame.size());
}

bool readFrame(int fd, uint32_t& id, std::string& payload)
{
    unsigned char header[kHeader];
    if (!readAll(fd, header, kHeader))
        return false;
    id = getBE32(header + 8);
    payload.resize(getBE32(header + 4) - 4);
    return readAll(fd, &payload[0], payload.size());
}

void noDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Answers every frame at once: "info" with a terminal's description, anything else with 0. Keeps
// the last request of each kind, for the raw round trips.
class Responder {
public:
    // Listens on host (127.0.0.1 by default), on a port from 5900 to 5909 when one is free (a local
    // display: its requests go out as they are), else on any.
    explicit Responder(uint32_t host = INADDR_LOOPBACK) : host_(host)
    {
        listenTcp();
        std::thread([this] { acceptLoop(); }).detach();
    }
    // Listens on a local endpoint at path, which must not exist.
    explicit Responder(const std::string& path) : path_(path)
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un addr = unixAddress(path);
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
            ::listen(listener_, 8);
        std::thread([this] { acceptLoop(); }).detach();
    }
    int port() const { return port_; }
    uint32_t host() const { return host_; }
    // The local endpoint's path; empty for TCP.
    const std::string& path() const { return path_; }
    std::string lastRequest(bool info)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return info ? lastInfo_ : lastForm_;
    }
    static sockaddr_un unixAddress(const std::string& path)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        path.copy(addr.sun_path, sizeof addr.sun_path - 1);
        return addr;
    }

private:
    void listenTcp()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        for (int port = 5900; port <= 5910; ++port) {
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(host_);
            addr.sin_port = htons(port == 5910 ? 0 : uint16_t(port));
            if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
                break;
        }
        ::listen(listener_, 8);
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &len);
        port_ = ntohs(bound.sin_port);
    }
    void acceptLoop()
    {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            if (path_.empty())
                noDelay(fd);
            std::thread([this, fd] { serve(fd); }).detach();
        }
    }
    void serve(int fd)
    {
        uint32_t id = 0;
        std::string payload;
        while (readFrame(fd, id, payload)) {
            const bool info = payload.find("\"action\":\"info\"") != std::string::npos;
            if (!writeFrame(fd, id, info ? kInfoReply : kFormReply))
                break;
            std::lock_guard<std::mutex> lock(mutex_);
            (info ? lastInfo_ : lastForm_) = payload;
        }
        ::close(fd);
    }

    uint32_t host_ = 0;
    std::string path_;
    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string lastInfo_;
    std::string lastForm_;
};

// The folder of the local endpoint, removed with it at exit.
std::string g_pipeDir;

void removePipe()
{
    ::unlink((g_pipeDir + "/gui").c_str());
    ::rmdir(g_pipeDir.c_str());
}

// The responder of display `display` of the terminal build: 0 on TCP, 1 on a local endpoint.
Responder& responder(int display = 0)
{
    static Responder* const* const instances = [] {
        static Responder* both[2] = {new Responder, nullptr};
        char pipeDir[] = "/tmp/qorbench.XXXXXX";
        if (::mkdtemp(pipeDir)) {
            g_pipeDir = pipeDir;
            both[1] = new Responder(g_pipeDir + "/gui");
            std::atexit(removePipe);
        }
        char templ[] = "/tmp/qorbench.XXXXXX";
        if (::mkdtemp(templ) && ::chdir(templ) == 0)
            ::rmdir(templ); // an empty working directory: the display's properties keep their defaults
        const std::string displays =
            "127.0.0.1:" + std::to_string(both[0]->port() - 5900) + " " + (both[1] ? both[1]->path() : "");
        ::setenv("GUI_DISPLAY", displays.c_str(), 1);
        qorgui::useRemoteTransport();
        qorgui::getProperties(0);
        qorgui::getProperties(1);
        return both;
    }();
    return instances[display] ? *instances[display] : *instances[0];
}

const char* const kLinks[] = {"tcp", "pipe"};

// Round-trip times of one benchmark, reported as percentiles.
struct Samples {
    std::vector<double> us;
    double percentile(double p)
    {
        if (us.empty())
            return 0;
        std::sort(us.begin(), us.end());
        return us[std::min(us.size() - 1, size_t(p * double(us.size())))];
    }
    void report(benchmark::State& state)
    {
        state.counters["p50_us"] = percentile(0.50);
        state.counters["p99_us"] = percentile(0.99);
        state.counters["max_us"] = percentile(1.0);
        state.counters["over_40ms"] =
            double(std::count_if(us.begin(), us.end(), [](double t) { return t >= 40000; }));
    }
};

// The GUI's p50 by link, for the raw rounds' ratios.
double gGuiInfoP50[2] = {0, 0};
double gGuiDialogP50[2] = {0, 0};

template <typename RoundTrip> void measure(benchmark::State& state, Samples& samples, RoundTrip roundTrip)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!roundTrip()) {
            state.SkipWithError("round trip failed");
            return;
        }
        samples.us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    samples.report(state);
}

// The link of the benchmark's argument (0 TCP, 1 the local endpoint), labelled; -1 (skipped) when
// the local endpoint could not be made.
int linkOf(benchmark::State& state)
{
    const int display = int(state.range(0));
    state.SetLabel(kLinks[display]);
    if (&responder(display) == &responder(0) && display != 0) {
        state.SkipWithError("no local endpoint");
        return -1;
    }
    return display;
}

void BM_GuiTerminalInfo(benchmark::State& state)
{
    const int display = linkOf(state);
    if (display < 0)
        return;
    Samples samples;
    qoripc::JSObject info;
    measure(state, samples, [&] {
        qorgui::forgetTerminalInfo(display);
        return qorgui::uiGetTerminalInfo(display, info) == 0;
    });
    gGuiInfoP50[display] = samples.percentile(0.5);
}
BENCHMARK(BM_GuiTerminalInfo)->Arg(0)->Arg(1)->UseRealTime();

void BM_GuiDialog(benchmark::State& state)
{
    const int display = linkOf(state);
    if (display < 0)
        return;
    Samples samples;
    std::map<std::string, std::string> values;
    measure(state, samples, [&] {
        const int txn = qorgui::uiInvokeAsync(display, 1, {}, "<p>round trip</p>", nullptr, nullptr);
        return txn >= 0 && qorgui::uiInvokeWait(txn, values, -1) == 0;
    });
    gGuiDialogP50[display] = samples.percentile(0.5);
}
BENCHMARK(BM_GuiDialog)->Arg(0)->Arg(1)->UseRealTime();

// The responder of the viewer's transport: port 5900 of 127.0.59.1 (the viewer always uses port
// 5900), installed with the viewer's transport; null when that port is taken.
Responder* terminal()
{
    static Responder* const instance = [] {
        auto* r = new Responder(0x7F003B01);
        if (r->port() != 5900)
            return static_cast<Responder*>(nullptr);
        responder(); // the terminal build's rounds are done: their properties stay
        qorgui::setTransport(qorgui::viewerTransport());
        qorgui::setTerminalAddress("127.0.59.1");
        return r;
    }();
    return instance;
}

double gViewerLayoutP50 = 0;

void BM_ViewerLayout(benchmark::State& state)
{
    if (!terminal())
        return state.SkipWithError("port 5900 of 127.0.59.1 is taken");
    Samples samples;
    const qorgui::UIRegion region{0, 0, 0, -1, -1, 0};
    measure(state, samples, [&] { return qorgui::uiLayout(&region, 1) == 0; });
    gViewerLayoutP50 = samples.percentile(0.5);
}

// A plain socket of its own to the responder, Nagle off like the GUI's TCP links; -1 when it fails.
int connectRaw(const Responder& r)
{
    if (!r.path().empty()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un addr = Responder::unixAddress(r.path());
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(r.host());
    addr.sin_port = htons(uint16_t(r.port()));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    noDelay(fd);
    return fd;
}

// The same request bytes over a plain socket of its own to the same responder.
void rawRoundTrips(benchmark::State& state, bool info, double guiP50, Responder& r)
{
    const std::string request = r.lastRequest(info);
    const int fd = request.empty() ? -1 : connectRaw(r);
    if (fd < 0)
        return state.SkipWithError("no request to repeat, or no connection");
    Samples samples;
    uint32_t id = 0;
    std::string reply;
    measure(state, samples, [&] {
        uint32_t got = 0;
        return writeFrame(fd, ++id, request) && readFrame(fd, got, reply) && got == id;
    });
    ::close(fd);
    const double rawP50 = samples.percentile(0.5);
    if (rawP50 > 0 && guiP50 > 0)
        state.counters["gui_over_raw_p50"] = guiP50 / rawP50;
}

void BM_RawTerminalInfo(benchmark::State& state)
{
    const int display = linkOf(state);
    if (display >= 0)
        rawRoundTrips(state, true, gGuiInfoP50[display], responder(display));
}
BENCHMARK(BM_RawTerminalInfo)->Arg(0)->Arg(1)->UseRealTime();

void BM_RawDialog(benchmark::State& state)
{
    const int display = linkOf(state);
    if (display >= 0)
        rawRoundTrips(state, false, gGuiDialogP50[display], responder(display));
}
BENCHMARK(BM_RawDialog)->Arg(0)->Arg(1)->UseRealTime();

// The dialog's raw round trip with the design's one extra hand-off: a receive thread of its own
// reads each reply and wakes the caller through a mutex and condition variable. The floor of the
// GUI round trip on this machine; its ratio to the raw one is that of the hand-off alone.
void BM_RawDialogHandOff(benchmark::State& state)
{
    Responder& r = responder();
    const std::string request = r.lastRequest(false);
    const int fd = request.empty() ? -1 : connectRaw(r);
    if (fd < 0)
        return state.SkipWithError("no request to repeat, or no connection");
    std::mutex mutex;
    std::condition_variable cond;
    uint32_t answered = 0; // the id of the last reply read, guarded by mutex
    bool closed = false;   // the link ended: no caller waits for ever; guarded by mutex
    std::thread receiver([&] {
        uint32_t got = 0;
        std::string reply;
        while (readFrame(fd, got, reply)) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                answered = got;
            }
            cond.notify_all();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed = true;
        }
        cond.notify_all();
    });
    Samples samples;
    uint32_t id = 0;
    measure(state, samples, [&] {
        if (!writeFrame(fd, ++id, request))
            return false;
        std::unique_lock<std::mutex> lock(mutex);
        cond.wait(lock, [&] { return answered == id || closed; });
        return answered == id;
    });
    ::shutdown(fd, SHUT_RDWR);
    receiver.join();
    ::close(fd);
    const double handOffP50 = samples.percentile(0.5);
    if (handOffP50 > 0 && gGuiDialogP50[0] > 0)
        state.counters["gui_over_handoff_p50"] = gGuiDialogP50[0] / handOffP50;
}
BENCHMARK(BM_RawDialogHandOff)->UseRealTime();

// After the terminal build's rounds: the viewer's transport replaces theirs.
BENCHMARK(BM_ViewerLayout)->UseRealTime();

void BM_RawViewerLayout(benchmark::State& state)
{
    if (!terminal())
        return state.SkipWithError("port 5900 of 127.0.59.1 is taken");
    rawRoundTrips(state, false, gViewerLayoutP50, *terminal());
}
BENCHMARK(BM_RawViewerLayout)->UseRealTime();

} // namespace
