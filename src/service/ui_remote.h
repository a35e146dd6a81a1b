#pragma once

#include <string>
#include <vector>

namespace qorgui {

// One display named in GUI_DISPLAY: "host:N" is TCP to host (empty: 127.0.0.1) on port 5900 + N
// (modulo 65536; N that is no number counts 0); any other text is the path of a local endpoint.
struct DisplayEndpoint {
    std::string name;
    bool pipe = false;
    std::string host; // TCP only
    int port = 0;     // TCP only
    // The display is on another machine, so its requests go out self-contained: a host other than
    // "127.0.0.1" and "localhost", or a port above 5909. A pipe never is.
    bool remote = false;
};

// The displays a GUI_DISPLAY value names, one per word; unset (null) or blank gives ":0".
std::vector<DisplayEndpoint> parseDisplayList(const char* value);

// Sends the service's requests to the display servers GUI_DISPLAY names (read on first use): a link
// per display made by its first request, with a receive thread that hands replies to the service
// and fails the display's pending requests with -14 when the link ends.
void useRemoteTransport();

// Drops the cached "info" reply of a display: the next terminal-information query asks again.
void forgetTerminalInfo(int display);

} // namespace qorgui
