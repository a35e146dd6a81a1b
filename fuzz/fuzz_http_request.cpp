#include "common/net/http_proto.h"
#include "http_fuzz_stream.h"

#include <cstdlib>
#include <string>

namespace {

// A decoded target starts at the root, holds no control byte and no ".." segment in its path.
void checkTarget(const std::string& target)
{
    if (target.empty() || target[0] != '/')
        std::abort();
    for (unsigned char c : target)
        if (c < 0x20 || c == 0x7f)
            std::abort();
    const std::string path = target.substr(0, target.find('?'));
    if (path.find('\\') != std::string::npos || path.find("//") != std::string::npos)
        std::abort();
    const std::string padded = path + "/";
    if (padded.find("/../") != std::string::npos)
        std::abort();
}

} // namespace

// The first byte picks the segment size.
// Serves requests from the input the way a server would: head, credentials, body, answer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    qorhtml::HttpProto proto(new FuzzStream(data + 1, size - 1, 1 + data[0] % 251));
    proto.setTimeout(0);
    for (int message = 0; message < 8; ++message) {
        int method = 0;
        std::string target, user, password, body;
        const int status = proto.readRequest(method, target);
        if (status != 200)
            break;
        checkTarget(target);
        proto.getBasicAuth(user, password);
        if (proto.readBody(body) < 0 || body.size() > size)
            break;
        if (!proto.writeResponse(200, static_cast<int>(body.size()), "text/plain", true, {}) ||
            !proto.writeBody(body) || !proto.finish())
            break;
    }
    return 0;
}
