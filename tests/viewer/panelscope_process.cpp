/*
 * Runs the viewer as real processes through the shell and watches them from outside, by way of ss,
 * xdotool and their redirected output. ViewerUser::env supplies the settings and port words both
 * for a run that ends by itself and for an Instance that stays up. An Instance hands its command
 * line to a Background, which forks, signals and reaps the process. The wait status appears only
 * once exited() has reaped it, so status() stays empty until something has called exited() or
 * stop().
 */
#include "panelscope_process.h"

#include "support/loopback_socket.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace qortest {

namespace {

constexpr int kDeadlineMs = 30000;

} // namespace

int freePort()
{
    return LoopbackSocket(LoopbackSocket::kNotListening).port();
}

std::vector<std::string> listeners(int port)
{
    const ProcessResult ss = runCommand("ss -Hltn");
    std::vector<std::string> out;
    std::istringstream lines(ss.out);
    std::string line;
    const std::string suffix = ":" + std::to_string(port);
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string state, recvq, sendq, local;
        words >> state >> recvq >> sendq >> local;
        // The size test comes first because the subtraction would wrap round for a blank line or a
        // short word.
        if (local.size() > suffix.size() &&
            local.compare(local.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(local);
    }
    return out;
}

ViewerUser::ViewerUser() : port(freePort()) {}

std::string ViewerUser::env() const
{
    // settingsEnv goes in unquoted and first, so it may hold options of env such as "-u APPDATA",
    // which must precede the assignments.
    const std::string settings = settingsEnv.empty() ? "APPDATA=" + shellQuote(appdata.path()) : settingsEnv;
    return settings + " QOR_COMMAND_PORT=" + std::to_string(port) +
           " GUI_LOGMASK=" + std::to_string(logMask) + (extraEnv.empty() ? "" : " " + extraEnv);
}

ProcessResult ViewerUser::run(const std::string& args, const std::string& cwd, std::string* err) const
{
    const std::string errFile = work.path() + "/run.err";
    // a start that found no instance would become one and never end: it is stopped after a minute
    ProcessResult result =
        runCommand("cd " + shellQuote(cwd) + " && timeout -k 5 60 env " + env() + " " + prefix + " " +
                   shellQuote(PANELSCOPE) + " " + args + " 2>" + shellQuote(errFile));
    if (err)
        *err = readFile(errFile);
    return result;
}

Instance::Instance(const ViewerUser& user, const std::string& args, const std::string& cwd)
{
    log_ = user.work.path() + "/instance" + std::to_string(++count_) + ".err";
    // exec lets the program take over the shell's pid, so pid() and the wait status belong to it
    // and not to a shell around it.
    const std::string command = "cd " + shellQuote(cwd) + " && exec env " + user.env() + " " + user.prefix +
                                " " + shellQuote(PANELSCOPE) + " " + args + " >" + shellQuote(log_ + ".out") +
                                " 2>" + shellQuote(log_);
    process_ = std::make_unique<Background>(command);
    port_ = user.port;
}

Background::Background(const std::string& command)
{
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

bool Instance::listening() const
{
    // An early exit ends the wait too, so the port is looked at again to tell the two outcomes
    // apart.
    return waitFor([&] { return !listeners(port_).empty() || exited(); }, kDeadlineMs) &&
           !listeners(port_).empty();
}

bool Instance::logged(const std::string& needle, size_t from) const
{
    return waitFor(
        [&] {
            const std::string text = log();
            return from <= text.size() && text.find(needle, from) != std::string::npos;
        },
        kDeadlineMs);
}

std::string Instance::log() const
{
    return readFile(log_);
}

std::string Instance::out() const
{
    return readFile(log_ + ".out");
}

int Instance::exitCode()
{
    waitFor([&] { return exited(); }, kDeadlineMs);
    const std::optional<int> status = process_->status();
    // A process ended by a signal has no exit code and also gives -1.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

unsigned long Instance::window(const std::string& title) const
{
    unsigned long id = 0;
    waitFor(
        [&] {
            // The title is used as a regular expression, anchored so that "Restart test" does not
            // match a longer title. Empty output converts to 0 and the search goes on.
            const ProcessResult found = runCommand("xdotool search --name " + shellQuote("^" + title + "$"));
            id = std::strtoul(found.out.c_str(), nullptr, 10);
            return id != 0;
        },
        kDeadlineMs);
    return id;
}

void Background::stop()
{
    // After a failed fork pid_ is -1, and -pid_ would address process 1. A reaped pid may already
    // belong to another process, so it is not signalled either.
    if (pid_ <= 0 || exited())
        return;
    ::kill(-pid_, SIGTERM);
    if (!waitFor([&] { return exited(); }, 10000)) {
        ::kill(-pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = status;
    }
}

bool Background::exited() const
{
    if (status_)
        return true;
    int status = 0;
    // A child can be reaped only once, so its status is kept for later calls. WNOHANG returns 0
    // while it still runs.
    if (::waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = status;
    return status_.has_value();
}

unsigned long otherWindow(unsigned long main)
{
    unsigned long other = 0;
    waitFor(
        [&] {
            // The search covers the whole display, not one process; of several matches the last
            // listed wins.
            const ProcessResult windows = runCommand("xdotool search --onlyvisible --class FLTK");
            for (const std::string& line : splitLines(windows.out))
                if (std::strtoul(line.c_str(), nullptr, 10) != main)
                    other = std::strtoul(line.c_str(), nullptr, 10);
            return other != 0;
        },
        kDeadlineMs);
    return other;
}

std::string titledDevice(const TempDir& dir, const std::string& title)
{
    return dir.write(title + ".def", "[terminal]\nname=" + title + "\nmodel_id=K480\nimage=" +
                                         sourcePath("viewer/data/k480_shape.png") +
                                         "\n[terminal_display]\nx_pos=30\ny_pos=40\nwidth=240\nheight=320\n");
}

int establishedTo(int port)
{
    // Both ends of a local connection are sockets here; filtering on the source port counts just
    // the one at `port`.
    const ProcessResult ss =
        runCommand("ss -Htn state established '( sport = :" + std::to_string(port) + " )'");
    return static_cast<int>(splitLines(ss.out).size());
}

std::string cmdportClientCommand(int port, const std::string& args, const std::string& prefix,
                                 const std::string& client)
{
    const std::string script = client.empty() ? sourcePath("tests/peers/cmdport_client.py") : client;
    // No space is added after prefix, so a non-empty one must end with its own.
    return prefix + "/usr/bin/python3 " + shellQuote(script) + " --port " + std::to_string(port) + " " + args;
}

ProcessResult cmdportClient(int port, const std::string& args, const std::string& prefix,
                            const std::string& client)
{
    return runCommand(cmdportClientCommand(port, args, prefix, client));
}

} // namespace qortest
