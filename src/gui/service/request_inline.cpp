/*
 * Edits a request in place: reads its fields, runs them through the file inliners and stores the
 * results back.
 */
#include "gui/service/request_inline.h"

#include "common/html/resource_inline.h"
#include "ipc/json.h"

namespace qorhtml {

void inlineRequestResources(qoripc::JSObject& request)
{
    if (!request.exists("text"))
        return;
    const qoripc::JSObject& fields = request;
    std::string text = fields("text").getString();
    const std::string appdir = fields.exists("appdir") ? fields("appdir").getString() : std::string();
    inlineHtmlResources(text, fields("basedir").getString(), appdir);
    request("text") = std::move(text);
    std::string css;
    if (fields.exists("css"))
        readFileInlined(css, fields("css").getString());
    // Stored even without "css", so a cssdata already in the request is replaced by an empty
    // string.
    request("cssdata") = std::move(css);
}

} // namespace qorhtml
