/*
 * Builds IPC frames as byte strings; the header takes its length field as given, and only the
 * whole-frame function derives it from the payload.
 */
#include "support/ipc_frame.h"

#include <arpa/inet.h>

#include <cstdint>
#include <cstring>

namespace qortest {

std::string frameHeader(unsigned type, int lengthField, int id)
{
    std::string h(12, '\0');
    uint32_t v[3] = {htonl(type), htonl(static_cast<uint32_t>(lengthField)),
                     htonl(static_cast<uint32_t>(id))};
    std::memcpy(&h[0], v, 12);
    return h;
}

std::string frame(unsigned type, int id, const std::string& payload)
{
    // A 5-byte payload gives a length field of 9 in a frame of 17 bytes.
    return frameHeader(type, static_cast<int>(payload.size()) + 4, id) + payload;
}

} // namespace qortest
