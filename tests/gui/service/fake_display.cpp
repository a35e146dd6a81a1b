/*
 * Starts display servers for tests on a Unix socket, a given TCP address or a random 127.x.y.z
 * host, which lets tests that need one fixed port avoid each other; the caller owns the object
 * returned.
 */
#include "gui/service/fake_display.h"

#include <random>
#include <unistd.h>

namespace qortest {

std::unique_ptr<FakeDisplay> FakeDisplay::onUnixPath(const std::string& scenario, const std::string& path)
{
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
    static std::mt19937 random(std::random_device{}() ^ unsigned(::getpid()));
    // The last number runs from 1 to 254, as % 254 gives 0 to 253, so it is never 0 or 255.
    return "127." + std::to_string(1 + random() % 254) + "." + std::to_string(random() % 256) + "." +
           std::to_string(1 + random() % 254);
}

std::unique_ptr<FakeDisplay> FakeDisplay::onOwnLoopback(int port, const std::string& scenario,
                                                        std::string& host)
{
    // A server that did not get ready is destroyed at the end of its round, before another host is
    // drawn.
    for (int attempt = 0; attempt < 10; ++attempt) {
        host = ownLoopbackHost();
        auto fake = onTcp(host + ":" + std::to_string(port), scenario);
        if (fake->ready())
            return fake;
    }
    // host still holds the last address tried here, so only the null result tells of the failure.
    return nullptr;
}

} // namespace qortest
