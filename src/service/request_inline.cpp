#include "service/request_inline.h"

#include "common/html/resource_inline.h"
#include "ipc/json.h"
#include "service/request.h"

namespace {

// "text" made self-contained and "cssdata" added, with the application folder and the style sheet
// (null: none) given.
void inlineInto(qoripc::JSObject& request, const std::string& appdir, const std::string* css)
{
    const qoripc::JSObject& fields = request;
    std::string text = fields("text").getString();
    qorhtml::inlineHtmlResources(text, fields("basedir").getString(), appdir);
    request("text") = std::move(text);
    std::string sheet;
    if (css)
        qorhtml::readFileInlined(sheet, *css);
    request("cssdata") = std::move(sheet);
}

} // namespace

namespace qorhtml {

void inlineRequestResources(qoripc::JSObject& request)
{
    if (!request.exists("text"))
        return;
    const qoripc::JSObject& fields = request;
    const std::string appdir = fields.exists("appdir") ? fields("appdir").getString() : std::string();
    const std::string css = fields("css").getString();
    inlineInto(request, appdir, fields.exists("css") ? &css : nullptr);
}

} // namespace qorhtml

namespace qorgui {

void inlineRequestResources(Request& request)
{
    if (!request.properties) {
        qorhtml::inlineRequestResources(request.own);
        return;
    }
    if (!request.own.exists("text"))
        return;
    // the properties send "css" only when it is not empty
    const std::string& css = request.properties->css;
    inlineInto(request.own, request.properties->appdir, css.empty() ? nullptr : &css);
}

} // namespace qorgui
