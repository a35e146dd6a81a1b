/*
 * Builds the JSON requests sent to a display and reads numbers and text out of its replies. For
 * "form" and "html2png", the page's own members go into the request while the display's properties
 * are attached as a shared list of ready-written members, which Request::dump merges in when the
 * text is made. That list comes from a table saying how each property travels, and the properties
 * object keeps it between requests. Cancel, layout and info requests are plain JSON objects that
 * pick the few properties they need directly.
 */
#include "service/request_builders.h"

#include "ipc/json.h"
#include "service/properties.h"
#include "service/request.h"
#include "service/result_codes.h"
#include "service/ui_region.h"

#include <cstdio>
#include <memory>

namespace qorgui {

namespace {

// How a property travels in "form" and "html2png" requests.
enum class Member {
    kInt,         // always, as a number
    kIntNotZero,  // a number, left out when 0
    kIntPositive, // a number, left out unless above 0
    kBoolAsInt,   // always, as 0 or 1
    kTrueOnly,    // true, left out when false
    kText,        // always
    // text, left out when empty
    kTextNotEmpty,
    kHexText, // always, as upper-case hexadecimal digits ("%X")
};

// One row of the table: the name in the request, how it travels, and which field it reads. Exactly
// one of the three pointers is set, and it must suit the kind, because propertyMembers follows it
// without a check: number for the int kinds and kHexText, flag for the bool kinds, text for the
// text kinds.
struct PropertyMember {
    const char* name;
    Member kind;
    int UIProperties::*number = nullptr;
    bool UIProperties::*flag = nullptr;
    std::string UIProperties::*text = nullptr;
};

// Row order is free, since the members are sorted by name before they are written. A name that a
// request also sets itself, such as "text" or "value", would lose to the request's own member.
const PropertyMember kPropertyMembers[] = {
    {"decimal_separator", Member::kText, nullptr, nullptr, &UIProperties::decimal_separator},
    {"thousands_separator", Member::kText, nullptr, nullptr, &UIProperties::thousands_separator},
    {"password_char", Member::kInt, &UIProperties::password_char},
    {"pwd_show_char", Member::kIntNotZero, &UIProperties::pwd_show_char},
    {"pin_auto_enter", Member::kBoolAsInt, nullptr, &UIProperties::pin_auto_enter},
    {"pin_clear_all", Member::kBoolAsInt, nullptr, &UIProperties::pin_clear_all},
    {"pin_bypass_key", Member::kInt, &UIProperties::pin_bypass_key},
    {"pin_algorithm", Member::kInt, &UIProperties::pin_algorithm},
    {"pin_interchar_timeout", Member::kIntPositive, &UIProperties::pin_interchar_timeout},
    {"default_font", Member::kText, nullptr, nullptr, &UIProperties::default_font},
    {"default_font_size", Member::kInt, &UIProperties::default_font_size},
    {"timeout", Member::kInt, &UIProperties::timeout},
    {"keymap", Member::kText, nullptr, nullptr, &UIProperties::keymap},
    {"zoom_max", Member::kInt, &UIProperties::zoom_max},
    {"scroll_color", Member::kHexText, &UIProperties::scroll_color},
    {"scroll_display", Member::kInt, &UIProperties::scroll_display},
    {"css", Member::kTextNotEmpty, nullptr, nullptr, &UIProperties::css},
    {"update_events", Member::kTrueOnly, nullptr, &UIProperties::update_events},
    {"statistics", Member::kTrueOnly, nullptr, &UIProperties::statistics},
    {"circular_menu", Member::kTrueOnly, nullptr, &UIProperties::circular_menu},
    {"touch_action_beep", Member::kTrueOnly, nullptr, &UIProperties::touch_action_beep},
    {"input_error_beep", Member::kTrueOnly, nullptr, &UIProperties::input_error_beep},
    {"region_path", Member::kTextNotEmpty, nullptr, nullptr, &UIProperties::region_path},
    {"gui_extensions", Member::kText, nullptr, nullptr, &UIProperties::gui_extensions},
    {"header_fields", Member::kTextNotEmpty, nullptr, nullptr, &UIProperties::header_fields},
    {"restrict2dir", Member::kTextNotEmpty, nullptr, nullptr, &UIProperties::restrict2dir},
    {"restricted", Member::kTrueOnly, nullptr, &UIProperties::restricted},
    {"appdir", Member::kTextNotEmpty, nullptr, nullptr, &UIProperties::appdir},
};

void addValues(qoripc::JSObject& request, const RequestValues& values)
{
    // Without values the request has no "value" member at all, rather than an empty one.
    if (values.empty())
        return;
    qoripc::JSObject& value = request("value");
    for (const auto& [name, text] : values)
        value(name) = text;
}

// The page members shared by "form" and "html2png".
void addPage(Request& request, const std::string& head, const std::string& text,
             const UIProperties& properties, const std::string& basedir, const RequestValues& values)
{
    // An empty head is left out, but "text" below is sent even when empty.
    if (!head.empty())
        request.own("head") = head;
    request.own("text") = text;
    properties.addToRequest(request, basedir);
    addValues(request.own, values);
}

// Element i of the result describes regions[i], so the array must hold at least count entries.
// With a count of 0 or less nothing is added and the result is not an array, which is why
// layoutRequest tests the count first.
qoripc::JSObject regionArray(const UIRegion* regions, int count)
{
    qoripc::JSObject array;
    for (int i = 0; i < count; ++i) {
        qoripc::JSObject& region = array[i];
        region("id") = regions[i].id;
        region("left") = regions[i].left;
        region("top") = regions[i].top;
        region("right") = regions[i].right;
        region("bottom") = regions[i].bottom;
        region("flags") = regions[i].flags;
    }
    return array;
}

} // namespace

// Works in two steps: the table's rows fill a temporary JSON object, then each of its members is
// written out as text. With the default scroll_color of 0x60 the entry is "scroll_color" with the
// text "scroll_color":"60".
std::shared_ptr<const PropertyMembers> propertyMembers(const UIProperties& properties)
{
    qoripc::JSObject request;
    for (const PropertyMember& m : kPropertyMembers) {
        switch (m.kind) {
        case Member::kInt:
            request(m.name) = properties.*m.number;
            break;
        case Member::kIntNotZero:
            if (properties.*m.number != 0)
                request(m.name) = properties.*m.number;
            break;
        // Negative values are left out as well as 0, whereas kIntNotZero sends them.
        case Member::kIntPositive:
            if (properties.*m.number > 0)
                request(m.name) = properties.*m.number;
            break;
        // The conditional makes it a number; assigning the bool itself would write true or false.
        case Member::kBoolAsInt:
            request(m.name) = properties.*m.flag ? 1 : 0;
            break;
        case Member::kTrueOnly:
            if (properties.*m.flag)
                request(m.name) = true;
            break;
        case Member::kText:
            request(m.name) = properties.*m.text;
            break;
        case Member::kTextNotEmpty:
            if (!(properties.*m.text).empty())
                request(m.name) = properties.*m.text;
            break;
        // The cast makes a negative value print as its unsigned bit pattern: -1 becomes FFFFFFFF
        // where int has 32 bits, which fits the buffer with room to spare.
        case Member::kHexText: {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(properties.*m.number));
            request(m.name) = hex;
            break;
        }
        }
    }
    // each member as the whole request's text has it, in the order of the names
    auto out = std::make_shared<PropertyMembers>();
    out->members.reserve(request.members.size());
    for (const auto& [name, value] : request.members) {
        // Must give the same form as writeMember in request.cpp, because Request::dump copies this
        // text unchanged between members written there.
        std::string text = "\"";
        qoripc::JSObject::escape(text, name);
        text += "\":";
        value.dump(text);
        out->members.emplace_back(name, std::move(text));
    }
    // Copied even when empty, while the "css" and "appdir" members above exist only when there is
    // text.
    out->css = properties.css;
    out->appdir = properties.appdir;
    return out;
}

