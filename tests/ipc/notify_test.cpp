/*
 * Runs the notification client against a real server process on the loopback address and checks
 * both directions: the texts the server receives and the callbacks its messages set off. Callbacks
 * write one line per call into a shared recorder, and a test waits for a number of lines,
 * unregisters, and then compares what was recorded. That order matters, because unregistering
 * waits for running callbacks and so fixes the set of lines. The client's connection and
 * registrations belong to the process and outlive a single test, so tests undo their registrations
 * and clear the server's log before counting in it. Other cases stop the server, make it
 * unreachable or let it send bad frames.
 */
#include "ipc/ipc.h"
#include "ipc/json.h"
#include "ipc/notify.h"
#include "support/fresh_process.h"
#include "support/log_capture.h"
#include "support/loopback_socket.h"
#include "support/notify_server_process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using qoripc::JSObject;

namespace {

constexpr auto kDeadline = qortest::kPeerDeadline;

using ServerProcess = qortest::NotifyServerProcess;
using qortest::waitFor;
using qortest::waitUntil;

// Every callback call, as one line: "tag from>to notification parameter flags".
class Recorder {
public:
    void add(std::string line)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(std::move(line));
        }
        // The inner block has released the mutex by now, so a woken waiter does not run straight
        // into it.
        cond_.notify_all();
    }

    // Accepts more than n lines too. Surplus calls are caught later, when the exact list is
    // compared.
    bool waitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cond_.wait_for(lock, kDeadline, [&] { return lines_.size() >= n; });
    }

    // The lines so far, sorted, and a fresh start.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        out.swap(lines_);
        // Callbacks run on several threads and finish in no fixed order; sorting makes the list
        // comparable with a constant.
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    std::vector<std::string> lines_;
};

// Callbacks are plain functions whose user pointer already carries the tag, so they reach the one
// recorder of the process through this function.
Recorder& recorder()
{
    static Recorder r;
    return r;
}

// The user pointer must be a NUL-terminated tag. Tag "A", sender "me", receiver "1", notification
// "evt", parameter {"k":"v"} and flags 7 give the line: A me>1 evt {"k":"v"} 7.
void recordFull(void* user, const std::string& from, const std::string& to, const std::string& notification,
                const JSObject& parameter, int flags)
{
    recorder().add(std::string(static_cast<const char*>(user)) + " " + from + ">" + to + " " + notification +
                   " " + parameter.dump() + " " + std::to_string(flags));
}

// Observers are called without the parameter, so their lines have one field less than those of
// recordFull.
void recordBrief(void* user, const std::string& from, const std::string& to, const std::string& notification,
                 int flags)
{
    recorder().add(std::string(static_cast<const char*>(user)) + " " + from + ">" + to + " " + notification +
                   " " + std::to_string(flags));
}

std::string notifyAddress(int port)
{
    return "127.0.0.1:" + std::to_string(port);
}

class NotifyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One server serves the whole suite, and its address goes into the environment before a
        // test makes the client connect.
        server = new ServerProcess;
        ASSERT_TRUE(server->start());
        ::setenv("NOTIFY_SERVER", notifyAddress(server->port).c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    // what an earlier case recorded is not this one's
    void SetUp() override { recorder().take(); }

    // Stops the server and waits until the client has seen its connection end.
    static void stopServer()
    {
        // The server's answer does not mean that the client has noticed the lost connection, and a
        // send in that gap could still use the old socket. A failed assertion leaves this helper
        // only, not the test that called it.
        ASSERT_TRUE(server->command("stop"));
        ASSERT_TRUE(waitUntil([] { return !qoripc::notifyConnected(); }));
    }

    static ServerProcess* server;
};

ServerProcess* NotifyTest::server = nullptr;

// Arrays and not literals, because the user pointer is not const. The address also tells apart
// registrations that share receiver, notification and function, and removal has to pass the same
// one.
char kTagA[] = "A";
char kTagB[] = "B";
char kTagC[] = "C";
char kTagU1[] = "U1";
char kTagU2[] = "U2";
char kTagO[] = "O";

