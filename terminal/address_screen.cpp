#include "terminal/address_screen.h"

#include "service/dialog_entry_points.h"
#include "terminal/platforminfo.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qorterminal {

namespace {

// The platform items that decide the heading, each one 4-byte unsigned value.
constexpr unsigned kItemUnitClass = 52;
constexpr unsigned kItemNoHeading = 92;
// Item 52 above this leaves the heading out.
constexpr uint32_t kHighestProductiveClass = 7;
// The largest host text of the name service, with its NUL.
constexpr size_t kHostBufferSize = 1025;
constexpr auto kPassPause = std::chrono::seconds(1);

// The numeric text of an IPv4 or IPv6 address; empty for another family or when it cannot be
// converted.
std::string numericHost(const sockaddr* address)
{
    socklen_t length = 0;
    if (address->sa_family == AF_INET)
        length = sizeof(sockaddr_in);
    else if (address->sa_family == AF_INET6)
        length = sizeof(sockaddr_in6);
    else
        return std::string();
    char host[kHostBufferSize];
    if (getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return std::string();
    return host;
}

} // namespace

bool suppressProductiveHeading()
{
    uint32_t unitClass = 0;
    unsigned length = 0;
    if (platforminfo_get(kItemUnitClass, &unitClass, sizeof unitClass, &length) == 0 &&
        unitClass > kHighestProductiveClass)
        return true;
    uint32_t noHeading = 0;
    if (platforminfo_get(kItemNoHeading, &noHeading, sizeof noHeading, &length) == 0)
        return noHeading != 0;
    return false;
}

int showOnDisplay(const std::string& text)
{
    return qorgui::uiDisplay(0, 0, text);
}

AddressText addressText(const std::string& heading, const ifaddrs* list)
{
    AddressText screen;
    screen.text = heading + "IP address:";
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr)
            continue;
        const std::string host = numericHost(entry->ifa_addr);
        // only these two exact texts count as loopback; 127.0.1.1 and the like are shown
        if (host.empty() || host == "127.0.0.1" || host == "::1")
            continue;
        screen.text += "<br>" + host;
        screen.found = true;
    }
    return screen;
}

int runAddressScreen()
{
    const std::string heading = suppressProductiveHeading() ? std::string() : kProductiveHeading;
    for (;;) {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0) {
            showOnDisplay("Cannot determine address.");
            return 1;
        }
        const AddressText screen = addressText(heading, list);
        freeifaddrs(list);
        // a display that cannot be reached or a failing dialog does not end the program
        showOnDisplay(screen.text);
        // a second after every pass, also after the one that found an address
        std::this_thread::sleep_for(kPassPause);
        if (screen.found)
            return 0;
    }
}

} // namespace qorterminal
