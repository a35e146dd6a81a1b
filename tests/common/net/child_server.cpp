#include "child_server.h"
#include "support/loopback_socket.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qortest {

int freeLoopbackPort()
{
    return LoopbackSocket(LoopbackSocket::kNotListening).port();
}

bool acceptsConnections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

namespace {

// The inode of the socket listening on 127.0.0.1:port, or empty when there is none.
std::string listenerInode(int port)
{
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", static_cast<unsigned>(port));
    std::ifstream table("/proc/net/tcp");
    std::string row;
    std::getline(table, row); // the column names
    while (std::getline(table, row)) {
        std::istringstream fields(row);
        std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
            inode;
        if (address == local && state == "0A")
            return inode;
    }
    return std::string();
}

// True when the process holds the socket listening on 127.0.0.1:port. Another program that
// took the same port (the port was free when chosen, not reserved) does not count.
bool holdsListener(pid_t pid, int port)
{
    const std::string inode = listenerInode(port);
    if (inode.empty())
        return false;
    const std::string want = "socket:[" + inode + "]";
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = ::opendir(dir.c_str());
    if (!fds)
        return false;
    bool found = false;
    while (dirent* entry = ::readdir(fds)) {
        char target[64];
        const ssize_t n = ::readlink((dir + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == want) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

} // namespace

bool ChildServer::start(const std::vector<std::string>& argv, const std::string& logPath)
{
    if (argv.empty() || ::access(argv[0].c_str(), X_OK) != 0)
        return false;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    status_ = -1;
    pid_ = ::fork();
    if (pid_ == 0) {
        // its own process group, so stopping it reaches its workers too
        ::setpgid(0, 0);
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid_ > 0;
}

bool ChildServer::running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
        return false;
    }
    return true;
}

bool ChildServer::waitListening(int port, int deadlineMs)
{
    bool exited = false;
    const bool up = waitFor(
        [&] {
            exited = !running();
            // a connection alone could reach another program on the same port, or the
            // probe itself when it happens to get the port as its own (a self-connect)
            return exited || holdsListener(pid_, port);
        },
        deadlineMs);
    return up && !exited;
}

void ChildServer::stop()
{
    if (pid_ <= 0)
        return;
    const pid_t group = pid_;
    ::kill(pid_, SIGTERM);
    if (!waitFor([&] { return !running(); }, 20000)) {
        // the group is the child's own: its workers end with it
        ::kill(-group, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

} // namespace qortest
