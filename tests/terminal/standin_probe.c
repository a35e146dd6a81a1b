// Prints what a terminal program sees of its platform through the stand-ins: platform items 52
// and 92, then the interface list with every address in numeric form, one line each.

#include "terminal/platforminfo.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>

// Families outside these three share one word, so an unfamiliar interface still yields a line that
// can be compared.
static const char* familyName(int family)
{
    switch (family) {
    case AF_INET:
        return "inet";
    case AF_INET6:
        return "inet6";
    case AF_PACKET:
        return "packet";
    default:
        return "other";
    }
}

int main(void)
{
    const unsigned items[] = {52, 92};
    for (unsigned i = 0; i < sizeof items / sizeof items[0]; ++i) {
        // Starting from 0 gives a failed item a predictable line, "-1 0 0", as long as the call
        // leaves both untouched.
        unsigned value = 0, length = 0;
        const int rc = platforminfo_get(items[i], &value, sizeof value, &length);
        printf("item %u: %d %u %u\n", items[i], rc, value, length);
    }
    struct ifaddrs* list = NULL;
    // The item lines are already printed at this point, so a caller sees them even when the exit
    // status is 1.
    if (getifaddrs(&list) != 0) {
        printf("getifaddrs failed\n");
        return 1;
    }
    for (const struct ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface may have no address at all, so this test must come before the family is
        // read.
        if (!entry->ifa_addr) {
            printf("%s none\n", entry->ifa_name);
            continue;
        }
        const int family = entry->ifa_addr->sa_family;
        // Stays "-" for families without an IP address.
        char host[1025] = "-";
        if (family == AF_INET || family == AF_INET6) {
            const socklen_t size =
                family == AF_INET ? sizeof(struct sockaddr_in) : sizeof(struct sockaddr_in6);
            if (getnameinfo(entry->ifa_addr, size, host, sizeof host, NULL, 0, NI_NUMERICHOST) != 0)
                snprintf(host, sizeof host, "unconvertible");
        }
        printf("%s %s %s\n", entry->ifa_name, familyName(family), host);
    }
    // The entries belong to the list, so it is released only after the loop.
    freeifaddrs(list);
    return 0;
}
