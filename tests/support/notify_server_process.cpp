/*
 * Runs a Python notification server from a background thread and drives it with JSON commands over
 * a TCP control connection. start() has to succeed before commands can get answers. Each command
 * is one request and one reply under a lock, and the waiting methods repeat such commands until a
 * condition holds or the deadline passes.
 */
#include "support/notify_server_process.h"

#include <sstream>

namespace qortest {

namespace {

constexpr unsigned kTypeControl = 0x54455354; // "TEST": commands to notify_server.py

qoripc::JSObject parsed(const std::string& text)
{
    qoripc::JSObject value;
    value.parse(text.c_str());
    return value;
}

} // namespace

bool waitUntil(const std::function<bool()>& done)
{
    return waitFor(done, static_cast<int>(std::chrono::milliseconds(kPeerDeadline).count()));
}

bool NotifyServerProcess::start()
{
    const std::string ready = dir_.path() + "/ready";
    // runCommand blocks until the server exits, hence the thread. The path is captured by value
    // because the thread outlives this call.
    runner_ = std::thread([ready] {
        runCommand("/usr/bin/python3 " + sourcePath("tests/ipc/notify_server.py") + " " + ready);
    });
    // The file holds two numbers, the notification port and then the control port. If it stays
    // empty, port remains 0 and start() returns false.
    std::istringstream in(waitForFile(ready));
    int control = 0;
    in >> port >> control;
    return port > 0 && control_.connect("127.0.0.1", static_cast<unsigned short>(control), 5000);
}

NotifyServerProcess::~NotifyServerProcess()
{
    if (runner_.joinable()) {
        // The quit command must come before the join: the thread ends only when the server process
        // does.
        control_.write_msg(kTypeControl, 0, std::string("{\"cmd\":\"quit\"}"));
        control_.close();
        runner_.join();
    }
}

qoripc::JSObject NotifyServerProcess::call(const std::string& command)
{
    // Held across both the write and the read, so that one thread cannot take the reply to
    // another's command.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string reply;
    int id = 0;
    if (!control_.write_msg(kTypeControl, 0, command) ||
        !control_.read_msg(kTypeControl, id, reply, 1 << 24, 10000))
        return qoripc::JSObject();
    return parsed(reply);
}

bool NotifyServerProcess::command(const std::string& name)
{
    return call("{\"cmd\":\"" + name + "\"}")("ok").getBool();
}

bool NotifyServerProcess::send(const std::string& text)
{
    qoripc::JSObject cmd;
    cmd("cmd") = "send";
    cmd("text") = text;
    const std::string command = cmd.dump();
    // Repeats the command while the server declines it and stops at the first "ok".
    return waitUntil([&] { return call(command)("ok").getBool(); });
}

std::vector<std::string> NotifyServerProcess::texts()
{
    std::vector<std::string> out;
    const qoripc::JSObject log = call("{\"cmd\":\"log\"}");
    // Log entries without a text are skipped.
    for (const qoripc::JSObject& entry : log("log").elements)
        if (entry.exists("text"))
            out.push_back(entry("text").text);
    return out;
}

bool NotifyServerProcess::waitTexts(const std::function<bool(const std::vector<std::string>&)>& done)
{
    return waitUntil([&] { return done(texts()); });
}

bool NotifyServerProcess::waitTextCount(std::size_t n)
{
    // More than n texts also satisfy the wait.
    return waitTexts([n](const std::vector<std::string>& t) { return t.size() >= n; });
}

} // namespace qortest
