#pragma once

#include "ipc/json.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qorgui {

// The members a display's properties put into "form" and "html2png" requests ("basedir" aside,
// which comes with each call), written once as compact JSON: every entry a name and its
// `"name":value` text, in byte order of the names; beside them the two values that make a request
// self-contained (the style sheet and the application folder).
struct PropertyMembers {
    std::vector<std::pair<std::string, std::string>> members;
    std::string css;
    std::string appdir;
};

// A request as it goes out: its own members and, for "form" and "html2png", the members of the
// display's properties as those keep them written, spliced in among the own ones when the request
// is written. A request of its own members only is made from a JSON object.
class Request {
public:
    Request() = default;
    Request(qoripc::JSObject own) : own(std::move(own)) {}

    // The compact JSON text of the whole request: what JSObject::dump writes for one object holding
    // the own and the properties' members (an own member of a name the properties have too wins).
    std::string dump() const;
    void dump(std::string& out) const;

    qoripc::JSObject own;
    std::shared_ptr<const PropertyMembers> properties;
};

} // namespace qorgui
