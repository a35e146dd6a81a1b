#pragma once

#include "peers/fake_peer.h"
#include "terminal/terminal_run.h"

#include <map>
#include <string>
#include <vector>

namespace qortest {

// One run of the terminal program (see TerminalRun) in a temporary working folder, with the
// interface list of the getifaddrs shim preloaded into it and the GUI log on its standard error.
class AddrShowRun : public TerminalRun {
public:
    explicit AddrShowRun(const std::map<std::string, std::string>& environment);
};

// The "action" of every request a peer recorded, in order.
std::vector<std::string> recordedActions(const FakePeer& peer);
// The "text" of every "form" a display server recorded, with its "reg_id" and whether it came
// with "cssdata" (made self-contained for a remote display).
struct RecordedForm {
    std::string text;
    int regId = -1;
    bool cssdata = false;
};
std::vector<RecordedForm> recordedForms(const FakePeer& display);

} // namespace qortest
