#include "gui/service/fake_display.h"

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

} // namespace qortest
