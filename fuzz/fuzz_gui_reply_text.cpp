#include "ipc/json.h"
#include "service/log_redact.h"
#include "service/request_builders.h"
#include "service/resource_dirs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// A display's reply text as the service reads it: its result, the log line made of it, and the
// directory names an "info" reply leads to. A redacted line never shows a value's text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    qoripc::JSObject reply;
    reply.parse(text.c_str());
    (void)qorgui::replyResult(reply);

    const std::string logged = qorgui::redactForLog(text);
    qoripc::JSObject again;
    if (logged.empty() ||
        (logged[0] != '<' && again.parse(logged.c_str()) != static_cast<int>(logged.size())))
        std::abort();
    const qoripc::JSObject& value = static_cast<const qoripc::JSObject&>(again)("value");
    if (value.getKind() == qoripc::JSObject::kObject)
        for (const auto& member : value.members)
            if (member.second.getKind() != qoripc::JSObject::kString || member.second.text[0] != '<')
                std::abort();

    const std::string model = static_cast<const qoripc::JSObject&>(reply)("model").getString();
    const std::string geometry = qorgui::geometryName(reply);
    if (!qorgui::isModelDirectoryName(geometry) ||
        (qorgui::isModelDirectoryName(model) && model.find('/') != std::string::npos))
        std::abort();
    return 0;
}
