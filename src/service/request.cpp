#include "service/request.h"

namespace qorgui {

namespace {

// One member as an object's compact JSON text has it: its name escaped and quoted, a colon, its value.
void writeMember(std::string& out, const std::string& name, const qoripc::JSObject& value)
{
    out += '"';
    qoripc::JSObject::escape(out, name);
    out += "\":";
    value.dump(out);
}

} // namespace

std::string Request::dump() const
{
    std::string out;
    dump(out);
    return out;
}

void Request::dump(std::string& out) const
{
    if (!properties || properties->members.empty()) {
        own.dump(out);
        return;
    }
    static const std::map<std::string, qoripc::JSObject> kNone;
    const auto& mine = own.getKind() == qoripc::JSObject::kObject ? own.members : kNone;
    auto next = mine.begin();
    bool first = true;
    auto separate = [&] {
        if (!first)
            out += ',';
        first = false;
    };
    out += '{';
    // both lists are in byte order of their names: merged, they are the one object's members
    for (const auto& [name, text] : properties->members) {
        bool taken = false;
        for (; next != mine.end() && next->first <= name; ++next) {
            separate();
            writeMember(out, next->first, next->second);
            taken = taken || next->first == name;
        }
        if (!taken) {
            separate();
            out += text;
        }
    }
    for (; next != mine.end(); ++next) {
        separate();
        writeMember(out, next->first, next->second);
    }
    out += '}';
}

} // namespace qorgui