TEST_F(NotifyTest, EmptySenderWithoutDefaultSendsNothing)
{
    // nothing of the process may have connected yet
    if (!qortest::freshProcess())
        return;
    // The error callback shows whether a send to a named receiver is reported locally although
    // nothing leaves the process.
    ASSERT_TRUE(qoripc::ipcRegisterUnicastError(recordFull, kTagU1));
    // With neither a default nor an explicit sender, both sends below give -2.
    qoripc::ipcSetNotifySender("");
    EXPECT_EQ(qoripc::ipcNotify("app", "n", JSObject(1), 2, ""), -2);
    EXPECT_EQ(qoripc::ipcNotify("*", "n", JSObject(1), 2, ""), -2);
    ASSERT_TRUE(recorder().waitFor(1));
    EXPECT_TRUE(qoripc::ipcUnregisterUnicastError(recordFull, kTagU1)); // waits for its callbacks
    // One line for two failed sends: the one to "*" has no single receiver and reports no unicast
    // error. Nothing stands before the ">" because the sender is empty.
    EXPECT_EQ(recorder().take(), std::vector<std::string>{"U1 >app n 1 2"});
    // The sender is checked before connecting, so the failed sends must not have opened a
    // connection either.
    EXPECT_FALSE(qoripc::notifyConnected());
    EXPECT_TRUE(server->texts().empty());
}

TEST_F(NotifyTest, DefaultSenderAndMessageText)
{
    ASSERT_TRUE(server->command("clear"));
    qoripc::ipcSetNotifySender("duzivuzov");
    JSObject parameter;
    parameter("a") = 1;
    parameter("b") = "x";
    EXPECT_EQ(qoripc::ipcNotify("*", "pin", parameter, 3, ""), 0);
    // An explicit sender wins over the default, and negative flags travel unchanged.
    EXPECT_EQ(qoripc::ipcNotify("*", "pin", JSObject(), -1, "me"), 0);
    // The default sender is process-wide and would otherwise leak into later tests.
    qoripc::ipcSetNotifySender("");
    // an earlier case's last unregistrations may still arrive after the clear
    auto pins = [] {
        std::vector<std::string> out;
        for (const std::string& text : server->texts())
            if (text.find(R"("notification":"pin")") != std::string::npos)
                out.push_back(text);
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return pins().size() >= 2; }));
    // The texts are compared byte for byte: keys in sorted order, no spaces, and an empty
    // parameter written as null and not left out.
    const std::vector<std::string> want = {
        R"({"flags":3,"from":"duzivuzov","notification":"pin","parameter":{"a":1,"b":"x"},"to":"*","type":"notify"})",
        R"({"flags":-1,"from":"me","notification":"pin","parameter":null,"to":"*","type":"notify"})",
    };
    EXPECT_EQ(pins(), want);
}

TEST_F(NotifyTest, RegistrationsInOrderAndAgainAfterRestart)
{
    // Stopping, starting and clearing leaves the client without a connection and the server
    // without texts, so the positions checked below are exact.
    stopServer();
    ASSERT_TRUE(server->command("start"));
    ASSERT_TRUE(server->command("clear"));
    // the first registration connects and sends the list; the others follow one by one
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app1", "n.a", recordFull, kTagA, 1));
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app1", "n.b", recordFull, kTagB, 5));
    ASSERT_TRUE(qoripc::ipcRegisterObserver(recordBrief, kTagO));
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app2", "n.a", recordFull, kTagC, -3));
    // Listed in the order used after a reconnect: notifications first, in the order they were
    // registered, then the observer. On a live connection the texts follow the calls instead, so
    // the observer comes third there and the last notification fourth.
    const std::vector<std::string> registrations = {
        R"({"notification":"n.a","priority":1,"to":"app1","type":"register"})",
        R"({"notification":"n.b","priority":5,"to":"app1","type":"register"})",
        R"({"notification":"n.a","priority":-3,"to":"app2","type":"register"})",
        R"({"type":"register_observer"})",
    };
    ASSERT_TRUE(server->waitTextCount(4));
    std::vector<std::string> first = server->texts();
    EXPECT_EQ(first[0], registrations[0]);
    EXPECT_EQ(first[1], registrations[1]);
    EXPECT_EQ(first[2], R"({"type":"register_observer"})");
    EXPECT_EQ(first[3], registrations[2]);

    stopServer();
    // Sending a single registration does not open a connection. It can be left out while offline
    // because the next connect sends the whole list.
    EXPECT_EQ(qoripc::notifySendRegister("x", "y", 0), false); // no connection now
    ASSERT_TRUE(server->command("start"));
    ASSERT_TRUE(server->command("clear"));
    // This send finds no connection, so it makes one, repeats the four registrations and then
    // sends its own text as the fifth. If the notification went first, the server would not yet
    // know a receiver for it.
    EXPECT_EQ(qoripc::ipcNotify("app1", "n.b", JSObject("p"), 0, "me"), 0);
    ASSERT_TRUE(recorder().waitFor(2)); // B and the observer
    std::vector<std::string> again = server->texts();
    ASSERT_GE(again.size(), 5u);
    // Texts beyond the fifth are not part of the check.
    again.resize(5);
    std::vector<std::string> want = registrations;
    want.push_back(
        R"({"flags":0,"from":"me","notification":"n.b","parameter":"p","to":"app1","type":"notify"})");
    EXPECT_EQ(again, want);

    ASSERT_TRUE(server->command("clear"));
    EXPECT_TRUE(qoripc::ipcUnregisterNotificationCB("app1", "n.a", recordFull, kTagA));
    // The entry is already gone, so the result is false, and no second unregister text may appear
    // in the list compared below.
    EXPECT_FALSE(qoripc::ipcUnregisterNotificationCB("app1", "n.a", recordFull, kTagA));
    // Registering with a null function removes the entry with the same receiver, notification and
    // user pointer; the server sees an ordinary unregister.
    EXPECT_TRUE(qoripc::ipcRegisterNotificationCB("app1", "n.b", nullptr, kTagB)); // the deprecated form
    EXPECT_TRUE(qoripc::ipcUnregisterObserver(recordBrief, kTagO));
    EXPECT_TRUE(qoripc::ipcUnregisterNotificationCB("app2", "n.a", recordFull, kTagC));
    ASSERT_TRUE(server->waitTextCount(4));
    const std::vector<std::string> gone = {
        R"({"notification":"n.a","to":"app1","type":"unregister"})",
        R"({"notification":"n.b","to":"app1","type":"unregister"})",
        R"({"type":"unregister_observer"})",
        R"({"notification":"n.a","to":"app2","type":"unregister"})",
    };
    EXPECT_EQ(server->texts(), gone);
    // Only the one notification reached callbacks: once in full for its receiver and once without
    // the parameter for the observer. Repeating the registrations after the restart must not
    // double either.
    EXPECT_EQ(recorder().take(), (std::vector<std::string>{"B me>app1 n.b \"p\" 0", "O me>app1 n.b 0"}));
}

