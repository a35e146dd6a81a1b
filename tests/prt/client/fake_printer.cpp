/*
 * Starts the Python printer server on a local socket or a TCP address, and turns the address it
 * reports into the LPD value that leads a client back to it.
 */
#include "prt/client/fake_printer.h"

namespace qortest {

namespace {

constexpr int kPrinterBasePort = 5950;

} // namespace

std::unique_ptr<FakePrinter> FakePrinter::onUnixPath(const std::string& scenario)
{
    std::unique_ptr<FakePrinter> fake(new FakePrinter);
    fake->start("fake_lpd.py", "lpd.sock", std::string(), scenario);
    return fake;
}

std::unique_ptr<FakePrinter> FakePrinter::rendering(const std::string& prtrender)
{
    std::unique_ptr<FakePrinter> fake(new FakePrinter);
    fake->start("fake_lpd.py", "lpd.sock", std::string(), std::string(), {"--render", prtrender});
    return fake;
}

std::unique_ptr<FakePrinter> FakePrinter::onTcp(const std::string& address, const std::string& scenario)
{
    std::unique_ptr<FakePrinter> fake(new FakePrinter);
    fake->start("fake_lpd.py", "lpd.sock", address, scenario);
    return fake;
}

std::string FakePrinter::lpd() const
{
    if (port() < 0)
        return address();
    return address().substr(0, address().rfind(':')) + ":" + std::to_string(port() - kPrinterBasePort);
}

void FakePrinter::openGate(const std::string& name) const
{
    writeFile(dir() + "/" + name, "");
}

} // namespace qortest
