/*
 * Runs a peer script under Python as a child process and follows it through files in one temporary
 * folder. start() passes the script its file paths and waits for the ready file, whose text
 * becomes address_; an empty address_ means not ready. The record readers reopen the record file
 * on each call, so they can be polled while the peer is still appending.
 */
#include "peers/fake_peer.h"

#include "ipc/json.h"

#include <cstring>

namespace qortest {

namespace {

constexpr int kReadyDeadlineMs = 30000;

} // namespace

FakePeer::~FakePeer()
{
    // The members are destroyed only after this body, so the peer is stopped while dir_ still
    // exists.
    stop();
}

bool FakePeer::start(const std::string& script, const std::string& socketName, const std::string& tcpAddress,
                     const std::string& scenario, const std::vector<std::string>& options)
{
    tcp_ = !tcpAddress.empty();
    const std::string readyFile = dir_.path() + "/ready";
    record_ = dir_.path() + "/record.jsonl";
    std::vector<std::string> argv = {
        "/usr/bin/python3", sourcePath("tests/peers/" + script), "--ready", readyFile, "--record", record_};
    if (tcp_)
        argv.insert(argv.end(), {"--tcp", tcpAddress});
    else
        argv.insert(argv.end(),
                    {"--unix", socketName[0] == '/' ? socketName : dir_.path() + "/" + socketName});
    if (!scenario.empty()) {
        std::string text = scenario;
        const std::string marker = "@DIR@";
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
            text.replace(at, marker.size(), dir_.path());
        argv.insert(argv.end(), {"--scenario", dir_.write("scenario.jsonl", text)});
    }
    argv.insert(argv.end(), options.begin(), options.end());
    if (!process_.start(argv, dir_.path() + "/log.txt"))
        return false;
    std::string text;
    // The wait also ends when the process exits, so a script that fails at startup does not use up
    // the whole deadline; text then stays empty and start() returns false.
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

int FakePeer::port() const
{
    // The last colon counts, so "[::1]:9100" gives 9100.
    const size_t colon = address_.rfind(':');
    return tcp_ && colon != std::string::npos ? std::atoi(address_.c_str() + colon + 1) : -1;
}

std::vector<FakePeer::Record> FakePeer::records() const
{
    std::vector<Record> out;
    std::string text = readFile(record_);
    // a line still being written is not read
    const size_t end = text.rfind('\n');
    // For "a\nb\npar" the last line end is at 3, so erasing from 4 keeps "a\nb\n"; with no line
    // end everything goes.
    text.erase(end == std::string::npos ? 0 : end + 1);
    for (const std::string& line : splitLines(text)) {
        qoripc::JSObject record;
        // Lines that do not parse are skipped, so the result can be shorter than recordCount().
        if (record.parse(line.c_str()) < 0)
            continue;
        const qoripc::JSObject& r = record;
        out.push_back(
            {r("link").getInt(), static_cast<long long>(r("id").getNumber()), r("payload").getString()});
    }
    return out;
}

size_t FakePeer::recordCount() const
{
    // one record a line; a line still being written has no line end yet
    const std::string text = readFile(record_);
    size_t count = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (const void* found = std::memchr(at, '\n', size_t(end - at))) {
        ++count;
        at = static_cast<const char*>(found) + 1;
    }
    return count;
}

bool FakePeer::waitForRecords(size_t n) const
{
    return waitFor([&] { return recordCount() >= n; }, kReadyDeadlineMs);
}

std::string FakePeer::log() const
{
    return readFile(dir_.path() + "/log.txt");
}

void FakePeer::stop()
{
    // address_ and the files are left alone: ready() stays true and the records can still be read.
    process_.stop();
}

} // namespace qortest
