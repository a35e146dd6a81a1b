#include "command_port_server.h"

#include "common/base/log.h"
#include "common/fs/path.h"
#include "gui/widgets/timer.h"
#include "ipc/ipc.h"
#include "ipc/json.h"
#include "open_request.h"
#include "screenshot.h"
#include "service/transport.h"
#include "terminal_connect.h"
#include "viewer/port/command_line.h"
#include "viewer/port/command_port.h"
#include "viewer/port/command_port_peer.h"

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

namespace panelscope {

// One connection of the port, with its request as it arrives.
struct CommandPortConnection {
    CommandPortConnection(CommandPortServer& s, std::unique_ptr<qoripc::IPC> l, int64_t accepted_ms)
        : server(s), link(std::move(l)), request(accepted_ms)
    {
    }
    CommandPortServer& server;
    std::unique_ptr<qoripc::IPC> link;
    CommandPortRequestReader request;
};

namespace {

using Connection = CommandPortConnection;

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
    auto& arriving = connection->server.arriving;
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

void serve(Viewer& viewer, qoripc::IPC& link, const CommandPortFrameReader& frame)
{
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo, "command port request: %s\n",
                    frame.payload().c_str());
    const CommandPortRequest request = parse_command_port_request(frame.payload());
    if (request.terminal) {
        std::printf("%s\n", request.terminal->c_str());
        std::fflush(stdout);
    }
    open_request(viewer, pointer(request.device), pointer(request.config), pointer(request.region),
                 pointer(request.url));
    qoripc::JSObject info;
    const int result = request.check_terminal ? qorgui::uiGetTerminalInfo(0, info) : 0;
    drop_silent_terminal(viewer, result);
    link.write_msg(kCommandPortType, frame.id(), command_port_reply(request.check_terminal, result, info));
    // the name is used as it stands, from this process's working directory; the file is a PNG
    if (request.screenshot)
        write_screenshot_later(viewer, kScreenshotDelay, *request.screenshot);
}

// One request at a time, in the order they became whole: a box that a request opens runs the event
// loop, and a second request served inside it would change the window under the first one's feet.
// Requests that become whole meanwhile wait; the outer call serves them when the first is done.
void serveWhole(CommandPortServer& server)
{
    if (server.serving)
        return;
    server.serving = true;
    while (!server.whole.empty()) {
        const std::unique_ptr<Connection> next = std::move(server.whole.front());
        server.whole.pop_front();
        serve(server.viewer, *next->link, next->request.frame());
    }
    server.serving = false;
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
    case CommandPortFrameReader::State::Complete: {
        CommandPortServer& server = connection->server;
        server.whole.push_back(takeArriving(connection));
        serveWhole(server);
        return;
    }
    case CommandPortFrameReader::State::Reading:
        if (request.deadline_ms() != deadline)
            armLimit(*connection);
        return;
    }
}

// Watches a new connection; at the bound the arriving connection nearest its limit makes room, or
// when every connection is a whole request waiting its turn, the new one is closed at once.
void admit(CommandPortServer& server, std::unique_ptr<qoripc::IPC> link)
{
    if (server.arriving.size() + server.whole.size() >= kMaxConnections) {
        if (server.arriving.empty()) {
            qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogWarning,
                            "command port: request refused (too many connections)\n");
            return;
        }
        const auto nearest = std::min_element(
            server.arriving.begin(), server.arriving.end(),
            [](const auto& a, const auto& b) { return a->request.deadline_ms() < b->request.deadline_ms(); });
        refuse(nearest->get(), "too many connections");
    }
    server.arriving.push_back(std::make_unique<Connection>(server, std::move(link), qorgui::monotonic_ms()));
    Connection& connection = *server.arriving.back();
    Fl::add_fd(connection.link->getFD(), FL_READ, inputCb, &connection);
    armLimit(connection);
}

} // namespace

CommandPortServer::CommandPortServer(Viewer& v, qoripc::TCP& l) : viewer(v), listener(l) {}

CommandPortServer::~CommandPortServer()
{
    for (const std::unique_ptr<Connection>& connection : arriving) {
        Fl::remove_fd(connection->link->getFD());
        qorgui::remove_timeout(limitCb, connection.get());
    }
}

void command_port_cb(int, void* data)
{
    auto& server = *static_cast<CommandPortServer*>(data);
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        std::unique_ptr<qoripc::IPC> link(server.listener.accept(0));
        if (!link)
            return;
        if (!peerIsOurUser(link->getFD())) {
            qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogWarning,
                            "command port: a connection of another user closed unread\n");
            continue;
        }
        admit(server, std::move(link));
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

} // namespace panelscope