// One receiver in a delivery case. The tag is both the user pointer and the name that shows up in
// the recorded line.
struct Registration {
    const char* to;
    int priority;
    char* tag;
};

struct DeliveryCase {
    std::vector<Registration> registrations;
    const char* to;
    std::vector<std::string> want; // sorted callback lines
};

TEST_F(NotifyTest, DeliveryToStarPriorityAndNamedReceivers)
{
    // Receiver "1" picks the highest priority among the registrations, whatever their receiver
    // name, and a tie goes to the later one: priorities 1, 5, 5 call C. A named receiver narrows
    // the choice to its own entries first, so app1 at -5 is called although app2 has 9. "*" calls
    // them all.
    const DeliveryCase cases[] = {
        {{{"app1", 1, kTagA}, {"app2", 5, kTagB}, {"app3", 5, kTagC}}, "1", {"C me>1 evt {\"k\":\"v\"} 7"}},
        {{{"app1", 1, kTagA}, {"app2", 5, kTagB}}, "1", {"B me>1 evt {\"k\":\"v\"} 7"}},
        {{{"app1", 7, kTagA}, {"app2", 5, kTagB}}, "1", {"A me>1 evt {\"k\":\"v\"} 7"}},
        {{{"app1", 1, kTagA}, {"app2", 9, kTagB}, {"app1", 3, kTagC}},
         "app1",
         {"C me>app1 evt {\"k\":\"v\"} 7"}},
        {{{"app1", 3, kTagA}, {"app1", 3, kTagB}}, "app1", {"B me>app1 evt {\"k\":\"v\"} 7"}},
        {{{"app1", -5, kTagA}, {"app2", 9, kTagB}}, "app1", {"A me>app1 evt {\"k\":\"v\"} 7"}},
        {{{"app1", 1, kTagA}, {"app2", 9, kTagB}, {"app1", 3, kTagC}},
         "*",
         {"A me>* evt {\"k\":\"v\"} 7", "B me>* evt {\"k\":\"v\"} 7", "C me>* evt {\"k\":\"v\"} 7"}},
    };
    JSObject parameter;
    parameter("k") = "v";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const DeliveryCase& c = cases[i];
        for (const Registration& r : c.registrations)
            ASSERT_TRUE(qoripc::ipcRegisterNotificationCB(r.to, "evt", recordFull, r.tag, r.priority))
                << "case " << i;
        // a registration for another notification is never called
        ASSERT_TRUE(qoripc::ipcRegisterNotificationCB(c.to, "other", recordFull, kTagU2, 100))
            << "case " << i;
        // The registration for "other" has priority 100, above those in the table, so it would win
        // if the notification name were not compared.
        EXPECT_EQ(qoripc::ipcNotify(c.to, "evt", parameter, 7, "me"), 0) << "case " << i;
        EXPECT_TRUE(recorder().waitFor(c.want.size())) << "case " << i;
        // removal waits for running callbacks, so nothing arrives after it
        for (const Registration& r : c.registrations)
            qoripc::ipcUnregisterNotificationCB(r.to, "evt", recordFull, r.tag);
        qoripc::ipcUnregisterNotificationCB(c.to, "other", recordFull, kTagU2);
        // Taken after the removals, so one callback too many would be in the list and fail the
        // comparison.
        EXPECT_EQ(recorder().take(), c.want) << "case " << i;
    }
}

