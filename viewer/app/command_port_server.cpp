#include "command_port_server.h"

#include "common/base/log.h"
#include "common/base/timespec.h"
#include "common/fs/path.h"
#include "gui/service/transport.h"
#include "gui/widgets/timer.h"
#include "ipc/ipc.h"
#include "ipc/json.h"
#include "open_request.h"
#include "screenshot.h"
#include "terminal_connect.h"
#include "viewer/command_line.h"
#include "viewer/command_port.h"
#include "viewer/command_port_peer.h"
#include "viewer/screenshot_name.h"

#include <FL/Fl.H>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kFirstWaitMs = 5000;
// the whole frame must arrive within this time once its first byte came
constexpr int64_t kFrameMs = 10000;
constexpr double kScreenshotDelay = 0.1;

std::optional<TcpEndpoint> endpointOf(int fd, bool peer)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    if (rc != 0 || address.sin_family != AF_INET)
        return std::nullopt;
    return TcpEndpoint{address.sin_addr.s_addr, ntohs(address.sin_port)};
}

// Only a peer running as this user may hand the viewer paths and file names.
bool peerIsOurUser(int fd)
{
    const std::optional<TcpEndpoint> peer = endpointOf(fd, true);
    const std::optional<TcpEndpoint> local = endpointOf(fd, false);
    if (!peer || !local)
        return false;
    const std::optional<uint32_t> uid = peer_uid(*peer, *local);
    return uid && *uid == ::getuid();
}

int64_t milliseconds(const qorhtml::TimeSpec& t)
{
    return t.sec * 1000 + t.nsec / 1000000;
}

// Reads one request frame: the header is checked as it comes, so junk or an oversized length
// closes the connection before any payload is read.
bool readRequest(qoripc::IPC& link, CommandPortFrameReader& reader)
{
    char buffer[1024];
    int64_t deadline = 0;
    while (reader.state() == CommandPortFrameReader::State::Reading) {
        int wait = kFirstWaitMs;
        if (deadline) {
            const int64_t left = deadline - milliseconds(qorhtml::monotonicNow());
            if (left <= 0)
                return false;
            wait = static_cast<int>(left);
        }
        const size_t want = std::min(reader.wanted(), sizeof buffer);
        const int got = link.read(buffer, static_cast<int>(want), wait, wait);
        if (got <= 0)
            return false;
        if (!deadline)
            deadline = milliseconds(qorhtml::monotonicNow()) + kFrameMs;
        reader.feed(buffer, static_cast<size_t>(got));
    }
    return reader.state() == CommandPortFrameReader::State::Complete;
}

const std::string* pointer(const std::optional<std::string>& text)
{
    return text ? &*text : nullptr;
}

void serve(qoripc::IPC& link)
{
    CommandPortFrameReader reader;
    if (!readRequest(link, reader)) {
        qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogWarning, "command port: request refused\n");
        return;
    }
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo, "command port request: %s\n",
                    reader.payload().c_str());
    const CommandPortRequest request = parse_command_port_request(reader.payload());
    if (request.terminal) {
        std::printf("%s\n", request.terminal->c_str());
        std::fflush(stdout);
    }
    open_request(pointer(request.device), pointer(request.config), pointer(request.region),
                 pointer(request.url));
    qoripc::JSObject info;
    const int result = request.check_terminal ? qorgui::uiGetTerminalInfo(0, info) : 0;
    drop_silent_terminal(result);
    link.write_msg(kCommandPortType, reader.id(), command_port_reply(request.check_terminal, result, info));
    // the name counts from this process's working directory; only PNG files are written
    if (request.screenshot && screenshot_name_allowed(*request.screenshot))
        qorgui::add_timeout(kScreenshotDelay, write_screenshot, new std::string(*request.screenshot));
}

} // namespace

void command_port_cb(int fd, void* data)
{
    auto* port = static_cast<qoripc::TCP*>(data);
    std::unique_ptr<qoripc::IPC> link(port->accept(0));
    if (!link)
        return;
    if (!peerIsOurUser(link->getFD())) {
        qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogWarning,
                        "command port: a connection of another user closed unread\n");
        return;
    }
    // one request at a time: a box that a request opens runs the event loop, and a second request
    // served inside it would change the window under the first one's feet
    Fl::remove_fd(fd);
    serve(*link);
    Fl::add_fd(fd, FL_READ, command_port_cb, data);
}

int command_port_client(const CommandLine& line, qoripc::TCP& link)
{
    const std::string text = forward_request(line, qorhtml::currentDir()).dump();
    if (!text.empty() && link.write_msg(kCommandPortType, 0, text)) {
        int id = 0;
        std::string payload;
        if (link.read_msg(kCommandPortType, id, payload, static_cast<int>(kCommandPortMaxPayload),
                          kFirstWaitMs)) {
            if (const std::optional<std::string> model = reply_model(payload)) {
                std::printf("%s\n", model->c_str());
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
