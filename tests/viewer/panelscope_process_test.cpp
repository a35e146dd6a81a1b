#include "panelscope_process.h"

#include "common/base/ini_file.h"
#include "ipc/json.h"
#include "service/fake_display.h"
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// panelscope as processes: the command line, the single instance and its command port, the
// settings, screenshots through the port (helpers in panelscope_process.h).
namespace {

using qortest::Background;
using qortest::cmdportClient;
using qortest::Instance;
using qortest::listeners;
using qortest::otherWindow;
using qortest::ProcessResult;
using qortest::shellQuote;
using qortest::TempDir;
using qortest::titledDevice;
using qortest::ViewerUser;
using qortest::waitFor;

TEST(Panelscope, VersionWithAndWithoutAnInstance)
{
    ViewerUser user;
    ProcessResult alone = user.run("--version", user.work.path());
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(alone.out, "Version: 2.20.1\nDevice: k480_shape.def\nConfig: \n");

    const std::string def = titledDevice(user.work, "Version test");
    Instance first(user, "--device " + shellQuote(def), user.work.path());
    ASSERT_TRUE(first.listening()) << first.log();
    // the instance listens before it has taken the device in: wait until it has saved it
    ASSERT_TRUE(waitFor([&] {
        return IniFile(user.settingsFile()).get("Config", "default_device", "") == def;
    })) << first.log();
    // the rest of the command line is not looked at, and no instance is asked
    ProcessResult second = user.run("--version --no-such-option a b", user.work.path());
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "Version: 2.20.1\nDevice: " + def + "\nConfig: \n");
    EXPECT_EQ(first.log().find("command port request"), std::string::npos);
}

TEST(Panelscope, UsageErrors)
{
    ViewerUser user;
    const char* const cases[] = {"a.html b.html", "--region", "-x", "--device", "--region 1 -x a.html"};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::string err;
        const ProcessResult run = user.run(cases[i], user.work.path(), &err);
        EXPECT_EQ(run.status, 1) << "case " << i;
        EXPECT_EQ(run.out, "") << "case " << i;
        EXPECT_EQ(
            err.rfind("Usage: " + std::string(PANELSCOPE) + " [options] <url>\nOptions are:\n --device", 0),
            0u)
            << "case " << i << ": " << err;
        EXPECT_NE(err.find("\nDisplay options are:\n"), std::string::npos) << "case " << i;
        EXPECT_TRUE(listeners(user.port).empty()) << "case " << i;
    }
}

// The first instance listens on the loopback address only; closing its window ends it with 0, and
// a new instance binds the port again at once, connections of the last one notwithstanding.
TEST(Panelscope, ListensOnLoopbackAndRestarts)
{
    ViewerUser user;
    const std::string def = titledDevice(user.work, "Restart test");
    const std::string page = user.work.write("page.html", "<p>x</p>");
    {
        Instance first(user, "--device " + shellQuote(def), user.work.path());
        ASSERT_TRUE(first.listening()) << first.log();
        EXPECT_EQ(listeners(user.port), std::vector<std::string>{"127.0.0.1:" + std::to_string(user.port)});
        EXPECT_EQ(user.run(shellQuote(page), user.work.path()).status, 0); // a connection that came and went
        ASSERT_TRUE(first.logged("refresh dialog"));
        const unsigned long window = first.window("Restart test");
        ASSERT_NE(window, 0u);
        qortest::send_close_request(window);
        EXPECT_EQ(first.exitCode(), 0) << first.log();
    }
    Instance again(user, "--device " + shellQuote(def), user.work.path());
    EXPECT_TRUE(again.listening()) << again.log();
}