TEST_F(NotifyTest, ServerMessagesReachTheirCallbacks)
{
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "known", recordFull, kTagA, 0));
    ASSERT_TRUE(qoripc::ipcRegisterObserver(recordBrief, kTagO));
    ASSERT_TRUE(qoripc::ipcRegisterUnicastError(recordFull, kTagU1));
    ASSERT_TRUE(qoripc::ipcRegisterUnicastError(recordFull, kTagU2));
    // The server can push messages only over an open connection, so the test waits until the
    // registrations above have brought one up.
    ASSERT_TRUE(waitUntil([] { return qoripc::notifyConnected(); }));
    struct Case {
        const char* text;
        std::vector<std::string> want;
    };
    // Each row lists the callbacks its message must set off. A unicast error goes to both error
    // callbacks, an observer message has no parameter to pass on, and the last four rows call
    // nobody.
    const Case cases[] = {
        {R"({"type":"unicast_error","from":"me","to":"x","notification":"n","parameter":[1],"flags":4})",
         {"U1 me>x n [1] 4", "U2 me>x n [1] 4"}},
        {R"({"type":"notify_observer","from":"s","to":"*","notification":"n","flags":9})", {"O s>* n 9"}},
        {R"({"type":"notify","from":"s","to":"app","notification":"known","parameter":true,"flags":1})",
         {"A s>app known true 1"}},
        // unknown types and broken texts are ignored and the connection stays
        {R"({"type":"bogus"})", {}},
        {R"(not json at all)", {}},
        {R"([1,2,3])", {}},
        {R"({"type":"notify","from":"s","to":"*","notification":"nobody","parameter":1,"flags":1})", {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(server->send(cases[i].text)) << "case " << i;
        // a marker behind each message: once it is in, the message has been dispatched
        ASSERT_TRUE(
            server->send(R"({"type":"notify","from":"m","to":"app","notification":"known","flags":0})"));
        // The marker's own line is added to the expected ones, so the first row waits for three
        // lines. The marker has no parameter, which arrives as null.
        std::vector<std::string> want = cases[i].want;
        want.push_back("A m>app known null 0");
        std::sort(want.begin(), want.end());
        EXPECT_TRUE(recorder().waitFor(want.size())) << "case " << i;
        // Registering again at once restores the state that the next row needs. The same pair of
        // calls follows for the other callbacks.
        EXPECT_TRUE(qoripc::ipcUnregisterUnicastError(recordFull, kTagU1) &&
                    qoripc::ipcRegisterUnicastError(recordFull, kTagU1))
            << "case " << i; // a removal waits for the callbacks in flight
        qoripc::ipcUnregisterUnicastError(recordFull, kTagU2);
        qoripc::ipcRegisterUnicastError(recordFull, kTagU2);
        qoripc::ipcUnregisterObserver(recordBrief, kTagO);
        qoripc::ipcRegisterObserver(recordBrief, kTagO);
        qoripc::ipcUnregisterNotificationCB("app", "known", recordFull, kTagA);
        qoripc::ipcRegisterNotificationCB("app", "known", recordFull, kTagA, 0);
        EXPECT_EQ(recorder().take(), want) << "case " << i;
    }
    qoripc::ipcUnregisterNotificationCB("app", "known", recordFull, kTagA);
    qoripc::ipcUnregisterObserver(recordBrief, kTagO);
    qoripc::ipcUnregisterUnicastError(recordFull, kTagU1);
    qoripc::ipcUnregisterUnicastError(recordFull, kTagU2);
}

TEST_F(NotifyTest, UnclaimedNotificationGoesBackToTheServer)
{
    struct Case {
        bool registered; // some registration exists, for another notification
        const char* text;
    };
    // The rows cover a client with no registration and one with a registration for a different
    // name, and the receivers by name, "1" and "*". The keys are in printing order, so the text
    // sent back can be found by plain comparison.
    const Case cases[] = {
        {false,
         R"({"flags":2,"from":"s","notification":"nobody","parameter":{"z":[1,2]},"to":"app","type":"notify"})"},
        {true,
         R"({"flags":2,"from":"s","notification":"nobody","parameter":{"z":[1,2]},"to":"app","type":"notify"})"},
        {true, R"({"flags":0,"from":"s","notification":"else","parameter":null,"to":"1","type":"notify"})"},
        {false, R"({"flags":0,"from":"s","notification":"else","parameter":null,"to":"*","type":"notify"})"},
    };
    // Rows without a registration do nothing that would connect, so this send brings the
    // connection up beforehand.
    ASSERT_TRUE(qoripc::ipcNotify("*", "warmup", JSObject(), 0, "me") == 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].registered) {
            ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "known", recordFull, kTagA, 0));
        }
        ASSERT_TRUE(waitUntil([] { return qoripc::notifyConnected(); }));
        // Clearing before the message goes out means that a match found below was sent back by the
        // client in this round.
        ASSERT_TRUE(server->command("clear"));
        ASSERT_TRUE(server->send(cases[i].text)) << "case " << i;
        // Searches the list instead of comparing it whole, since a late unregister text from the
        // round before may also be in it.
        EXPECT_TRUE(server->waitTexts([&](const std::vector<std::string>& t) {
            return std::find(t.begin(), t.end(), cases[i].text) != t.end();
        })) << "case "
            << i;
        if (cases[i].registered)
            qoripc::ipcUnregisterNotificationCB("app", "known", recordFull, kTagA);
    }
    EXPECT_TRUE(recorder().take().empty());
}

