#pragma once

#include "support/test_support.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// panelscope as the user runs it, each start a process of its own on the display of
// scripts/with-xvfb.sh, with its settings in a temporary APPDATA and its command port on a free
// port (QOR_COMMAND_PORT), so that suites run side by side. Processes are stopped by their pid.
// The program is the suite's PANELSCOPE (a compile definition of each suite that uses this file).
namespace qortest {

// A free TCP port on the loopback address.
int freePort();

// The listening sockets on a port, as `ss -ltn` shows them ("127.0.0.1:5898" ...).
std::vector<std::string> listeners(int port);

// One user's viewer: its settings folder, its port and the working folders of its starts.
class ViewerUser {
public:
    ViewerUser();

    // The environment of a start: APPDATA, the port, the log mask, the log on standard error.
    std::string env() const;
    // A start that ends by itself (else it is stopped after 60 s, exit code 124): its exit code,
    // standard output, and standard error in `err`.
    ProcessResult run(const std::string& args, const std::string& cwd, std::string* err = nullptr) const;
    std::string settingsFile() const { return appdata.path() + "/panelscope.ini"; }

    // The settings' environment: APPDATA unless other variables are given (then without it).
    std::string settingsEnv;
    // GUI_LOGMASK of every start.
    int logMask = 255;
    // Further variables (NAME=value words, quoted) of every start.
    std::string extraEnv;
    // Words every start runs behind (a command such as setpriv), empty for none.
    std::string prefix;

    TempDir appdata;
    TempDir work;
    int port;
};

// A shell command run in a process group of its own, stopped by its pid (the group: SIGTERM, then
// SIGKILL) when the object goes.
class Background {
public:
    explicit Background(const std::string& command);
    ~Background() { stop(); }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Whether the process has ended, and its wait status once it has.
    bool exited() const;
    std::optional<int> status() const { return status_; }
    pid_t pid() const { return pid_; }
    void stop();

private:
    pid_t pid_ = -1;
    mutable std::optional<int> status_;
};

// A running instance, stopped by its pid when the object goes.
class Instance {
public:
    Instance(const ViewerUser& user, const std::string& args, const std::string& cwd);

    // Waits until the instance listens on its port.
    bool listening() const;
    // Waits until the log holds `needle` (from byte `from` on).
    bool logged(const std::string& needle, size_t from = 0) const;
    // Standard error (the log) and standard output so far.
    std::string log() const;
    std::string out() const;
    // The exit code once the process ended (waits up to the deadline), -1 when it did not end.
    int exitCode();
    // Whether the process has ended.
    bool exited() const { return process_->exited(); }
    // The X window of the instance, found by its title; 0 when it does not come.
    unsigned long window(const std::string& title) const;
    pid_t pid() const { return process_->pid(); }
    void stop() { process_->stop(); }

private:
    static inline int count_ = 0;
    int port_ = 0;
    std::string log_;
    std::unique_ptr<Background> process_;
};

// A visible window of the toolkit other than `main` (a box or dialog it opened); 0 when none comes.
unsigned long otherWindow(unsigned long main);

// A device file in `dir` named after `title` (its window title), on the sample terminal's picture
// and display rectangle, without keys; returns its path.
std::string titledDevice(const TempDir& dir, const std::string& title);

// The established connections to a port on this machine, as `ss` counts them (server ends).
int establishedTo(int port);

// tests/peers/cmdport_client.py (or `client`, a copy of it) on the port with the arguments, behind
// `prefix` (a command).
ProcessResult cmdportClient(int port, const std::string& args, const std::string& prefix = "",
                            const std::string& client = "");

// The command line of such a client, for a crowd of connections run in the background
// (`--hold SECONDS`): stopped by its pid, its connections end with it.
std::string cmdportClientCommand(int port, const std::string& args, const std::string& prefix = "",
                                 const std::string& client = "");

} // namespace qortest
