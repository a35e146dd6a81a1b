#include "command_port_peer.h"

#include "common/base/string_helpers.h"
#include "common/fs/read_file.h"

#include <cstdint>
#include <sstream>
#include <vector>

namespace panelscope {

namespace {

// The socket table of a busy machine stays far below this.
constexpr size_t kMaxTable = 64 * 1024 * 1024;

// Hexadecimal digits only; nothing for any other byte.
std::optional<uint32_t> hexNumber(const std::string& text, size_t from, size_t to)
{
    uint32_t value = 0;
    for (size_t i = from; i < to; ++i) {
        const int digit = qorhtml::hexDigitValue(text[i]);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return value;
}

// "0100007F:170A": the address's 32-bit value and the port, both printed in hexadecimal.
std::optional<TcpEndpoint> endpoint(const std::string& text)
{
    if (text.size() != 13 || text[8] != ':')
        return std::nullopt;
    const std::optional<uint32_t> address = hexNumber(text, 0, 8);
    const std::optional<uint32_t> port = hexNumber(text, 9, 13);
    if (!address || !port)
        return std::nullopt;
    return TcpEndpoint{*address, static_cast<uint16_t>(*port)};
}

bool same(const std::optional<TcpEndpoint>& a, const TcpEndpoint& b)
{
    return a && a->address == b.address && a->port == b.port;
}

} // namespace

std::optional<uint32_t> peer_uid_from_tcp_table(const std::string& table, const TcpEndpoint& peer,
                                                const TcpEndpoint& local)
{
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        std::istringstream fields(line);
        std::vector<std::string> words;
        std::string word;
        while (words.size() < 8 && fields >> word)
            words.push_back(word);
        if (words.size() < 8 || !same(endpoint(words[1]), peer) || !same(endpoint(words[2]), local))
            continue;
        const std::string& uid = words[7];
        if (uid.empty() || uid.size() > 10 || uid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const unsigned long long value = std::stoull(uid);
        if (value > UINT32_MAX)
            continue;
        return static_cast<uint32_t>(value);
    }
    return std::nullopt;
}

std::optional<uint32_t> peer_uid(const TcpEndpoint& peer, const TcpEndpoint& local)
{
    std::string table;
    if (!qorhtml::readWholeFile("/proc/net/tcp", table, kMaxTable))
        return std::nullopt;
    return peer_uid_from_tcp_table(table, peer, local);
}

} // namespace panelscope