// The fields are read when the list is first made, so a public field assigned directly has to have
// its value before then to show up in requests.
std::shared_ptr<const PropertyMembers> UIProperties::requestMembers() const
{
    return requestMembers_.get([this] { return propertyMembers(*this); });
}

// The base directory differs from call to call, so it stays out of the kept list. The request
// shares ownership of that list and can outlive the properties object it came from.
void UIProperties::addToRequest(Request& request, const std::string& basedir) const
{
    request.own("basedir") = basedir;
    request.properties = requestMembers();
}

// With default properties the written text starts with "action", "basedir" and
// "decimal_separator": own and property members interleave by name, whatever order they are set in
// here.
Request formRequest(const std::string& head, const std::string& text, int region,
                    const UIProperties& properties, const std::string& basedir, const RequestValues& values)
{
    Request request;
    request.own("action") = "form";
    request.own("reg_id") = region;
    addPage(request, head, text, properties, basedir, values);
    return request;
}

// The properties may be null; the region path is then left out, as it is when empty.
qoripc::JSObject cancelRequest(int region, const UIProperties* properties)
{
    qoripc::JSObject request;
    request("action") = "cancel";
    request("reg_id") = region;
    if (properties && !properties->region_path.empty())
        request("region_path") = properties->region_path;
    return request;
}