// A second start hands its command line over (paths made absolute against its own working
// directory), prints nothing and returns 0; without arguments it sends null, which changes nothing.
TEST(Panelscope, SecondStartForwards)
{
    ViewerUser user;
    Instance first(user, "--device " + shellQuote(titledDevice(user.work, "Forward test")), user.work.path());
    ASSERT_TRUE(first.listening()) << first.log();
    TempDir elsewhere;
    elsewhere.write("page.html", "<p>x</p>");
    const std::string other = titledDevice(elsewhere, "Forwarded device");
    const ProcessResult second =
        user.run("--device Forwarded\\ device.def --region 0 page.html", elsewhere.path());
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "");
    ASSERT_TRUE(first.logged("command port request: {\"device\":\"" + other +
                             "\",\"region\":\"0\",\"url\":\"" + elsewhere.path() + "/page.html\"}"));
    EXPECT_TRUE(first.logged("refresh dialog: {\"basedir\":\"" + elsewhere.path() + "\""));
    EXPECT_NE(first.window("Forwarded device"), 0u);
    EXPECT_EQ(IniFile(user.settingsFile()).get("Config", "default_device", ""), other);

    const size_t refreshes = qortest::splitLines(first.log()).size();
    const ProcessResult empty = user.run("", elsewhere.path());
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    ASSERT_TRUE(first.logged("command port request: null"));
    EXPECT_EQ(qortest::splitLines(first.log()).size(), refreshes + 1);
}

TEST(Panelscope, CheckTerminalPrintsNoneEitherWay)
{
    ViewerUser user;
    const ProcessResult alone = user.run("--check-terminal", user.work.path());
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(alone.out, "none\n");
    EXPECT_TRUE(listeners(user.port).empty());

    Instance first(user, "--device " + shellQuote(titledDevice(user.work, "Check test")), user.work.path());
    ASSERT_TRUE(first.listening()) << first.log();
    const ProcessResult second = user.run("--check-terminal", user.work.path());
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "none\n");
}

// Connected by the connect button and the address dialog (preset from the settings) to a terminal:
// --check-terminal through the instance prints the terminal's model; the layout went out first.
TEST(Panelscope, CheckTerminalThroughAConnectedInstance)
{
    std::string host;
    const auto fake = qortest::FakeDisplay::onOwnLoopback(5900, "", host);
    ASSERT_TRUE(fake);
    ViewerUser user;
    user.appdata.write("panelscope.ini", "[Config]\ndefault_terminal=" + host + "\n");
    Instance first(user, "--device " + shellQuote(titledDevice(user.work, "Connect test")), user.work.path());
    ASSERT_TRUE(first.listening()) << first.log();
    const unsigned long main = first.window("Connect test");
    ASSERT_NE(main, 0u);
    const std::string id = std::to_string(main);
    // the connect button: the last of the second row, 25 x 25 at the right edge
    EXPECT_EQ(qortest::runCommand("xdotool mousemove --window " + id + " $(( $(xwininfo -id " + id +
                                  " | sed -n 's/  Width: //p') - 12 )) 37 click 1")
                  .status,
              0);
    const unsigned long dialog = otherWindow(main);
    ASSERT_NE(dialog, 0u);
    // its Connect button (200, 60, 105 x 25): the preset address is taken
    EXPECT_EQ(qortest::runCommand("xdotool mousemove --window " + std::to_string(dialog) + " 252 72 click 1")
                  .status,
              0);
    ASSERT_TRUE(fake->waitForRecords(2)) << first.log();
    const ProcessResult second = user.run("--check-terminal", user.work.path());
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "K480\n") << first.log();
    std::string actions;
    for (const auto& record : fake->records()) {
        qoripc::JSObject payload;
        payload.parse(record.payload.c_str());
        actions += static_cast<const qoripc::JSObject&>(payload)("action").getString() + ";";
    }
    // the display's properties, the layout on connecting, then the information the port asked for
    EXPECT_EQ(actions, "info;layout;info;");
}

