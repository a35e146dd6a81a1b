#include "prt/client/remote_request.h"

#include "common/html/resource_inline.h"
#include "ipc/json.h"

namespace qorprt {

// Stands in for the GUI library's request inlining until the printer client links that library.
void makeSelfContained(qoripc::JSObject& request)
{
    if (!request.exists("text"))
        return;
    const qoripc::JSObject& fields = request;
    std::string text = fields("text").getString();
    const std::string appdir = fields.exists("appdir") ? fields("appdir").getString() : std::string();
    qorhtml::inlineHtmlResources(text, fields("basedir").getString(), appdir);
    request("text") = std::move(text);
    std::string css;
    if (fields.exists("css"))
        qorhtml::readFileInlined(css, fields("css").getString());
    request("cssdata") = std::move(css);
}

} // namespace qorprt