TEST_F(NotifyTest, ServerDownGivesErrorResults)
{
    ASSERT_TRUE(qoripc::ipcRegisterUnicastError(recordFull, kTagU1));
    ASSERT_TRUE(qoripc::ipcRegisterUnicastError(recordFull, kTagU2));
    // Proves that sending works before the server goes away, and makes sure there is a connection
    // for stopServer to end.
    ASSERT_EQ(qoripc::ipcNotify("*", "warmup", JSObject(), 0, "me"), 0);
    stopServer();
    // Both sends fail with -1, but only the one to a named receiver is reported to the error
    // callbacks, so the parameter 5 must not appear in the recorded lines.
    EXPECT_EQ(qoripc::ipcNotify("*", "n", JSObject(5), 1, "me"), -1);
    EXPECT_EQ(qoripc::ipcNotify("app", "n", JSObject(6), 1, "me"), -1);
    ASSERT_TRUE(recorder().waitFor(2));
    qoripc::ipcUnregisterUnicastError(recordFull, kTagU1);
    qoripc::ipcUnregisterUnicastError(recordFull, kTagU2);
    EXPECT_EQ(recorder().take(), (std::vector<std::string>{"U1 me>app n 6 1", "U2 me>app n 6 1"}));
    // The old text shows that the status is written on failure; after the restart it must be
    // emptied again on success.
    std::string status = "stale";
    EXPECT_FALSE(qoripc::notifySend("{}", status));
    EXPECT_EQ(status, "NO IPC");
    ASSERT_TRUE(server->command("start"));
    // No explicit reconnect is needed: the next send after the server is back makes the connection
    // itself.
    EXPECT_EQ(qoripc::ipcNotify("*", "n", JSObject(5), 1, "me"), 0);
    EXPECT_TRUE(qoripc::notifySend("{}", status));
    EXPECT_EQ(status, "");
}

// A listening socket on 127.0.0.1 whose backlog is full: connecting to it never completes.
class FullBacklog {
public:
    // Leaves port at 0 if no socket could be bound or if none of the 64 attempts hangs, so the
    // user has to check it before relying on the address.
    FullBacklog()
    {
        if (listener_.port() < 0)
            return;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(listener_.port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // connect until one attempt hangs: from then on the queue takes no more
        for (int i = 0; i < 64; ++i) {
            // Non-blocking, so connect returns at once and the wait is left to poll with its own
            // time limit.
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            // Kept open on purpose: closing it could free its place in the queue and let a later
            // connection through.
            fillers_.push_back(fd);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
                continue;
            // A socket becomes writable once its connection is made or has failed. If nothing
            // happens for 300 ms, the attempt is hanging, which is the state wanted here.
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 300) == 0) {
                port = listener_.port();
                return;
            }
        }
    }
    // Closes the fillers first; the listener is a member and goes after this body.
    ~FullBacklog()
    {
        for (int fd : fillers_)
            ::close(fd);
    }

    int port = 0;

private:
    qortest::LoopbackSocket listener_{0}; // the smallest queue, never accepted
    std::vector<int> fillers_;
};

