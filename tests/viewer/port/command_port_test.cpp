#include "ipc/json.h"
#include "support/ipc_frame.h"
#include "viewer/files/screenshot_name.h"
#include "viewer/port/command_port.h"
#include "viewer/port/command_port_peer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

// Feeds a byte stream to a reader the way a socket hands it over: at most `chunk` bytes at a time
// and never more than the reader wants.
CommandPortFrameReader readAll(const std::string& stream, size_t chunk, size_t* used = nullptr)
{
    CommandPortFrameReader reader;
    size_t at = 0;
    while (at < stream.size() && reader.wanted() > 0) {
        const size_t n = std::min({chunk, reader.wanted(), stream.size() - at});
        const size_t took = reader.feed(stream.data() + at, n);
        // all of it, unless the frame was refused on the way
        EXPECT_TRUE(took == n || reader.state() == CommandPortFrameReader::State::Refused);
        at += took;
    }
    if (used)
        *used = at;
    return reader;
}

TEST(CommandPortFrame, Reader)
{
    using State = CommandPortFrameReader::State;
    struct Case {
        std::string stream;
        State state;
        std::string payload;
        size_t used; // bytes the reader took
    };
    const std::string body(4096, 'x');
    const Case cases[] = {
        {qortest::frame(kCommandPortType, 7, "{\"url\":\"/a.html\"}"), State::Complete,
         "{\"url\":\"/a.html\"}", 29},
        {qortest::frame(kCommandPortType, 0, ""), State::Complete, "", 12},
        {qortest::frame(kCommandPortType, 1, body), State::Complete, body, 12 + 4096},
        // over 4096 bytes: refused after the header, nothing of the payload read
        {qortest::frame(kCommandPortType, 1, body + "y"), State::Refused, "", 12},
        // a length field below 4 (0, 3, or 0xFFFFFFFF: -1 read as signed): refused at its header
        {qortest::frameHeader(kCommandPortType, 0, 1), State::Refused, "", 12},
        {qortest::frameHeader(kCommandPortType, -1, 1), State::Refused, "", 12},
        {qortest::frameHeader(kCommandPortType, 3, 1), State::Refused, "", 12},
        // another frame type, or junk before the header: refused at the first wrong byte
        {qortest::frame(0x16475549, 1, "{}"), State::Refused, "", 1},
        {"PN" + qortest::frame(kCommandPortType, 1, "{}"), State::Refused, "", 3},
        {"\n" + qortest::frame(kCommandPortType, 1, "{}"), State::Refused, "", 1},
        // a stream that ends early is still reading
        {qortest::frame(kCommandPortType, 1, "{}").substr(0, 13), State::Reading, "", 13},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        for (size_t chunk : {size_t(1), size_t(5), size_t(100000)}) {
            size_t used = 0;
            const CommandPortFrameReader reader = readAll(cases[i].stream, chunk, &used);
            EXPECT_EQ(reader.state(), cases[i].state) << "case " << i << " chunk " << chunk;
            EXPECT_EQ(used, cases[i].used) << "case " << i << " chunk " << chunk;
            if (reader.state() == State::Complete) {
                EXPECT_EQ(reader.payload(), cases[i].payload) << "case " << i;
            }
        }
    }
    EXPECT_EQ(readAll(qortest::frame(kCommandPortType, -5, "x"), 3).id(), -5);
}

TEST(CommandPortFrame, FeedTakesOnlyWhatTheFrameNeeds)
{
    const std::string two =
        qortest::frame(kCommandPortType, 1, "ab") + qortest::frame(kCommandPortType, 2, "c");
    CommandPortFrameReader reader;
    EXPECT_EQ(reader.feed(two.data(), two.size()), 14u);
    EXPECT_EQ(reader.state(), CommandPortFrameReader::State::Complete);
    EXPECT_EQ(reader.payload(), "ab");
    EXPECT_EQ(reader.wanted(), 0u);
    EXPECT_EQ(reader.feed(two.data(), two.size()), 0u);
}

