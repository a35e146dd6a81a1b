#include "common/base/log.h"
#include "common/catalog.h"
#include "common/script/js_xhr.h"
#include "common/script/jsproc.h"
#include "common/template/html_substitute.h"
#include "common/template/script_handler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

// Input: a program. A first byte 0x01 makes the rest the printed output instead (the program
// prints ARGV.p and writes it to ARGV.X). The program runs as the single "<?js" instruction of a
// template, with values the keywords can combine with its output; a second script instruction
// in any later pass would mean that the output smuggled one in, and aborts.

namespace {

using Values = std::map<std::string, std::string>;

const std::string* program = nullptr;
int scriptRuns = 0;

bool runOnce(void*, const std::string&, Values& values, std::string& out, std::string& err,
             std::string& exitText, const qorhtml::ExtContext* ext)
{
    if (++scriptRuns > 1)
        std::abort(); // printed output or a written value opened a new script
    return js::processScript(nullptr, *program, values, out, err, exitText, ext);
}

void quietLog(void*, const char*) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    js::setCpuLimitMs(200);
    js::setHeapLimit(size_t(32) << 20);
    js::setLogCallback(quietLog, nullptr);
    // XMLHttpRequest reaches no network: a proxy that cannot be used ends every request at once
    ::setenv("http_proxy", "http://", 1);
    js::setHttpTimeoutMs(100);
    qorhtml::dbgLogInit();
    qorhtml::dbgLogChannel() = qorhtml::kLogChannelGui;
    qorhtml::dbgLogGuiMask = qorhtml::kLogMaskNone;
    qorhtml::register_script_handler("js", runOnce, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    Values values{
        {"S", "s"}, {"J", "j"}, {"E", ""}, {"hb_appId", "app"}, {"L", "[{\"q\":\"s x\",\"j\":\"j\"}]"}};
    std::string code = input;
    if (!input.empty() && input[0] == '\x01') {
        values["p"] = input.substr(1);
        code = "print(ARGV.p); ARGV.X = ARGV.p";
    }
    program = &code;
    scriptRuns = 0;
    std::string text = "<?js go?>js x?><?varhtml X?>";
    std::string errors, exitText;
    qorhtml::Catalog catalog;
    qorhtml::htmlSubstitute(text, values, &catalog, errors, exitText, nullptr);
    return 0;
}