TEST_F(NotifyTest, UnreachableServerReturnsWithinTheTimeLimit)
{
    // With a live connection the sends below would not have to connect, and neither address would
    // be tried.
    stopServer();
    FullBacklog hanging;
    ASSERT_GT(hanging.port, 0);
    // a port bound but not listening refuses at once
    qortest::LoopbackSocket refusing(qortest::LoopbackSocket::kNotListening);
    ASSERT_GE(refusing.port(), 0);

    // The first address tests the client's own time limit, as the attempt would not end by itself
    // in time; the second fails straight away.
    const int ports[] = {hanging.port, refusing.port()};
    for (size_t i = 0; i < std::size(ports); ++i) {
        ::setenv("NOTIFY_SERVER", notifyAddress(ports[i]).c_str(), 1);
        // two callers at once: the second shares the first one's attempt
        auto first =
            std::async(std::launch::async, [] { return qoripc::ipcNotify("*", "n", JSObject(), 0, "me"); });
        auto second = std::async(std::launch::async, [] { return qoripc::notifyConnect(); });
        // The connect limit plus ten seconds for a slow machine. If the second caller started its
        // own attempt after the first, it would take about twice the limit.
        const auto limit = std::chrono::milliseconds(qoripc::kNotifyConnectMs) + std::chrono::seconds(10);
        ASSERT_EQ(first.wait_for(limit), std::future_status::ready) << "case " << i;
        ASSERT_EQ(second.wait_for(limit), std::future_status::ready) << "case " << i;
        // Both callers must learn of the failure, the one that made the attempt and the one that
        // joined it.
        EXPECT_EQ(first.get(), -1) << "case " << i;
        EXPECT_FALSE(second.get()) << "case " << i;
    }
    refusing.close();
    ::setenv("NOTIFY_SERVER", notifyAddress(server->port).c_str(), 1);
    ASSERT_TRUE(server->command("start"));
    // The failed attempts must leave nothing behind that blocks the next one: with the address
    // restored, a plain send connects again.
    EXPECT_EQ(qoripc::ipcNotify("*", "n", JSObject(), 0, "me"), 0);
}

// A frame the client refuses for its size is dropped as it arrives: the connection stays, and the
// notifications after it arrive.
TEST_F(NotifyTest, RefusedFramesAreSkippedAndLaterNotificationsArrive)
{
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "known", recordFull, kTagA, 0));
    // once the server has read a message of this connection, it has logged the connection too
    ASSERT_TRUE(server->command("clear"));
    ASSERT_EQ(qoripc::ipcNotify("*", "before-refused-frames", JSObject(), 0, "me"), 0);
    ASSERT_TRUE(server->waitTexts([](const std::vector<std::string>& t) {
        return std::any_of(t.begin(), t.end(),
                           [](const std::string& x) { return x.find("before-refused-frames") != x.npos; });
    }));
    // Clears the connect entry along with the texts, so a connection logged after this point means
    // that the client came back.
    ASSERT_TRUE(server->command("clear"));
    struct Case {
        const char* what;
        int length;  // the frame's length field: payload + 4
        int payload; // filler bytes sent after the header
    };
    // The length field counts 4 bytes more than the payload. The limit is 0x80000, or 524288,
    // payload bytes: the second row sends 524289 of them with a length field of 524293, one byte
    // too many.
    const Case cases[] = {
        {"a 1 MB frame", (1 << 20) + 4, 1 << 20},
        {"just over the limit", 0x80000 + 5, 0x80000 + 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        JSObject raw;
        raw("cmd") = "send_raw";
        raw("length") = cases[i].length;
        raw("payload") = cases[i].payload;
        const std::string command = raw.dump();
        // Repeated until the server reports that it could send the frame.
        ASSERT_TRUE(waitUntil([&] { return server->call(command)("ok").getBool(); }))
            << "case " << i << ": " << cases[i].what;
        std::vector<std::string> want;
        // Ten notifications follow directly on the refused frame. If the client skipped a byte too
        // few or too many, it would read their headers from the wrong place.
        for (int k = 0; k < 10; ++k) {
            ASSERT_TRUE(
                server->send(R"({"type":"notify","from":"s","to":"app","notification":"known","parameter":)" +
                             std::to_string(k) + R"(,"flags":0})"));
            want.push_back("A s>app known " + std::to_string(k) + " 0");
        }
        std::sort(want.begin(), want.end());
        EXPECT_TRUE(recorder().waitFor(want.size())) << "case " << i << ": " << cases[i].what;
        // Waits for callbacks still running before the lines are compared; the entry is put back
        // below for the next round.
        qoripc::ipcUnregisterNotificationCB("app", "known", recordFull, kTagA);
        EXPECT_EQ(recorder().take(), want) << "case " << i << ": " << cases[i].what;
        ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "known", recordFull, kTagA, 0));
        EXPECT_TRUE(qoripc::notifyConnected()) << "case " << i;
    }
    qoripc::ipcUnregisterNotificationCB("app", "known", recordFull, kTagA);
    // one connection throughout: the client never had to come back
    int connects = 0;
    // The log also holds entries other than connects. The comparison yields 0 or 1, so adding it
    // up counts the connects.
    const JSObject log = server->call("{\"cmd\":\"log\"}");
    for (const JSObject& entry : log("log").elements)
        connects += entry("event").getString() == "connect";
    EXPECT_EQ(connects, 0) << log.dump();
}

