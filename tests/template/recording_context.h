#pragma once

#include "template/ext_context.h"

#include <string>
#include <vector>

namespace qortest {

// What a recording hook table answers and which hooks the handlers called, in order.
struct HookRecord {
    bool appMode = false;
    std::string configDir;
    std::vector<std::string> calls;
};

// A hook table of the given version with all twelve hooks set; each records its name in the
// record (its `user`) and answers from it or with a neutral value.
qorhtml::ExtContext recordingContext(int version, HookRecord& record);

} // namespace qortest