// A non-null oldRegions alone selects "atomic_layout", even with an oldCount of 0, in which case
// "oldreg" is missing.
qoripc::JSObject layoutRequest(const UIRegion* regions, int count, const UIRegion* oldRegions, int oldCount,
                               const UIProperties& properties)
{
    qoripc::JSObject request;
    request("action") = oldRegions ? "atomic_layout" : "layout";
    if (regions && count > 0)
        request("region") = regionArray(regions, count);
    if (oldRegions && oldCount > 0)
        request("oldreg") = regionArray(oldRegions, oldCount);
    // Both members are sent whatever their value; unlike in a cancel request, an empty region path
    // is included.
    request("keep_display") = properties.keep_display;
    request("region_path") = properties.region_path;
    return request;
}

qoripc::JSObject infoRequest()
{
    qoripc::JSObject request;
    request("action") = "info";
    return request;
}

Request html2pngRequest(int width, int height, const std::string& head, const std::string& text,
                        const UIProperties& properties, const std::string& basedir,
                        const RequestValues& values)
{
    Request request;
    request.own("action") = "html2png";
    request.own("width") = width;
    request.own("height") = height;
    addPage(request, head, text, properties, basedir, values);
    return request;
}

// A reply that is itself a number wins; otherwise its "result" member counts, if numeric. So 7
// gives 7, {"result":-200} gives -200, and {"result":"5"} gives nothing, since text is not
// converted.
std::optional<int> replyNumber(const qoripc::JSObject& reply)
{
    const auto isNumber = [](const qoripc::JSObject& v) {
        return v.getKind() == qoripc::JSObject::kInt || v.getKind() == qoripc::JSObject::kNumber;
    };
    if (isNumber(reply))
        return reply.getInt();
    const qoripc::JSObject& result = reply("result");
    if (isNumber(result))
        return result.getInt();
    return std::nullopt;
}

// For callers that need a plain code: a reply without a number becomes kResultNoNumber. Use
// replyNumber where that case must be told apart.
int replyResult(const qoripc::JSObject& reply)
{
    return replyNumber(reply).value_or(kResultNoNumber);
}

// A string is returned as it stands and null as empty text; other kinds go through getString.
std::string memberText(const qoripc::JSObject& member)
{
    if (const std::string* text = member.getStringP())
        return *text;
    return member.getKind() == qoripc::JSObject::kNull ? std::string() : member.getString();
}

} // namespace qorgui