// Crafted requests: the frame header is checked as it comes, only this user's peers are served.
TEST(Panelscope, CommandPortFrames)
{
    ViewerUser user;
    const std::string page = user.work.write("page.html", "<p>x</p>");
    Instance first(user, "--device " + shellQuote(titledDevice(user.work, "Frames test")), user.work.path());
    ASSERT_TRUE(first.listening()) << first.log();
    struct Case {
        std::string args;
        std::string reply;
        std::string logged;
    };
    const std::string refused = "command port: request refused";
    // 4096 bytes, the most a request may have; region 7 does not exist, the terminal text is printed
    const std::string head = "{\"region\":\"7\",\"terminal\":\"";
    const std::string terminal(4096 - head.size() - 2, 't');
    const std::string atLimit = head + terminal + "\"}";
    const Case cases[] = {
        {"--oversize 4097", "closed", refused},
        {"--junk GET --json null", "closed", refused},
        {"--type 504E5344 --json null", "closed", refused},
        {"--id 5 --json " + shellQuote(atLimit), "reply 5 504E5343 ",
         "command port request: {\"region\":\"7\""},
        {"--id 9 --json " + shellQuote("{\"region\":0,\"url\":\"" + page + "\",\"check_terminal\":\"TRUE\"}"),
         "reply 9 504E5343 {\"model\":\"none\"}",
         "refresh dialog: {\"basedir\":\"" + user.work.path() + "\""},
        {"--json " + shellQuote("{\"region\":2,\"url\":\"" + page + "\"}"), "reply 0 504E5343 ",
         "command port request: {\"region\":2"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const size_t before = first.log().size();
        const ProcessResult client = cmdportClient(user.port, cases[i].args);
        EXPECT_EQ(client.out.substr(0, cases[i].reply.size()), cases[i].reply)
            << "case " << i << ": " << client.out;
        EXPECT_TRUE(waitFor([&] { return first.log().find(cases[i].logged, before) != std::string::npos; }))
            << "case " << i << ": " << first.log().substr(before);
    }
    // the terminal text on the instance's standard output; region 2 showed nothing
    EXPECT_EQ(first.out(), terminal + "\n");
    EXPECT_EQ(first.log().find("refresh dialog"), first.log().rfind("refresh dialog"));
}

// A request that opens a box (a dialog file that is missing) holds the next one back until the box is
// closed: requests are served one at a time.
TEST(Panelscope, OneRequestAtATime)
{
    ViewerUser user;
    Instance first(user, "--device " + shellQuote(titledDevice(user.work, "Serial test")), user.work.path());
    ASSERT_TRUE(first.listening()) << first.log();
    const unsigned long main = first.window("Serial test");
    const std::string missing = user.work.path() + "/missing.html";
    EXPECT_EQ(
        cmdportClient(user.port, "--timeout 1 --json " + shellQuote("{\"url\":\"" + missing + "\"}")).out,
        "timeout\n"); // the alert holds the answer
    const unsigned long alert = otherWindow(main);
    ASSERT_NE(alert, 0u);
    EXPECT_EQ(cmdportClient(user.port, "--timeout 1 --json " + shellQuote("{\"check_terminal\":true}")).out,
              "timeout\n");
    EXPECT_EQ(first.log().find("check_terminal"), std::string::npos);
    qortest::send_close_request(alert);
    EXPECT_TRUE(first.logged("command port request: {\"check_terminal\":true}"));
    EXPECT_EQ(cmdportClient(user.port, "--json " + shellQuote("{\"check_terminal\":true}")).out,
              "reply 0 504E5343 {\"model\":\"none\"}\n");
}

// Another user of the machine (uid 65534), for the rule that the command port talks to the viewer's
// own user only. That user may not read the checkout (a clone in a private folder): its programs
// run as copies in a folder open to everyone.
class OtherUser {
public:
    OtherUser()
    {
        if (::getuid() != 0) {
            unavailable_ = "needs root to run a program under another uid";
            return;
        }
        if (::chmod(shared.path().c_str(), 0755) != 0) {
            unavailable_ = "cannot open " + shared.path() + " to others";
            return;
        }
        const std::string probe = peer("cmdport_client.py");
        if (qortest::runCommand(prefix + "test -r " + shellQuote(probe)).status != 0)
            unavailable_ = "user 65534 cannot read " + probe + ": a folder above it is closed to others";
    }
    // Why the other user cannot be had here; empty when it can.
    const std::string& unavailable() const { return unavailable_; }
    // A copy of tests/peers/<name> that the other user can read.
    std::string peer(const std::string& name)
    {
        const std::string copy =
            shared.write(name, qortest::readFile(qortest::sourcePath("tests/peers/" + name)));
        ::chmod(copy.c_str(), 0644);
        return copy;
    }

    // The command that runs another as the other user, and the words a shell command of the other
    // user runs behind.
    const std::string setpriv = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const std::string prefix = "cd / && " + setpriv;
    TempDir shared;

private:
    std::string unavailable_;
};

// tests/peers/cmdport_listener.py run by the other user on a port, stopped by its pid.
class OtherListener {
public:
    OtherListener(OtherUser& other, int port, bool hold)
        // the listener itself is the process started (exec): its pid is the one stopped and waited for
        : port_(port),
          process_("cd / && exec " + other.setpriv + "/usr/bin/python3 " +
                   shellQuote(other.peer("cmdport_listener.py")) + " --port " + std::to_string(port) +
                   (hold ? " --hold" : "") + " >" + shellQuote(out_.path() + "/out") + " 2>&1")
    {
    }

    bool listening() const
    {
        return waitFor([&] { return !listeners(port_).empty(); });
    }
    // Ends the listener and returns its lines: "received N" for each connection, "connections K".
    std::vector<std::string> stop()
    {
        process_.stop();
        return qortest::splitLines(qortest::readFile(out_.path() + "/out"));
    }

private:
    int port_;
    TempDir out_;
    Background process_;
};

// Only a peer of the viewer's own user is served: another user's connection is closed unread.
TEST(Panelscope, OtherUsersAreNotServed)
{
    OtherUser other;
    if (!other.unavailable().empty())
        GTEST_SKIP() << other.unavailable();
    const std::string client = other.peer("cmdport_client.py");
    ViewerUser user;
    Instance first(user, "--device " + shellQuote(titledDevice(user.work, "Uid test")), user.work.path());
    ASSERT_TRUE(first.listening()) << first.log();
    const std::string request = "--json " + shellQuote("{\"check_terminal\":true}");
    const ProcessResult theirs = cmdportClient(user.port, request, other.prefix, client);
    EXPECT_EQ(theirs.out, "closed\n");
    EXPECT_TRUE(first.logged("command port: a connection of another user closed unread"));
    EXPECT_EQ(first.log().find("command port request"), std::string::npos);
    const ProcessResult own = cmdportClient(user.port, request);
    EXPECT_EQ(own.out, "reply 0 504E5343 {\"model\":\"none\"}\n");
}

// A request of another user that is sent, and its connection closed, before the viewer accepts it
// leaves a socket that no process holds (the kernel lists it under uid 0): it counts for no user,
// a viewer of root's included. The viewer is held still meanwhile, so the connection waits.
TEST(Panelscope, OrphanedConnectionsAreNotServed)
{
    OtherUser other;
    if (!other.unavailable().empty())
        GTEST_SKIP() << other.unavailable();
    const std::string client = other.peer("cmdport_client.py");
    ViewerUser user;
    Instance first(user, "--device " + shellQuote(titledDevice(user.work, "Orphan test")), user.work.path());
    ASSERT_TRUE(first.listening()) << first.log();
    const std::string shot = other.shared.path() + "/orphan.png";
    const std::string request =
        "--send-and-close --json " +
        shellQuote("{\"terminal\":\"from another user\",\"screenshot\":\"" + shot + "\"}");
    ASSERT_EQ(::kill(first.pid(), SIGSTOP), 0);
    const ProcessResult sent = cmdportClient(user.port, request, other.prefix, client);
    ASSERT_EQ(::kill(first.pid(), SIGCONT), 0);
    EXPECT_EQ(sent.out, "sent\n");
    ASSERT_TRUE(waitFor([&] {
        const std::string log = first.log();
        return log.find("command port: a connection") != std::string::npos ||
               log.find("command port request") != std::string::npos;
    })) << first.log();
    EXPECT_NE(first.log().find("command port: a connection that no process holds closed unread"),
              std::string::npos)
        << first.log();
    EXPECT_EQ(first.log().find("command port request"), std::string::npos);
    // the viewer goes on serving its own user; nothing of the other's request was done
    EXPECT_EQ(cmdportClient(user.port, "--json " + shellQuote("{\"check_terminal\":true}")).out,
              "reply 0 504E5343 {\"model\":\"none\"}\n");
    EXPECT_EQ(first.out(), "");
    EXPECT_NE(::access(shot.c_str(), F_OK), 0);
}

// A program of another user listening on the port is no instance of ours, whether it has accepted
// the connection or not: a second start tells it nothing, --check-terminal prints "none", and a
// plain start becomes a first instance without a command port.
TEST(Panelscope, AListenerOfAnotherUserReceivesNothing)
{
    OtherUser other;
    if (!other.unavailable().empty())
        GTEST_SKIP() << other.unavailable();
    ViewerUser user;
    TempDir folder;
    folder.write("page.html", "<p>x</p>");
    const std::string device = titledDevice(user.work, "Impostor test");
    struct Case {
        const char* name;
        bool hold;  // the listener accepts nothing until it ends
        bool plain; // a start with a device and a dialog, else --check-terminal
    };
    const Case cases[] = {
        {"--check-terminal, the listener accepting", false, false},
        {"--check-terminal, the listener not accepting", true, false},
        {"a plain start", false, true},
    };
    for (const Case& c : cases) {
        OtherListener listener(other, user.port, c.hold);
        ASSERT_TRUE(listener.listening()) << c.name;
        if (c.plain) {
            Instance start(user, "--device " + shellQuote(device) + " page.html", folder.path());
            EXPECT_NE(start.window("Impostor test"), 0u) << c.name;
            EXPECT_TRUE(start.logged("refresh dialog")) << c.name;
            EXPECT_TRUE(start.logged("command port: what listens on port " + std::to_string(user.port) +
                                     " is no instance of this user (a connection of another user)"))
                << c.name << ": " << start.log();
        } else {
            std::string err;
            const ProcessResult check = user.run("--check-terminal", folder.path(), &err);
            EXPECT_EQ(check.status, 0) << c.name;
            EXPECT_EQ(check.out, "none\n") << c.name;
            EXPECT_NE(err.find("is no instance of this user"), std::string::npos) << c.name << ": " << err;
        }
        EXPECT_EQ(listener.stop(), (std::vector<std::string>{"received 0", "connections 1"})) << c.name;
    }
}

// A screenshot named through the port is written relative to the instance's working directory, as
// an 8-bit RGB PNG of the display, under the name as it stands (no ".png" ending needed).
TEST(Panelscope, ScreenshotThroughThePort)
{
    ViewerUser user;
    TempDir instanceDir;
    Instance first(user,
                   "--device " + shellQuote(qortest::sourcePath("viewer/data/k480_shape.def")) + " " +
                       shellQuote(qortest::sourcePath("tests/data/dialogs/menu.html")),
                   instanceDir.path());
    ASSERT_TRUE(first.listening()) << first.log();
    for (const std::string name : {"shot.png", "shot.bmp-name"}) {
        EXPECT_EQ(user.run("--screenshot " + name, user.work.path()).status, 0) << name;
        const std::string shot = instanceDir.path() + "/" + name;
        ASSERT_TRUE(waitFor([&] {
            return qortest::runCommand("pngcheck -q " + shellQuote(shot)).status == 0;
        })) << name;
        EXPECT_EQ(qortest::runCommand("identify -format '%m %w %h %z %[colorspace]' " + shellQuote(shot)).out,
                  "PNG 240 320 8 sRGB")
            << name;
        // the sample dialog as the dialog widget draws it
        EXPECT_EQ(qortest::runCommand("/usr/bin/compare -metric AE -fuzz 2% " + shellQuote(shot) + " " +
                                      shellQuote(qortest::sourcePath("tests/data/dialogs/menu.screen.png")) +
                                      " null: 2>&1")
                      .out,
                  "0")
            << name;
    }
}

// Starts whose device cannot be had. An interactive start shows the alert and goes on once it is
// closed. A start with --screenshot may run without a person: it names the file and the reason on
// standard error alone and writes its picture within seconds (1 x 1 when no device could be laid
// out). Closing the window ends the viewer with 0, and a device that did not load is not
// remembered.
TEST(Panelscope, DeviceFileTable)
{
    struct Case {
        std::string name;
        std::string args;  // %d: the start's folder
        std::string alert; // "" for none; %d: the start's folder
        std::string saved; // [Config] default_device afterwards, "-" for none
        std::string title; // of the main window: the toolkit's own ("FLTK") while no device named it
        std::string size;  // of the screenshot
    };
    const std::string sample = qortest::sourcePath("viewer/data/k480_shape.def");
    const Case cases[] = {
        {"the default in an empty folder", "", "Failed to open k480_shape.def: No such file or directory",
         "-", "FLTK", "1 1"},
        {"a missing path", "--device missing.def", "Failed to open %d/missing.def: No such file or directory",
         "-", "FLTK", "1 1"},
        {"an unreadable file", "--device locked.def", "Failed to open %d/locked.def: Permission denied", "-",
         "FLTK", "1 1"},
        {"a malformed file", "--device bad.def", "%d/bad.def: Syntax error in line 1", "-", "FLTK", "1 1"},
        {"the sample device", "--device " + shellQuote(sample), "", sample, "K480 sample terminal",
         "240 320"},
    };
    const auto visibleWindows = [] {
        return qortest::splitLines(qortest::runCommand("xdotool search --onlyvisible --class FLTK").out);
    };
    for (const Case& c : cases) {
        for (const bool unattended : {false, true}) {
            const std::string name = c.name + (unattended ? ", with --screenshot" : ", interactive");
            ViewerUser user;
            TempDir folder;
            const auto at = [&](std::string text) {
                for (size_t p = text.find("%d"); p != std::string::npos; p = text.find("%d"))
                    text.replace(p, 2, folder.path());
                return text;
            };
            folder.write("bad.def", "[terminal\nname=x\n");
            ::chmod(folder.write("locked.def", qortest::readFile(sample)).c_str(), 0);
            folder.write("page.html", "<p>page</p>");
            // root reads any file: the start runs without the capabilities that let it
            if (::getuid() == 0)
                user.prefix = "setpriv --bounding-set -dac_override,-dac_read_search";
            const std::string shot = folder.path() + "/shot.png";
            Instance start(user, at(c.args) + (unattended ? " --screenshot shot.png" : "") + " page.html",
                           folder.path());
            const unsigned long main = start.window(c.title);
            ASSERT_NE(main, 0u) << name << ": " << start.log();
            if (unattended) {
                // nobody closes anything: the picture comes within seconds, and no box ever opened
                ASSERT_TRUE(waitFor(
                    [&] {
                        return qortest::runCommand("pngcheck -q " + shellQuote(shot) + " 2>&1").status == 0;
                    },
                    5000))
                    << name << ": " << start.log();
                EXPECT_EQ(qortest::runCommand("identify -format '%w %h' " + shellQuote(shot)).out, c.size)
                    << name;
                EXPECT_EQ(visibleWindows(), std::vector<std::string>{std::to_string(main)}) << name;
                if (!c.alert.empty())
                    EXPECT_TRUE(start.logged(at(c.alert) + "\n")) << name;
            } else if (!c.alert.empty()) {
                const unsigned long box = otherWindow(main);
                ASSERT_NE(box, 0u) << name;
                // the box holds the start: the dialog comes once it is closed
                EXPECT_EQ(start.log().find("refresh dialog"), std::string::npos) << name;
                qortest::send_close_request(box);
            }
            // the start went on to its dialog
            EXPECT_TRUE(start.logged("refresh dialog")) << name;
            // the device the start did not ask for (the remembered one) was read without a word
            const std::string log = start.log();
            EXPECT_EQ(log.find("Failed to open"), log.rfind("Failed to open")) << name << ": " << log;
            qortest::send_close_request(main);
            EXPECT_EQ(start.exitCode(), 0) << name;
            EXPECT_EQ(IniFile(user.settingsFile()).get("Config", "default_device", "-"), c.saved) << name;
        }
    }
}

// The whole road in the program: a gui.ini with two regions from the command line, a dialog in each
// (the second through the command port), seen in a screenshot of the display.
TEST(Panelscope, RegionsFromTheConfiguration)
{
    ViewerUser user;
    TempDir instanceDir;
    const std::string page = "<html><body style=\"margin:0\"><div style=\"height:600px;background-color:#";
    const std::string blue = instanceDir.write("blue.html", page + "0000ff\">b</div></body></html>");
    const std::string red = instanceDir.write("red.html", page + "ff0000\">r</div></body></html>");
    instanceDir.write("gui.ini", "[layout]\n1=0 0 -1 39\n0=0 40 -1 -1\n");
    Instance first(user,
                   "--device " + shellQuote(qortest::sourcePath("viewer/data/k480_shape.def")) +
                       " --config gui.ini --region 1 blue.html",
                   instanceDir.path());
    ASSERT_TRUE(first.listening()) << first.log();
    EXPECT_EQ(user.run("--region 0 " + shellQuote(red), user.work.path()).status, 0);
    EXPECT_EQ(user.run("--screenshot shot.png", user.work.path()).status, 0);
    const std::string shot = instanceDir.path() + "/shot.png";
    ASSERT_TRUE(waitFor([&] { return qortest::runCommand("pngcheck -q " + shellQuote(shot)).status == 0; }));
    auto pixel = [&](int x, int y) {
        return qortest::runCommand("convert " + shellQuote(shot) + " -format '%[pixel:p{" +
                                   std::to_string(x) + "," + std::to_string(y) + "}]' info:")
            .out;
    };
    EXPECT_EQ(pixel(5, 20), "srgb(0,0,255)") << "region 1: the band on top";
    EXPECT_EQ(pixel(5, 60), "srgb(255,0,0)") << "region 0 below it";
    EXPECT_EQ(pixel(5, 315), "srgb(255,0,0)");
}

// Where the settings go: APPDATA, else XDG_CONFIG_HOME, else the home folder; the folders are made
// at the first save (a device named on the command line is remembered).
TEST(Panelscope, SettingsPaths)
{
    TempDir places;
    struct Case {
        std::string env;
        std::string file;
    };
    const Case cases[] = {
        {"-u XDG_CONFIG_HOME APPDATA=" + places.path() + "/appdata",
         places.path() + "/appdata/panelscope.ini"},
        {"-u APPDATA XDG_CONFIG_HOME=" + places.path() + "/xdg",
         places.path() + "/xdg/panelscope/panelscope.ini"},
        {"-u APPDATA -u XDG_CONFIG_HOME HOME=" + places.path() + "/home",
         places.path() + "/home/.config/panelscope/panelscope.ini"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        ViewerUser user;
        user.settingsEnv = cases[i].env;
        const std::string def = titledDevice(user.work, "Paths test");
        Instance first(user, "--device " + shellQuote(def), user.work.path());
        EXPECT_TRUE(waitFor([&] {
            return IniFile(cases[i].file).get("Config", "default_device", "") == def;
        })) << "case "
            << i << ": " << first.log();
        if (i > 0) { // the folder made for the file is the user's alone
            struct stat st;
            ASSERT_EQ(::stat(cases[i].file.substr(0, cases[i].file.rfind('/')).c_str(), &st), 0)
                << "case " << i;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << "case " << i;
        }
    }
}

// The settings file with a syntax error asks on the screen before anything else, --version too:
// "Exit" ends with 1, closing the box keeps the file ("No").
TEST(Panelscope, SettingsQuestion)
{
    ViewerUser user;
    const std::string broken = "[Config]\ndefault_device=/d/k.def\nnot a line\n";
    user.appdata.write("panelscope.ini", broken);
    {
        Instance version(user, "--version", user.work.path());
        const unsigned long box = version.window("Question");
        ASSERT_NE(box, 0u);
        qortest::send_close_request(box);
        EXPECT_EQ(version.exitCode(), 0);
        EXPECT_EQ(version.out(), "Version: 2.20.1\nDevice: /d/k.def\nConfig: \n");
        EXPECT_EQ(qortest::readFile(user.settingsFile()), broken);
    }
    Instance version(user, "--version", user.work.path());
    const unsigned long box = version.window("Question");
    ASSERT_NE(box, 0u);
    // the third button, "Exit", by the pointer
    const ProcessResult click =
        qortest::runCommand("xdotool mousemove --window " + std::to_string(box) + " 255 $(( $(xwininfo -id " +
                            std::to_string(box) + " | sed -n 's/  Height: //p') - 22 )) click 1");
    EXPECT_EQ(click.status, 0);
    EXPECT_EQ(version.exitCode(), 1);
    EXPECT_EQ(version.out(), "");
    EXPECT_EQ(qortest::readFile(user.settingsFile()), broken);
}

} // namespace