// A frame header whose length field is below 4 counts not even its id: where the next frame starts
// is unknown. The client ends the connection, with an error line naming the field, as on a failed
// read; the next send connects again and registers anew, and notifications arrive again.
TEST_F(NotifyTest, AShortLengthFieldEndsTheConnectionAndTheNextSendMakesANewOne)
{
    // Declared before the capture, so the directory is removed after the capture that writes into
    // it has ended.
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log.txt");
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "known", recordFull, kTagA, 0));
    // the server has read a message of this connection once it logged its text
    auto sent = [](const std::string& mark) {
        return server->waitTexts([&](const std::vector<std::string>& t) {
            return std::any_of(t.begin(), t.end(),
                               [&](const std::string& x) { return x.find(mark) != x.npos; });
        });
    };
    // 0 and 3 are too short to cover the 4 bytes of the id, and -1 shows that the field is read as
    // signed and printed that way.
    const struct {
        int length;
        const char* shown;
    } cases[] = {{0, "0"}, {3, "3"}, {-1, "-1"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The number makes the mark differ between rounds, so a text from the round before cannot
        // be taken for this one.
        const std::string before = "before-short-header-" + std::to_string(i);
        ASSERT_EQ(qoripc::ipcNotify("*", before.c_str(), JSObject(), 0, "me"), 0) << "case " << i;
        ASSERT_TRUE(sent(before)) << "case " << i;
        // Done after the connection is known to be logged, so the connect counted at the end of
        // the round is the new one.
        ASSERT_TRUE(server->command("clear"));
        JSObject raw;
        raw("cmd") = "send_raw";
        raw("length") = cases[i].length;
        // A header alone is enough: the client must give up on the length field without waiting
        // for further bytes.
        raw("payload") = 0;
        ASSERT_TRUE(server->call(raw.dump())("ok").getBool()) << "case " << i;
        ASSERT_TRUE(waitUntil([] { return !qoripc::notifyConnected(); })) << "case " << i;
        // The log file runs on over the rounds, but each length has its own wording, so the count
        // of 1 also shows that the error is not repeated.
        EXPECT_EQ(log.count(std::string(":error|notification frame with length field ") + cases[i].shown +
                            " refused: a length field is at least 4; the connection is dropped\n"),
                  1)
            << log.text();

        const std::string after = "after-short-header-" + std::to_string(i);
        // Returns 0 although the connection is gone, since sending reconnects first. The
        // notification pushed afterwards arrives only if the registration was sent again too.
        ASSERT_EQ(qoripc::ipcNotify("*", after.c_str(), JSObject(), 0, "me"), 0) << "case " << i;
        ASSERT_TRUE(sent(after)) << "case " << i;
        ASSERT_TRUE(
            server->send(R"({"type":"notify","from":"s","to":"app","notification":"known","parameter":)" +
                         std::to_string(i) + R"(,"flags":0})"));
        EXPECT_TRUE(recorder().waitFor(1)) << "case " << i;
        EXPECT_EQ(recorder().take(), std::vector<std::string>{"A s>app known " + std::to_string(i) + " 0"})
            << "case " << i;
        int connects = 0;
        const JSObject events = server->call("{\"cmd\":\"log\"}");
        for (const JSObject& entry : events("log").elements)
            connects += entry("event").getString() == "connect";
        // Exactly one new connection for each broken one; more would mean that the client
        // connected again without need.
        EXPECT_EQ(connects, 1) << events.dump();
    }
    qoripc::ipcUnregisterNotificationCB("app", "known", recordFull, kTagA);
}

// Every delivery of one message reads the same parameter: a large parameter is held once, however
// many callbacks it goes to.
std::mutex parameterMutex;
// Addresses kept for comparison only. They must not be followed after the callbacks, when the
// parameter may no longer exist.
std::vector<const JSObject*> parameterSeen;

void recordParameter(void*, const std::string&, const std::string&, const std::string&,
                     const JSObject& parameter, int)
{
    std::lock_guard<std::mutex> lock(parameterMutex);
    parameterSeen.push_back(&parameter);
    // Records just the number of elements, which shows that the large parameter arrived whole
    // without copying its text into the line.
    recorder().add(std::to_string(parameter("items").elements.size()));
}

