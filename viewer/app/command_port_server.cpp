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
// toolkit's select() takes only below FD_SETSIZE. Beyond it a connection still arriving goes.
constexpr size_t kMaxConnections = kCommandPortMaxConnections;
// Accepted per turn of the event loop, so that a flood of connections cannot hold the window.
constexpr int kAcceptsPerTurn = 16;

void limitCb(void* data);
void inputCb(int fd, void* data);
void resume(CommandPortServer& server);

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

// Closes an arriving connection without an answer: a place comes free.
void refuse(Connection* connection, const char* why)
{
    CommandPortServer& server = connection->server;
    takeArriving(connection);
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogWarning, "command port: request refused (%s)\n",
                    why);
    resume(server);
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

void watchListener(CommandPortServer& server, bool on)
{
    if (on)
        Fl::add_fd(server.listener.getFD(), FL_READ, command_port_cb, &server);
    else
        Fl::remove_fd(server.listener.getFD());
    server.watching = on;
}

size_t held(const CommandPortServer& server)
{
    return server.arriving.size() + server.whole.size();
}

std::vector<const CommandPortRequestReader*> arrivingRequests(const CommandPortServer& server)
{
    std::vector<const CommandPortRequestReader*> readers;
    for (const std::unique_ptr<Connection>& connection : server.arriving)
        readers.push_back(&connection->request);
    return readers;
}

void resumeCb(void* data)
{
    resume(*static_cast<CommandPortServer*>(data));
}

// No room for one more yet: the connections to come wait in the listening queue, where a second
// start writes its request all the same, until a place comes free (a request served, a connection
// ended) or the first connection held passes its grace and may go.
void pause(CommandPortServer& server)
{
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo,
                    "command port: %zu connections held, none may go yet: the next wait in the queue\n",
                    held(server));
    server.paused = true;
    watchListener(server, false);
    qorgui::remove_timeout(resumeCb, &server);
    if (const std::optional<int64_t> room = command_port_room_ms(arrivingRequests(server))) {
        const int64_t left = std::max<int64_t>(0, *room - qorgui::monotonic_ms());
        qorgui::add_timeout(static_cast<double>(left) / 1000.0, resumeCb, &server);
    }
}

void resume(CommandPortServer& server)
{
    if (!server.paused)
        return;
    server.paused = false;
    qorgui::remove_timeout(resumeCb, &server);
    watchListener(server, true);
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
        // a place came free: the connections waiting in the listening queue may come in again
        resume(server);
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

enum class Progress { Arriving, Whole, Gone };

// Reads what the connection's socket holds now, never waiting. A whole request moves to the ones
// waiting their turn (not served here); a connection that fails is closed unanswered.
Progress readWaiting(Connection* connection)
{
    CommandPortRequestReader& request = connection->request;
    char buffer[kCommandPortMaxPayload];
    for (;;) {
        const size_t want = std::min(request.frame().wanted(), sizeof buffer);
        const ssize_t got = ::recv(connection->link->getFD(), buffer, want, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Progress::Arriving; // nothing more for now: the watch calls again when there is
        if (got <= 0) {
            refuse(connection, got == 0 ? "closed before the request was whole" : "read failed");
            return Progress::Gone;
        }
        const int64_t now = qorgui::monotonic_ms();
        // a limit passed while the loop was busy elsewhere counts, whatever came since
        if (request.expired(now)) {
            refuse(connection, lateReason(request));
            return Progress::Gone;
        }
        const int64_t deadline = request.deadline_ms();
        request.feed(buffer, static_cast<size_t>(got), now);
        switch (request.frame().state()) {
        case CommandPortFrameReader::State::Refused:
            refuse(connection, "not a request frame");
            return Progress::Gone;
        case CommandPortFrameReader::State::Complete: {
            CommandPortServer& server = connection->server;
            server.whole.push_back(takeArriving(connection));
            return Progress::Whole;
        }
        case CommandPortFrameReader::State::Reading:
            if (request.deadline_ms() != deadline)
                armLimit(*connection);
            break;
        }
    }
}

void inputCb(int, void* data)
{
    auto* connection = static_cast<Connection*>(data);
    CommandPortServer& server = connection->server;
    if (readWaiting(connection) == Progress::Whole)
        serveWhole(server);
}

// What taking one more connection costs: nothing below the bound; at it, the arriving connection
// that goes for it, held longest and past its grace. What its socket holds is read first, so that a
// request that has come whole meanwhile is never the one dropped (the choice is made again). Not
// possible while every connection held is a whole request or has only just come in.
struct Room {
    bool possible;
    Connection* victim; // null when there is room already
};

Room roomForOne(CommandPortServer& server)
{
    for (;;) {
        if (held(server) < kMaxConnections)
            return {true, nullptr};
        const std::optional<size_t> victim =
            command_port_victim(arrivingRequests(server), qorgui::monotonic_ms());
        if (!victim)
            return {false, nullptr};
        Connection* candidate = server.arriving[*victim].get();
        if (readWaiting(candidate) == Progress::Arriving)
            return {true, candidate};
    }
}

// Watches a new connection and takes what came with it.
void admit(CommandPortServer& server, std::unique_ptr<qoripc::IPC> link)
{
    server.arriving.push_back(std::make_unique<Connection>(server, std::move(link), qorgui::monotonic_ms()));
    Connection* connection = server.arriving.back().get();
    Fl::add_fd(connection->link->getFD(), FL_READ, inputCb, connection);
    armLimit(*connection);
    readWaiting(connection);
}

} // namespace

CommandPortServer::CommandPortServer(Viewer& v, qoripc::TCP& l) : viewer(v), listener(l) {}

void CommandPortServer::start()
{
    watchListener(*this, true);
}

void CommandPortServer::stop()
{
    paused = false;
    qorgui::remove_timeout(resumeCb, this);
    if (watching)
        watchListener(*this, false);
}

CommandPortServer::~CommandPortServer()
{
    stop();
    for (const std::unique_ptr<Connection>& connection : arriving) {
        Fl::remove_fd(connection->link->getFD());
        qorgui::remove_timeout(limitCb, connection.get());
    }
}

void command_port_cb(int, void* data)
{
    auto& server = *static_cast<CommandPortServer*>(data);
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        const Room room = roomForOne(server);
        if (!room.possible) {
            pause(server);
            break;
        }
        std::unique_ptr<qoripc::IPC> link(server.listener.accept(0));
        if (!link)
            break;
        const PeerVerdict verdict = command_port_peer(link->getFD());
        if (verdict != PeerVerdict::Ours) {
            qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogWarning,
                            "command port: a connection %s closed unread\n", peer_verdict_text(verdict));
            continue;
        }
        admit(server, std::move(link));
        // the one chosen goes for the newcomer, unless that has ended at once
        if (held(server) > kMaxConnections && room.victim)
            refuse(room.victim, "too many connections");
    }
    serveWhole(server);
}

bool command_port_is_ours(qoripc::TCP& link)
{
    const PeerVerdict verdict = command_port_listener(link.getFD());
    if (verdict == PeerVerdict::Ours)
        return true;
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogWarning,
                    "command port: what listens on port %u is no instance of this user (a connection %s): "
                    "nothing sent\n",
                    static_cast<unsigned>(command_port_number()), peer_verdict_text(verdict));
    return false;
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
