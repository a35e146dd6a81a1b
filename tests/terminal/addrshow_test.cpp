// The terminal program end to end: addrshow as a process of its own (under qemu-arm in the armhf
// tree) against the test display server, with the platform library's stand-in and the getifaddrs
// shim driven by the environment: the heading, the address text, the passes, the end of the
// program, a remote display; and how the program is linked.
#include "service/fake_display.h"
#include "terminal/addrshow_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>

#include <unistd.h>

using qortest::AddrShowRun;
using qortest::FakeDisplay;

namespace {

using Environment = std::map<std::string, std::string>;

constexpr const char* kInterfaces = "lo=127.0.0.1;eth0=10.0.0.5;lo=::1";
constexpr const char* kHeading = "Productive unit!<br>";
// every pass of the program sleeps this long
constexpr std::chrono::milliseconds kPass(1000);

// The environment of a run against `display`, with its GUI log on standard error.
Environment against(const FakeDisplay& display, Environment more)
{
    more["GUI_DISPLAY"] = display.address();
    more["GUI_LOGMASK"] = "127";
    return more;
}

// A run that ended by itself with one form: its text, after checking the rest of what is said of
// every run that found an address.
std::string onlyFormOfFinishedRun(AddrShowRun& run, const FakeDisplay& display, int wantStatus)
{
    EXPECT_TRUE(run.waitForExit()) << run.log();
    EXPECT_EQ(run.exitStatus(), wantStatus) << run.log();
    // a thread that logs outside every entry point would be reported here
    EXPECT_EQ(run.log().find("Invalid log channel"), std::string::npos) << run.log();
    const auto forms = qortest::recordedForms(display);
    EXPECT_EQ(forms.size(), 1u) << run.log();
    if (forms.empty())
        return std::string();
    EXPECT_EQ(forms[0].regId, 0);
    EXPECT_FALSE(forms[0].cssdata); // a local display gets the request as it is
    return forms[0].text;
}

TEST(AddrShow, TheHeadingFollowsThePlatform)
{
    struct Case {
        Environment platform;
        bool heading;
    };
    const Case cases[] = {
        {{{"QORPI_ITEM_52", "8"}}, false},
        {{{"QORPI_ITEM_52", "7"}, {"QORPI_ITEM_92", "0"}}, true},
        {{{"QORPI_FAIL_52", "1"}, {"QORPI_ITEM_92", "1"}}, false},
        {{{"QORPI_FAIL_52", "1"}, {"QORPI_FAIL_92", "1"}}, true},
    };
    // all runs at once, each against a display server of its own
    std::vector<std::unique_ptr<FakeDisplay>> displays;
    std::vector<std::unique_ptr<AddrShowRun>> runs;
    for (const Case& c : cases) {
        displays.push_back(FakeDisplay::onUnixPath());
        ASSERT_TRUE(displays.back()->ready());
        Environment environment = against(*displays.back(), c.platform);
        environment["FAKE_IFADDRS"] = kInterfaces;
        runs.push_back(std::make_unique<AddrShowRun>(environment));
        ASSERT_TRUE(runs.back()->started());
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string want = std::string(cases[i].heading ? kHeading : "") + "IP address:<br>10.0.0.5";
        EXPECT_EQ(onlyFormOfFinishedRun(*runs[i], *displays[i], 0), want) << "case " << i;
        // the second after the pass that found the address
        EXPECT_GE(runs[i]->elapsed(), kPass) << "case " << i;
        EXPECT_EQ(qortest::recordedActions(*displays[i]), (std::vector<std::string>{"info", "form"}))
            << "case " << i;
    }
}

TEST(AddrShow, EveryAddressInTheOrderOfTheList)
{
    struct Case {
        const char* interfaces;
        const char* want;
    };
    const Case cases[] = {
        // only the exact loopback texts are left out
        {"lo=127.0.1.1;eth0=10.0.0.5", "<br>127.0.1.1<br>10.0.0.5"},
        // duplicates stay
        {"eth0=10.0.0.5;eth1=10.0.0.5;lo=::1", "<br>10.0.0.5<br>10.0.0.5"},
        // entries without an address or of another family are passed over; IPv6 is shown
        {"lo=127.0.0.1;eth0=;eth1=packet;eth2=2001:db8::5;eth0=10.1.2.3", "<br>2001:db8::5<br>10.1.2.3"},
    };
    std::vector<std::unique_ptr<FakeDisplay>> displays;
    std::vector<std::unique_ptr<AddrShowRun>> runs;
    for (const Case& c : cases) {
        displays.push_back(FakeDisplay::onUnixPath());
        ASSERT_TRUE(displays.back()->ready());
        runs.push_back(
            std::make_unique<AddrShowRun>(against(*displays.back(), {{"FAKE_IFADDRS", c.interfaces}})));
        ASSERT_TRUE(runs.back()->started());
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(onlyFormOfFinishedRun(*runs[i], *displays[i], 0),
                  std::string(kHeading) + "IP address:" + cases[i].want)
            << "case " << i;
}

TEST(AddrShow, LoopbackOnlyShowsTheFormAgainEverySecond)
{
    auto display = FakeDisplay::onUnixPath();
    ASSERT_TRUE(display->ready());
    AddrShowRun run(against(*display, {{"FAKE_IFADDRS", "lo=127.0.0.1;lo=::1"}, {"QORPI_ITEM_52", "9"}}));
    ASSERT_TRUE(run.started());
    constexpr size_t kForms = 3;
    ASSERT_TRUE(qortest::waitFor([&] { return qortest::recordedForms(*display).size() >= kForms; }, 60000))
        << run.log();
    // a pause of a second before each further pass
    EXPECT_GE(run.elapsed(), kPass * (kForms - 1));
    EXPECT_TRUE(run.running()) << run.log();
    run.stop();
    for (const qortest::RecordedForm& form : qortest::recordedForms(*display))
        EXPECT_EQ(form.text, "IP address:");
}

TEST(AddrShow, AnUnreadableInterfaceListEndsWithStatusOne)
{
    auto display = FakeDisplay::onUnixPath();
    ASSERT_TRUE(display->ready());
    AddrShowRun run(against(*display, {{"FAKE_IFADDRS_FAIL", "1"}, {"FAKE_IFADDRS", kInterfaces}}));
    ASSERT_TRUE(run.started());
    EXPECT_EQ(onlyFormOfFinishedRun(run, *display, 1), "Cannot determine address.");
}

// The display answers "info" (which the display's properties ask for) with 3 MiB, beyond the 2 MiB
// that replies are read up to: the request ends with -14 and an error line at once, and the
// program goes on to its form on a new link instead of waiting for ever.
TEST(AddrShow, AnOversizeInfoReplyEndsTheRequestAndTheFormFollows)
{
    auto display = FakeDisplay::onUnixPath(R"({"action":"info","times":1,"steps":[{"oversize":3145728}]})");
    ASSERT_TRUE(display->ready());
    AddrShowRun run(against(*display, {{"FAKE_IFADDRS", kInterfaces}}));
    ASSERT_TRUE(run.started());
    EXPECT_EQ(onlyFormOfFinishedRun(run, *display, 0), std::string(kHeading) + "IP address:<br>10.0.0.5");
    EXPECT_EQ(qortest::recordedActions(*display), (std::vector<std::string>{"info", "form"}));
    EXPECT_NE(run.log().find("|GUICL:error|reply of 3145728 bytes refused (req_id=0): replies are read up to "
                             "2097152 bytes; the link is dropped\n"),
              std::string::npos)
        << run.log();
}

// The display answers "info" with a reply header whose length field is below 4 (0, or 0xFFFFFFFF: -1
// read as signed) and then nothing: the request ends with -14 and an error line at once, and the
// program goes on to its form on a new link instead of waiting for ever.
TEST(AddrShow, AShortLengthFieldEndsTheInfoRequestAndTheFormFollows)
{
    const struct {
        const char* field;
        const char* shown;
    } cases[] = {{"0", "0"}, {"4294967295", "-1"}};
    std::vector<std::unique_ptr<FakeDisplay>> displays;
    std::vector<std::unique_ptr<AddrShowRun>> runs;
    for (const auto& c : cases) {
        displays.push_back(FakeDisplay::onUnixPath(
            std::string(R"({"action":"info","times":1,"steps":[{"length_field":)") + c.field + "}]}"));
        ASSERT_TRUE(displays.back()->ready());
        runs.push_back(
            std::make_unique<AddrShowRun>(against(*displays.back(), {{"FAKE_IFADDRS", kInterfaces}})));
        ASSERT_TRUE(runs.back()->started());
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(onlyFormOfFinishedRun(*runs[i], *displays[i], 0),
                  std::string(kHeading) + "IP address:<br>10.0.0.5")
            << "case " << i;
        EXPECT_EQ(qortest::recordedActions(*displays[i]), (std::vector<std::string>{"info", "form"}))
            << "case " << i;
        EXPECT_NE(
            runs[i]->log().find(std::string("|GUICL:error|reply with length field ") + cases[i].shown +
                                " refused (req_id=0): a length field is at least 4; the link is dropped\n"),
            std::string::npos)
            << runs[i]->log();
    }
}

TEST(AddrShow, ARemoteDisplayGetsTheFormSelfContained)
{
    // display 37 of a loopback address other than 127.0.0.1 (so remote), on a host number of its
    // own: tests running at once do not meet on port 5937
    static std::mt19937 random(std::random_device{}() ^ unsigned(::getpid()));
    std::unique_ptr<FakeDisplay> display;
    std::string host;
    for (int attempt = 0; attempt < 5 && !(display && display->ready()); ++attempt) {
        host = "127.0.0." + std::to_string(2 + random() % 253);
        display = FakeDisplay::onTcp(host + ":5937");
    }
    ASSERT_TRUE(display->ready()) << display->log();
    AddrShowRun run({{"GUI_DISPLAY", host + ":37"}, {"GUI_LOGMASK", "127"}, {"FAKE_IFADDRS", kInterfaces}});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForExit()) << run.log();
    EXPECT_EQ(run.exitStatus(), 0) << run.log();
    EXPECT_NE(run.log().find("connected to " + host + ":5937\n"), std::string::npos) << run.log();
    const auto forms = qortest::recordedForms(*display);
    ASSERT_EQ(forms.size(), 1u) << run.log();
    EXPECT_EQ(forms[0].text, std::string(kHeading) + "IP address:<br>10.0.0.5");
    EXPECT_TRUE(forms[0].cssdata);
}

// How the program is linked: for the terminal's architecture, with the shared IPC library as its
// only copy and the platform libraries, found through its RPATH.
TEST(AddrShowProgram, IsLinkedAsTheTerminalExpects)
{
    const std::string program = QOR_ADDRSHOW;
    const qortest::ProcessResult file = qortest::runCommand("file -L " + qortest::shellQuote(program));
    EXPECT_NE(file.out.find(QOR_STANDIN_ARCH), std::string::npos) << file.out;
#ifdef QOR_STANDIN_HARD_FLOAT
    const qortest::ProcessResult header = qortest::runCommand(std::string(QOR_READELF) + " -h " + program);
    EXPECT_NE(header.out.find("hard-float ABI"), std::string::npos) << header.out;
#endif
    const qortest::ProcessResult dynamic = qortest::runCommand(std::string(QOR_READELF) + " -d " + program);
    for (const char* library : {"libqoripc.so.1", "libqorplatforminfo.so.1", "libqorsec.so.2"})
        EXPECT_NE(dynamic.out.find(std::string("Shared library: [") + library + "]"), std::string::npos)
            << library << "\n"
            << dynamic.out;
    EXPECT_NE(dynamic.out.find(QOR_STANDINS_DIR), std::string::npos) << dynamic.out; // RUNPATH
    // the platform function comes from the stand-in, the IPC code from the shared library only
    const qortest::ProcessResult undefined =
        qortest::runCommand(std::string(QOR_NM) + " -D --undefined-only " + program);
    EXPECT_NE(undefined.out.find(" platforminfo_get"), std::string::npos) << undefined.out;
    const qortest::ProcessResult symbols =
        qortest::runCommand(std::string(QOR_NM) + " --defined-only --format=posix " + program);
    int ownIpc = 0;
    for (const std::string& line : qortest::splitLines(symbols.out)) {
        // "_ZN6qoripc8JSObject5parseEPKc T 00012340 00000123"; inline functions of the headers are
        // weak (W) in every user, their constants read-only (r): neither counts
        const size_t space = line.find(' ');
        const bool ipc = line.compare(0, 10, "_ZN6qoripc") == 0 || line.compare(0, 11, "_ZNK6qoripc") == 0;
        if (!ipc || space == std::string::npos || space + 1 >= line.size())
            continue;
        ownIpc += std::string("TtDdBb").find(line[space + 1]) != std::string::npos;
    }
    EXPECT_EQ(ownIpc, 0);
    EXPECT_NE(undefined.out.find("_ZN6qoripc"), std::string::npos) << undefined.out;
}

} // namespace
