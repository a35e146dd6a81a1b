#include "gui/service/fake_display.h"

#include "ipc/json.h"

namespace qortest {

namespace {

constexpr int kReadyDeadlineMs = 30000;

} // namespace

std::unique_ptr<FakeDisplay> FakeDisplay::onUnixPath(const std::string& scenario, const std::string& path)
{
    std::unique_ptr<FakeDisplay> fake(new FakeDisplay);
    fake->start({"--unix", path.empty() ? fake->dir_.path() + "/gui.sock" : path}, scenario);
    return fake;
}

std::unique_ptr<FakeDisplay> FakeDisplay::onTcp(const std::string& address, const std::string& scenario)
{
    std::unique_ptr<FakeDisplay> fake(new FakeDisplay);
    fake->tcp_ = true;
    fake->start({"--tcp", address}, scenario);
    return fake;
}

FakeDisplay::~FakeDisplay()
{
    stop();
}

bool FakeDisplay::start(const std::vector<std::string>& endpoint, const std::string& scenario)
{
    const std::string readyFile = dir_.path() + "/ready";
    record_ = dir_.path() + "/record.jsonl";
    std::vector<std::string> argv = {"/usr/bin/python3", sourcePath("tests/peers/fake_guisvc.py"),
                                     "--ready",          readyFile,
                                     "--record",         record_};
    argv.insert(argv.end(), endpoint.begin(), endpoint.end());
    if (!scenario.empty())
        argv.insert(argv.end(), {"--scenario", dir_.write("scenario.jsonl", scenario)});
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

int FakeDisplay::port() const
{
    const size_t colon = address_.rfind(':');
    return tcp_ && colon != std::string::npos ? std::atoi(address_.c_str() + colon + 1) : -1;
}

std::vector<FakeDisplay::Record> FakeDisplay::records() const
{
    std::vector<Record> out;
    std::string text = readFile(record_);
    text.erase(text.rfind('\n') == std::string::npos ? 0
                                                     : text.rfind('\n') + 1); // a line still being written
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

bool FakeDisplay::waitForRecords(size_t n) const
{
    return waitFor([&] { return records().size() >= n; }, kReadyDeadlineMs);
}

std::string FakeDisplay::log() const
{
    return readFile(dir_.path() + "/log.txt");
}

void FakeDisplay::stop()
{
    process_.stop();
}

} // namespace qortest
