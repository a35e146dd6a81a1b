/*
 * Parses a message, overwrites what stands under "value" with byte counts and writes the tree out
 * again, leaving the caller's text unchanged.
 */
#include "service/log_redact.h"

#include "ipc/json.h"

#include <cstring>

namespace qorgui {

namespace {

std::string lengthNote(size_t bytes)
{
    return "<" + std::to_string(bytes) + " bytes>";
}

} // namespace

std::string redactForLog(const std::string& text)
{
    qoripc::JSObject parsed;
    // the parser stops at a NUL byte: text behind it would otherwise stay unchecked
    const bool whole = std::memchr(text.data(), '\0', text.size()) == nullptr &&
                       parsed.parse(text.c_str()) == static_cast<int>(text.size());
    // The empty text is tested separately, because a parsed length of 0 would match its size.
    if (!whole || text.empty())
        return "<" + std::to_string(text.size()) + " bytes, not JSON>";
    if (parsed.getKind() == qoripc::JSObject::kObject && parsed.exists("value")) {
        qoripc::JSObject& value = parsed("value");
        if (value.getKind() == qoripc::JSObject::kObject) {
            // Member names stay readable; a nested object is replaced as a whole.
            for (auto& [name, member] : value.members)
                member = lengthNote(member.getString().size());
        } else {
            value = lengthNote(value.getString().size());
        }
    }
    return parsed.dump();
}

} // namespace qorgui