// The limits hold however the bytes come: 5 s from the acceptance for the first byte, then 10 s
// from it for the whole frame, never moved again by later bytes.
TEST(CommandPortFrame, TimeLimits)
{
    const std::string frame = qortest::frame(kCommandPortType, 1, "null");
    struct Case {
        std::vector<int64_t> arrivals; // one byte of the frame at each time (ms; accepted at 0)
        int64_t deadline;
        bool whole;
    };
    const Case cases[] = {
        {{}, 5000, false},                                   // an idle connection
        {{4999}, 14999, false},                              // the first byte just in time
        {{0, 3000, 6000, 9000, 12000, 15000}, 10000, false}, // a header byte every 3 s
        {{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 4000, 7000, 10000},
         11000,
         false}, // the header, then a payload byte every 3 s
        {std::vector<int64_t>(16, 2000), 12000, true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        CommandPortRequestReader request(0);
        for (size_t b = 0; b < cases[i].arrivals.size(); ++b)
            request.feed(frame.data() + b, 1, cases[i].arrivals[b]);
        EXPECT_EQ(request.deadline_ms(), cases[i].deadline) << "case " << i;
        EXPECT_EQ(request.frame().state() == CommandPortFrameReader::State::Complete, cases[i].whole)
            << "case " << i;
        EXPECT_FALSE(request.expired(cases[i].deadline - 1)) << "case " << i;
        EXPECT_EQ(request.expired(cases[i].deadline), !cases[i].whole) << "case " << i;
    }
    // a frame refused at its first byte is over, not waiting for its limit
    CommandPortRequestReader junk(0);
    junk.feed("G", 1, 100);
    EXPECT_EQ(junk.frame().state(), CommandPortFrameReader::State::Refused);
    EXPECT_FALSE(junk.expired(100000));
}

// Which connection makes room at the bound: of those not yet whole and past their second of grace,
// the one held longest; a whole request never, nor one that has only just connected. And when one
// first may.
TEST(CommandPortFrame, TheConnectionThatMakesRoom)
{
    const std::string frame = qortest::frame(kCommandPortType, 1, "null");
    struct Held {
        int64_t accepted;
        std::vector<int64_t> arrivals; // one byte of the frame at each time (ms)
    };
    struct Case {
        std::vector<Held> held;
        int64_t now;
        std::optional<size_t> victim;
        std::optional<int64_t> room; // when one may first go
    };
    const std::vector<int64_t> whole(frame.size(), 50);
    const std::vector<int64_t> allButOne(frame.size() - 1, 50);
    static_assert(kCommandPortGraceMs == 1000, "the rows count a second of grace");
    const Case cases[] = {
        {{}, 5000, std::nullopt, std::nullopt},
        {{{0, {}}, {10, {}}}, 2000, 0, 1000},                // two idle ones: the older goes
        {{{10, {}}, {0, {}}}, 2000, 1, 1000},                // whatever their order
        {{{0, {100, 200, 300}}, {50, {}}}, 2000, 0, 1000},   // held longer, though it has sent more
        {{{0, allButOne}, {1500, {}}}, 1600, 0, 1000},       // a newcomer stays, the holder goes
        {{{0, allButOne}, {1500, {1501}}}, 1600, 0, 1000},   // ... also once it has begun
        {{{500, {}}, {600, {}}}, 1000, std::nullopt, 1500},  // only new ones: none yet
        {{{0, {}}}, 999, std::nullopt, 1000},                // the grace runs a second
        {{{0, {}}}, 1000, 0, 1000},                          // ... and no longer
        {{{0, {100, 900}}, {0, {200, 300}}}, 2000, 1, 1000}, // accepted together: silent for longer
        {{{0, whole}, {500, {}}}, 1200, std::nullopt, 1500}, // a whole request stays; the other is new
        {{{0, whole}, {500, {}}}, 1500, 1, 1500},            // ... until its grace has passed
        {{{0, whole}, {0, {1, 2, 3, 4, 5}}}, 2000, 1, 1000}, // a whole one stays, a trickling one goes
        {{{0, whole}, {10, whole}}, 5000, std::nullopt, std::nullopt}, // only whole ones: none goes
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::vector<CommandPortRequestReader> readers;
        for (const Held& held : cases[i].held) {
            readers.emplace_back(held.accepted);
            for (size_t b = 0; b < held.arrivals.size(); ++b)
                readers.back().feed(frame.data() + b, 1, held.arrivals[b]);
        }
        std::vector<const CommandPortRequestReader*> pointers;
        for (const CommandPortRequestReader& reader : readers)
            pointers.push_back(&reader);
        EXPECT_EQ(command_port_victim(pointers, cases[i].now), cases[i].victim) << "case " << i;
        EXPECT_EQ(command_port_room_ms(pointers), cases[i].room) << "case " << i;
    }
}

TEST(CommandPortRequest, MembersAsTheServerReadsThem)
{
    struct Case {
        std::string payload;
        std::string want; // device|config|region|url|screenshot|terminal|check
    };
    const Case cases[] = {
        {"null", "-|-|-|-|-|-|0"},
        {R"({"device":"/d/k.def","config":"/d/gui.ini","region":"2","url":"/d/a.html","screenshot":"s.png"})",
         "/d/k.def|/d/gui.ini|2|/d/a.html|s.png|-|0"},
        // a numeric region arrives as its text; a number or a null url as its JSON text
        {R"({"region":2,"url":null})", "-|-|2|null|-|-|0"},
        // empty texts count as missing
        {R"({"device":"","url":""})", "-|-|-|-|-|-|0"},
        {R"({"terminal":"K480"})", "-|-|-|-|-|K480|0"},
        // check_terminal through getBool
        {R"({"check_terminal":true})", "-|-|-|-|-|-|1"},
        {R"({"check_terminal":"TRUE"})", "-|-|-|-|-|-|1"},
        {R"({"check_terminal":1})", "-|-|-|-|-|-|1"},
        {R"({"check_terminal":"yes"})", "-|-|-|-|-|-|0"},
        {R"({"check_terminal":0})", "-|-|-|-|-|-|0"},
        // not an object, or not JSON
        {R"(["url"])", "-|-|-|-|-|-|0"},
        {"garbage", "-|-|-|-|-|-|0"},
        {"", "-|-|-|-|-|-|0"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const CommandPortRequest r = parse_command_port_request(cases[i].payload);
        const auto opt = [](const std::optional<std::string>& v) { return v ? *v : std::string("-"); };
        const std::string got = opt(r.device) + "|" + opt(r.config) + "|" + opt(r.region) + "|" + opt(r.url) +
                                "|" + opt(r.screenshot) + "|" + opt(r.terminal) + "|" +
                                (r.check_terminal ? "1" : "0");
        EXPECT_EQ(got, cases[i].want) << "case " << i;
    }
    EXPECT_EQ(request_region_id(std::nullopt), 0);
    EXPECT_EQ(request_region_id(std::string("2")), 2);
    EXPECT_EQ(request_region_id(std::string("3abc")), 3);
    EXPECT_EQ(request_region_id(std::string("99999999999")), 2147483647);
}

TEST(CommandPortRequest, Reply)
{
    qoripc::JSObject info;
    info("model") = "K480";
    EXPECT_EQ(command_port_reply(false, 0, info), "");
    EXPECT_EQ(command_port_reply(true, 0, info), R"({"model":"K480"})");
    EXPECT_EQ(command_port_reply(true, -14, qoripc::JSObject()), R"({"model":"none"})");
}

TEST(CommandPortRequest, PortFromTheEnvironment)
{
    const char* saved = std::getenv("QOR_COMMAND_PORT");
    const std::string keep = saved ? saved : "";
    struct Case {
        const char* value;
        unsigned short port;
    };
    const Case cases[] = {{nullptr, 5898}, {"6001", 6001}, {"0", 5898},
                          {"70000", 5898}, {"12ab", 5898}, {"", 5898}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        if (cases[i].value)
            ::setenv("QOR_COMMAND_PORT", cases[i].value, 1);
        else
            ::unsetenv("QOR_COMMAND_PORT");
        EXPECT_EQ(command_port_number(), cases[i].port) << "case " << i;
    }
    if (saved)
        ::setenv("QOR_COMMAND_PORT", keep.c_str(), 1);
    else
        ::unsetenv("QOR_COMMAND_PORT");
}

// What the owner record of the far end says, for user 1000: only a socket that a process holds
// counts, whatever its uid field says (root for an orphaned socket or a time-wait remnant).
TEST(CommandPortPeer, Verdicts)
{
    using V = PeerVerdict;
    const std::optional<TcpSocketOwner> none;
    const TcpSocketOwner ours{1000, 77, TCP_ESTABLISHED};
    const TcpSocketOwner other{1001, 78, TCP_ESTABLISHED};
    const TcpSocketOwner orphan{0, 0, TCP_FIN_WAIT2};
    const TcpSocketOwner queued{1000, 0, TCP_ESTABLISHED}; // accepted by nobody yet
    const TcpSocketOwner listening{1000, 79, TCP_LISTEN};
    const TcpSocketOwner otherListening{1001, 80, TCP_LISTEN};
    const TcpSocketOwner notListening{1000, 81, TCP_ESTABLISHED};
    struct Case {
        std::optional<TcpSocketOwner> owner;
        V want;
    };
    const Case peers[] = {{ours, V::Ours},
                          {other, V::OtherUser},
                          {orphan, V::Unheld},
                          {queued, V::Unheld},
                          {TcpSocketOwner{1000, 0, TCP_TIME_WAIT}, V::Unheld},
                          {none, V::Unknown}};
    for (size_t i = 0; i < sizeof peers / sizeof peers[0]; ++i)
        EXPECT_EQ(owner_verdict(peers[i].owner, 1000), peers[i].want) << "case " << i;

    // the second start: the accepted far end when a process holds it, else the listener
    struct ListenerCase {
        std::optional<TcpSocketOwner> far;
        std::optional<TcpSocketOwner> listener;
        V want;
    };
    const ListenerCase listeners[] = {
        {ours, none, V::Ours},
        {other, listening, V::OtherUser}, // the far end decides once it is held
        {queued, listening, V::Ours},
        {queued, otherListening, V::OtherUser},
        {TcpSocketOwner{1001, 0, TCP_ESTABLISHED}, otherListening, V::OtherUser},
        {queued, notListening, V::Unknown},
        {queued, none, V::Unknown},
        {none, listening, V::Ours},
        {none, none, V::Unknown},
    };
    for (size_t i = 0; i < sizeof listeners / sizeof listeners[0]; ++i)
        EXPECT_EQ(listener_verdict(listeners[i].far, listeners[i].listener, 1000), listeners[i].want)
            << "case " << i;
}

// Real loopback connections of this process: the viewer's view of its client, and the second
// start's view of the listener before and after the connection was accepted.
TEST(CommandPortPeer, RealConnectionIsOurs)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(command_port_listener(client), PeerVerdict::Ours); // still in the listening queue
    const int server = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);
    EXPECT_EQ(command_port_peer(server), PeerVerdict::Ours);
    EXPECT_EQ(command_port_listener(client), PeerVerdict::Ours);
    ::close(client);
    // the client's end is gone: nobody holds it any more
    EXPECT_EQ(command_port_peer(server), PeerVerdict::Unheld);
    ::close(server);
    ::close(listener);
    // not a connected socket
    EXPECT_EQ(command_port_peer(listener), PeerVerdict::Unknown);
}

TEST(ScreenshotName, Proposed)
{
    struct Case {
        std::string path;
        std::string want;
    };
    const Case cases[] = {
        {"/dlg/menu.html", "menu.png"},
        {"D:\\dlg\\menu.html", "menu.png"},
        {"/dlg/page", "page.png"},
        {"", ".png"},
        {"/dlg.old/page", "page.png"},
        {"a.b.c", "a.b.png"},
        {"/dlg/", ".png"},
        {"menu.tmpl", "menu.png"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(proposed_screenshot_name(cases[i].path), cases[i].want) << "case " << i;
}

} // namespace
