// Test shim, loaded with LD_PRELOAD ahead of the C library: getifaddrs lists the interfaces
// named by FAKE_IFADDRS, in its order, e.g. "lo=127.0.0.1;eth0=10.0.0.5;lo=::1". An entry
// "name=" has no address and "name=packet" a link-layer one (neither IPv4 nor IPv6); an empty
// or unset variable gives an empty list. FAKE_IFADDRS_FAIL=1 makes getifaddrs fail, and so does
// an entry it cannot read (with a line on standard error).

#include <arpa/inet.h>
#include <errno.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

// One entry of the list with its address and name in the same block: freeifaddrs frees it whole.
struct Node {
    struct ifaddrs entry;
    struct sockaddr_storage address;
    char name[];
};

void freeifaddrs(struct ifaddrs* list)
{
    while (list) {
        struct ifaddrs* next = list->ifa_next;
        free(list);
        list = next;
    }
}

// The entry for one "name=address" item of `length` bytes at `item`; NULL when it cannot be read.
static struct Node* parseItem(const char* item, size_t length)
{
    const char* equals = memchr(item, '=', length);
    if (!equals || equals == item)
        return NULL;
    const size_t nameLength = (size_t)(equals - item);
    const size_t addressLength = length - nameLength - 1;
    char address[INET6_ADDRSTRLEN];
    if (addressLength >= sizeof address)
        return NULL;
    memcpy(address, equals + 1, addressLength);
    address[addressLength] = '\0';

    struct Node* node = calloc(1, sizeof *node + nameLength + 1);
    if (!node)
        return NULL;
    memcpy(node->name, item, nameLength);
    node->entry.ifa_name = node->name;
    node->entry.ifa_flags = IFF_UP | IFF_RUNNING | (strcmp(node->name, "lo") == 0 ? IFF_LOOPBACK : 0);
    struct sockaddr_in* in = (struct sockaddr_in*)&node->address;
    struct sockaddr_in6* in6 = (struct sockaddr_in6*)&node->address;
    if (addressLength == 0)
        return node;
    if (inet_pton(AF_INET, address, &in->sin_addr) == 1)
        in->sin_family = AF_INET;
    else if (inet_pton(AF_INET6, address, &in6->sin6_addr) == 1)
        in6->sin6_family = AF_INET6;
    else if (strcmp(address, "packet") == 0)
        node->address.ss_family = AF_PACKET;
    else {
        free(node);
        return NULL;
    }
    node->entry.ifa_addr = (struct sockaddr*)&node->address;
    return node;
}

int getifaddrs(struct ifaddrs** list)
{
    const char* fail = getenv("FAKE_IFADDRS_FAIL");
    if (!list || (fail && strcmp(fail, "1") == 0)) {
        errno = ENOMEM;
        return -1;
    }
    *list = NULL;
    const char* text = getenv("FAKE_IFADDRS");
    struct ifaddrs** tail = list;
    for (const char* item = text ? text : ""; *item;) {
        const char* semicolon = strchr(item, ';');
        const size_t length = semicolon ? (size_t)(semicolon - item) : strlen(item);
        if (length > 0) {
            struct Node* node = parseItem(item, length);
            if (!node) {
                fprintf(stderr, "fakeifaddrs: cannot read the entry '%.*s' of FAKE_IFADDRS\n", (int)length,
                        item);
                freeifaddrs(*list);
                *list = NULL;
                errno = EINVAL;
                return -1;
            }
            *tail = &node->entry;
            tail = &node->entry.ifa_next;
        }
        item += length + (semicolon ? 1 : 0);
    }
    return 0;
}
