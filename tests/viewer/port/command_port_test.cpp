#include "ipc/json.h"
#include "support/ipc_frame.h"
#include "viewer/files/screenshot_name.h"
#include "viewer/port/command_port.h"
#include "viewer/port/command_port_peer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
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

TEST(CommandPortPeer, SocketTable)
{
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:170A 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1 0\n"
        "   1: 0100007F:170A 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 2 1 0\n"
        "   2: 0100007F:9C40 0100007F:170A 01 00000000:00000000 00:00000000 00000000  1001        0 3 1 0\n"
        "   3: 0100007F:9C41 0100007F:170A 01 00000000:00000000 00:00000000 00000000   -12        0 4 1 0\n"
        "   4: 0100007F:9C42 0100007F:170A\n";
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    const TcpEndpoint server{loopback, 5898};
    EXPECT_EQ(peer_uid_from_tcp_table(table, {loopback, 40000}, server), std::optional<uint32_t>(1001));
    EXPECT_EQ(peer_uid_from_tcp_table(table, {loopback, 40001}, server), std::nullopt); // not a uid
    EXPECT_EQ(peer_uid_from_tcp_table(table, {loopback, 40002}, server), std::nullopt); // a short line
    EXPECT_EQ(peer_uid_from_tcp_table(table, {loopback, 40003}, server), std::nullopt);
    EXPECT_EQ(peer_uid_from_tcp_table("", {loopback, 40000}, server), std::nullopt);
}

// A real loopback connection: the kernel's table names this process's user for the client's end.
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
    sockaddr_in peer{};
    len = sizeof peer;
    const int server = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &len);
    ASSERT_GE(server, 0);
    const std::optional<uint32_t> uid =
        peer_uid({peer.sin_addr.s_addr, ntohs(peer.sin_port)}, {addr.sin_addr.s_addr, ntohs(addr.sin_port)});
    EXPECT_EQ(uid, std::optional<uint32_t>(::getuid()));
    ::close(server);
    ::close(client);
    ::close(listener);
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
