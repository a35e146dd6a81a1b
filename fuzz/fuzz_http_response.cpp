#include "common/net/http_proto.h"
#include "http_fuzz_stream.h"

#include <cstdlib>
#include <string>

// The first byte picks the body piece size and the HEAD flag, the second the segment size.
// Reads responses (head, then the body in pieces of varying size) until the stream ends.
// A body never holds more bytes than the input carried.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int piece = 1 + data[0] % 64;
    qorhtml::HttpProto proto(new FuzzStream(data + 2, size - 2, 1 + data[1] % 251));
    proto.setTimeout(0);
    // the response to a HEAD request has no body, whatever its head says
    if (data[0] & 0x80)
        proto.writeRequest(qorhtml::HttpProto::kHead, "http://h/", 0, "", true, {});
    size_t total = 0;
    for (int message = 0; message < 8; ++message) {
        bool ok = false;
        const int status = proto.readResponse(ok);
        if (status < 100 || status > 999)
            std::abort();
        if (!ok)
            break;
        char buffer[64];
        int n;
        while ((n = proto.readBody(buffer, piece)) > 0) {
            if (n > piece)
                std::abort();
            total += static_cast<size_t>(n);
        }
        if (total > size)
            std::abort();
        if (n < 0 || !proto.isReusable())
            break;
    }
    proto.isClosed();
    return 0;
}