TEST_F(NotifyTest, DeliveriesShareOneParameter)
{
    {
        std::lock_guard<std::mutex> lock(parameterMutex);
        parameterSeen.clear();
    }
    // The values are unused; 24 different addresses make 24 separate registrations of one
    // function. Static storage keeps them valid for as long as a registration might refer to them.
    static int users[24];
    for (int& user : users)
        ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "big", recordParameter, &user, 0));
    ASSERT_TRUE(waitUntil([] { return qoripc::notifyConnected(); }));
    std::string items;
    // Builds the list 0 to 19999, with a comma before every number but the first.
    for (int k = 0; k < 20000; ++k)
        items += (k ? "," : "") + std::to_string(k);
    ASSERT_TRUE(
        server->send(R"({"type":"notify","from":"s","to":"*","notification":"big","parameter":{"items":[)" +
                     items + R"(]},"flags":0})"));
    EXPECT_TRUE(recorder().waitFor(std::size(users)));
    for (int& user : users)
        qoripc::ipcUnregisterNotificationCB("app", "big", recordParameter, &user);
    EXPECT_EQ(recorder().take(), std::vector<std::string>(std::size(users), "20000"));
    // The callbacks have ended after the removals above; the lock keeps to the rule for this list.
    std::lock_guard<std::mutex> lock(parameterMutex);
    ASSERT_EQ(parameterSeen.size(), std::size(users));
    for (const JSObject* seen : parameterSeen)
        EXPECT_EQ(seen, parameterSeen.front());
}

// Atomic because callbacks on several threads add to it while the test polls it.
std::atomic<int> loadCount{0};

void countLoad(void*, const std::string&, const std::string&, const std::string&, const JSObject&, int)
{
    ++loadCount;
}

void ignoreFull(void*, const std::string&, const std::string&, const std::string&, const JSObject&, int) {}

// The observer form of the callback, without a parameter.
void ignoreBrief(void*, const std::string&, const std::string&, const std::string&, int) {}

// Many notifications while other threads register and unregister receivers of the same name.
constexpr int kBurstDeadlineMs = 180000;
TEST_F(NotifyTest, BurstWhileReceiversComeAndGo)
{
    loadCount = 0;
    // This receiver stays registered for the whole run, so each "*" notification owes it exactly
    // one call, whatever the others do.
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "load", countLoad, nullptr, 0));
    constexpr int kSenders = 4;
    constexpr int kPerSender = 150;
    std::atomic<int> sent{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int s = 0; s < kSenders; ++s) {
        threads.emplace_back([&, s] {
            for (int i = 0; i < kPerSender; ++i) {
                JSObject parameter;
                parameter("i") = i;
                // Counts successful sends, which is what the receiver's total is measured against.
                if (qoripc::ipcNotify("*", "load", parameter, s, "me") == 0)
                    ++sent;
            }
        });
    }
    // Each thread registers under its own address, so it cannot remove the entry of another one.
    static int users[4];
    for (int c = 0; c < 4; ++c) {
        threads.emplace_back([&, c] {
            // Adds and removes a notification callback, an observer and an error callback in turn,
            // so each of the three lists keeps changing while messages are being delivered.
            while (!stop) {
                qoripc::ipcRegisterNotificationCB("app", "load", ignoreFull, &users[c], c);
                qoripc::ipcRegisterObserver(ignoreBrief, &users[c]);
                qoripc::ipcRegisterUnicastError(ignoreFull, &users[c]);
                qoripc::ipcUnregisterNotificationCB("app", "load", ignoreFull, &users[c]);
                qoripc::ipcUnregisterObserver(ignoreBrief, &users[c]);
                qoripc::ipcUnregisterUnicastError(ignoreFull, &users[c]);
                // leave the delivery its turn on a small or emulated machine; the churn still
                // overlaps the whole delivery
                std::this_thread::yield();
            }
        });
    }
    // The senders were started first and are threads 0 to 3; the ones that register and unregister
    // follow and keep running until stop is set.
    for (int s = 0; s < kSenders; ++s)
        threads[s].join();
    // 4 senders with 150 notifications each: all 600 sends must succeed.
    EXPECT_EQ(sent.load(), kSenders * kPerSender);
    // every notification sent reaches the stable receiver once; the churn slows the delivery down
    // many times over (seconds under an emulator on a busy machine), so the deadline is generous
    EXPECT_TRUE(waitFor([&] { return loadCount.load() >= sent.load(); }, kBurstDeadlineMs));
    stop = true;
    for (size_t t = kSenders; t < threads.size(); ++t)
        threads[t].join();
    qoripc::ipcUnregisterNotificationCB("app", "load", countLoad, nullptr);
    // The wait above accepts a count that is too high. After the removal the count is final, so
    // equality here also rules out double delivery.
    EXPECT_EQ(loadCount.load(), sent.load());
}

} // namespace
