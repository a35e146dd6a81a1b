/*
 * Builds connected channel pairs on one thread: the client connects first and the listener, which
 * lives only for the call, accepts it afterwards. If listening or connecting fails, both sides
 * come back empty, so callers check a and b before use.
 */
#include "channel_pair.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace qortest {

int localPort(const qoripc::IPC& channel)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(channel.getFD(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return -1;
    // The socket stores the port in network byte order; connect() takes it in host order.
    return ntohs(addr.sin_port);
}

ChannelPair tcpPair()
{
    ChannelPair pair;
    qoripc::TCP server;
    if (!server.listen(0, "127.0.0.1"))
        return pair;
    auto client = std::make_unique<qoripc::TCP>();
    if (!client->connect("127.0.0.1", static_cast<unsigned short>(localPort(server)), 5000))
        return pair;
    pair.b.reset(server.accept(5000));
    pair.a = std::move(client);
    return pair;
}

ChannelPair pipePair(const std::string& dir)
{
    ChannelPair pair;
    qoripc::Pipe server;
    std::string path = dir + "/pair.sock";
    if (!server.listen(path.c_str()))
        return pair;
    auto client = std::make_unique<qoripc::Pipe>();
    if (!client->connect(path.c_str()))
        return pair;
    pair.b.reset(server.accept(5000));
    pair.a = std::move(client);
    return pair;
}

} // namespace qortest
