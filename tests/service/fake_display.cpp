/*
 * Gives tests a display to connect to, or one that never answers. The factories start a Python
 * script as a separate process, and callers check ready() before they connect. For a fixed port,
 * random loopback addresses are tried until a server comes up. The listener instead fills its own
 * queue, then probes it to confirm that a further connection stays pending.
 */
#include "service/fake_display.h"

#include "ipc/ipc.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace qortest {

std::unique_ptr<FakeDisplay> FakeDisplay::onUnixPath(const std::string& scenario, const std::string& path)
{
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<FakeDisplay> fake(new FakeDisplay);
    fake->start("fake_guisvc.py", path.empty() ? "gui.sock" : path, std::string(), scenario);
    return fake;
}

std::unique_ptr<FakeDisplay> FakeDisplay::onTcp(const std::string& address, const std::string& scenario)
{
    std::unique_ptr<FakeDisplay> fake(new FakeDisplay);
    fake->start("fake_guisvc.py", "gui.sock", address, scenario);
    return fake;
}

std::string FakeDisplay::ownLoopbackHost()
{
    // Seeded once per process; the process id keeps parallel test processes apart even if
    // random_device repeats itself.
    static std::mt19937 random(std::random_device{}() ^ unsigned(::getpid()));
    // The last number runs from 1 to 254, which avoids the addresses ending in 0 and 255.
    return "127." + std::to_string(1 + random() % 254) + "." + std::to_string(random() % 256) + "." +
           std::to_string(1 + random() % 254);
}

std::unique_ptr<FakeDisplay> FakeDisplay::onOwnLoopback(int port, const std::string& scenario,
                                                        std::string& host)
{
    // An attempt that is not ready is destroyed before the next one starts. After ten failures
    // host still holds the last address tried.
    for (int attempt = 0; attempt < 10; ++attempt) {
        host = ownLoopbackHost();
        auto fake = onTcp(host + ":" + std::to_string(port), scenario);
        if (fake->ready())
            return fake;
    }
    return nullptr;
}

UnansweredListener::UnansweredListener(const std::string& host, int port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<unsigned short>(port));
    socklen_t size = sizeof addr;
    // On failure ready_ stays false and port_ stays -1; the destructor still closes the socket.
    // getsockname() finds the real port when 0 was asked for.
    if (fd_ < 0 || ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 0) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
        return;
    port_ = ntohs(addr.sin_port);
    // the queue of a listener that never accepts fills after a connection or two; later ones wait
    for (int i = 0; i < 4; ++i) {
        fillers_.push_back(std::make_unique<qoripc::TCP>());
        // The result is ignored, since the later attempts are meant to run into their 50 ms limit.
        fillers_.back()->connect(host.c_str(), static_cast<unsigned short>(port_), 50);
    }
    qoripc::TCP probe;
    ready_ = !probe.connect(host.c_str(), static_cast<unsigned short>(port_), 50);
}

// Defined here because the header merely declares qoripc::TCP, and deleting the fillers needs the
// full type.
UnansweredListener::~UnansweredListener()
{
    fillers_.clear();
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace qortest
