#include "command_port_server.h"

#include "common/base/log.h"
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

#include <FL/Fl.H>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr double kScreenshotDelay = 0.1;
// The second start's wait for the first bytes of the answer.
constexpr int kReplyWaitMs = 5000;
// Connections open at once, arriving or waiting their turn: each holds a descriptor, which the
// toolkit's select() takes only below FD_SETSIZE. Beyond it the connection nearest its limit goes.
constexpr size_t kMaxConnections = 64;
// Accepted per turn of the event loop, so that a flood of connections cannot hold the window.
constexpr int kAcceptsPerTurn = 16;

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

struct Connection {
    Connection(std::unique_ptr<qoripc::IPC> l, int64_t accepted_ms) : link(std::move(l)), request(accepted_ms)
    {
    }
    std::unique_ptr<qoripc::IPC> link;
    CommandPortRequestReader request;
};

// The connections whose request is arriving, each read by the toolkit's descriptor watch only when
// input is there and cut by a timeout at its limit, and the whole requests waiting their turn. No
// read ever waits, so a slow or silent peer holds neither the window nor another peer.
struct Port {
    std::vector<std::unique_ptr<Connection>> arriving;
    std::deque<std::unique_ptr<Connection>> whole;
    bool serving = false;
};

// Lives to the end of the process: a descriptor watch or timeout may still name a connection.
Port& port()
{
    static Port* const instance = new Port;
    return *instance;
}

void limitCb(void* data);
void inputCb(int fd, void* data);

void armLimit(Connection& connection)
{
    qorgui::remove_timeout(limitCb, &connection);
    const int64_t left = std::max<int64_t>(0, connection.request.deadline_ms() - qorgui::monotonic_ms());
    qorgui::add_timeout(static_cast<double>(left) / 1000.0, limitCb, &connection);
}

// Takes a connection out of the arriving ones, no longer watched.
std::unique_ptr<Connection> takeArriving(Connection* connection)
{
    Fl::remove_fd(connection->link->getFD());
    qorgui::remove_timeout(limitCb, connection);
    auto& arriving = port().arriving;
    for (auto it = arriving.begin(); it != arriving.end(); ++it) {
        if (it->get() == connection) {
            std::unique_ptr<Connection> taken = std::move(*it);
            arriving.erase(it);
            return taken;
        }
    }
    return nullptr;
}

// Closes an arriving connection without an answer.
void refuse(Connection* connection, const char* why)
{
    takeArriving(connection);
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogWarning, "command port: request refused (%s)\n",
                    why);
}

const std::string* pointer(const std::optional<std::string>& text)
{
    return text ? &*text : nullptr;
}

void serve(qoripc::IPC& link, const CommandPortFrameReader& frame)
{
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo, "command port request: %s\n",
                    frame.payload().c_str());
    const CommandPortRequest request = parse_command_port_request(frame.payload());
    if (request.terminal) {
        std::printf("%s\n", request.terminal->c_str());
        std::fflush(stdout);
    }
    open_request(pointer(request.device), pointer(request.config), pointer(request.region),
                 pointer(request.url));
    qoripc::JSObject info;
    const int result = request.check_terminal ? qorgui::uiGetTerminalInfo(0, info) : 0;
    drop_silent_terminal(result);
    link.write_msg(kCommandPortType, frame.id(), command_port_reply(request.check_terminal, result, info));
    // the name is used as it stands, from this process's working directory; the file is a PNG
    if (request.screenshot)
        qorgui::add_timeout(kScreenshotDelay, write_screenshot, new std::string(*request.screenshot));
}

// One request at a time, in the order they became whole: a box that a request opens runs the event
// loop, and a second request served inside it would change the window under the first one's feet.
// Requests that become whole meanwhile wait; the outer call serves them when the first is done.
void serveWhole()
{
    Port& p = port();
    if (p.serving)
        return;
    p.serving = true;
    while (!p.whole.empty()) {
        const std::unique_ptr<Connection> next = std::move(p.whole.front());
        p.whole.pop_front();
        serve(*next->link, next->request.frame());
    }
    p.serving = false;
}

// Why a connection is cut at its limit.
const char* lateReason(const CommandPortRequestReader& request)
{
    return request.started() ? "no whole request in time" : "nothing came in time";
}

void limitCb(void* data)
{
    auto* connection = static_cast<Connection*>(data);
    refuse(connection, lateReason(connection->request));
}

void inputCb(int fd, void* data)
{
    auto* connection = static_cast<Connection*>(data);
    CommandPortRequestReader& request = connection->request;
    char buffer[kCommandPortMaxPayload];
    const size_t want = std::min(request.frame().wanted(), sizeof buffer);
    const ssize_t got = ::recv(fd, buffer, want, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return; // nothing after all: the watch calls again when there is
    if (got <= 0) {
        refuse(connection, got == 0 ? "closed before the request was whole" : "read failed");
        return;
    }
    const int64_t now = qorgui::monotonic_ms();
    // a limit passed while the loop was busy elsewhere counts, whatever came since
    if (request.expired(now)) {
        refuse(connection, lateReason(request));
        return;
    }
    const int64_t deadline = request.deadline_ms();
    request.feed(buffer, static_cast<size_t>(got), now);
    switch (request.frame().state()) {
    case CommandPortFrameReader::State::Refused:
        refuse(connection, "not a request frame");
        return;
    case CommandPortFrameReader::State::Complete:
        port().whole.push_back(takeArriving(connection));
        serveWhole();
        return;
    case CommandPortFrameReader::State::Reading:
        if (request.deadline_ms() != deadline)
            armLimit(*connection);
        return;
    }
}

// Watches a new connection; at the bound the arriving connection nearest its limit makes room, or
// when every connection is a whole request waiting its turn, the new one is closed at once.
void admit(std::unique_ptr<qoripc::IPC> link)
{
    Port& p = port();
    if (p.arriving.size() + p.whole.size() >= kMaxConnections) {
        if (p.arriving.empty()) {
            qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogWarning,
                            "command port: request refused (too many connections)\n");
            return;
        }
        const auto nearest =
            std::min_element(p.arriving.begin(), p.arriving.end(), [](const auto& a, const auto& b) {
                return a->request.deadline_ms() < b->request.deadline_ms();
            });
        refuse(nearest->get(), "too many connections");
    }
    p.arriving.push_back(std::make_unique<Connection>(std::move(link), qorgui::monotonic_ms()));
    Connection& connection = *p.arriving.back();
    Fl::add_fd(connection.link->getFD(), FL_READ, inputCb, &connection);
    armLimit(connection);
}

} // namespace

void command_port_cb(int, void* data)
{
    auto* listener = static_cast<qoripc::TCP*>(data);
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        std::unique_ptr<qoripc::IPC> link(listener->accept(0));
        if (!link)
            return;
        if (!peerIsOurUser(link->getFD())) {
            qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogWarning,
                            "command port: a connection of another user closed unread\n");
            continue;
        }
        admit(std::move(link));
    }
}

int command_port_client(const CommandLine& line, qoripc::TCP& link)
{
    const std::string text = forward_request(line, qorhtml::currentDir()).dump();
    if (!text.empty() && link.write_msg(kCommandPortType, 0, text)) {
        int id = 0;
        std::string payload;
        if (link.read_msg(kCommandPortType, id, payload, static_cast<int>(kCommandPortMaxPayload),
                          kReplyWaitMs)) {
            if (const std::optional<std::string> model = reply_model(payload)) {
                std::printf("%s\n", model->c_str());
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
