#include "prt/client/fake_printer.h"

#include "ipc/json.h"

namespace qortest {

namespace {

constexpr int kReadyDeadlineMs = 30000;
constexpr int kPrinterBasePort = 5950;

} // namespace

std::unique_ptr<FakePrinter> FakePrinter::onUnixPath(const std::string& scenario)
{
    std::unique_ptr<FakePrinter> fake(new FakePrinter);
    fake->start({"--unix", fake->dir_.path() + "/lpd.sock"}, scenario);
    return fake;
}

std::unique_ptr<FakePrinter> FakePrinter::onTcp(const std::string& address, const std::string& scenario)
{
    std::unique_ptr<FakePrinter> fake(new FakePrinter);
    fake->tcp_ = true;
    fake->start({"--tcp", address}, scenario);
    return fake;
}

FakePrinter::~FakePrinter()
{
    stop();
}

bool FakePrinter::start(const std::vector<std::string>& endpoint, const std::string& scenario)
{
    const std::string readyFile = dir_.path() + "/ready";
    record_ = dir_.path() + "/record.jsonl";
    std::vector<std::string> argv = {
        "/usr/bin/python3", sourcePath("tests/peers/fake_lpd.py"), "--ready", readyFile, "--record", record_};
    argv.insert(argv.end(), endpoint.begin(), endpoint.end());
    if (!scenario.empty()) {
        std::string text = scenario;
        const std::string marker = "@DIR@";
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
            text.replace(at, marker.size(), dir_.path());
        argv.insert(argv.end(), {"--scenario", dir_.write("scenario.jsonl", text)});
    }
    if (!process_.start(argv, dir_.path() + "/log.txt"))
        return false;
    std::string text;
    waitFor(
        [&] {
            text = readFile(readyFile);
            return !text.empty() || !process_.running();
        },
        kReadyDeadlineMs);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    address_ = text;
    return ready();
}

std::string FakePrinter::lpd() const
{
    if (!tcp_)
        return address_;
    const size_t colon = address_.rfind(':');
    if (colon == std::string::npos)
        return std::string();
    const int port = std::atoi(address_.c_str() + colon + 1);
    return address_.substr(0, colon) + ":" + std::to_string(port - kPrinterBasePort);
}

void FakePrinter::openGate(const std::string& name) const
{
    writeFile(gate(name), "");
}

std::vector<FakePrinter::Record> FakePrinter::records() const
{
    std::vector<Record> out;
    std::string text = readFile(record_);
    // a line still being written is not read
    const size_t end = text.rfind('\n');
    text.erase(end == std::string::npos ? 0 : end + 1);
    for (const std::string& line : splitLines(text)) {
        qoripc::JSObject record;
        if (record.parse(line.c_str()) < 0)
            continue;
        const qoripc::JSObject& r = record;
        out.push_back(
            {r("link").getInt(), static_cast<long long>(r("id").getNumber()), r("payload").getString()});
    }
    return out;
}

bool FakePrinter::waitForRecords(size_t n) const
{
    return waitFor([&] { return records().size() >= n; }, kReadyDeadlineMs);
}

std::string FakePrinter::log() const
{
    return readFile(dir_.path() + "/log.txt");
}

void FakePrinter::stop()
{
    process_.stop();
}

} // namespace qortest
