#include "common/base/log.h"
#include "common/catalog.h"
#include "quiet_log.h"
#include "script/js_xhr.h"
#include "script/jsproc.h"
#include "template/ext_context.h"
#include "template/html_substitute.h"
#include "template/script_handler.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Input: a program. A first byte 0x01 makes the rest the printed output instead (the program
// prints ARGV.p and writes it to ARGV.X). The program runs as the single "<?js" instruction of a
// template, with values the keywords can combine with its output; a second script instruction
// in any later pass would mean that the output smuggled one in, and aborts. The values a run
// writes are data and come back as written, but never with a literal "<?js" in them. The hook
// table offers texts and two modules.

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

// Texts and a module folder (two modules) for the script API; no application folder, so the
// fuzzer writes no files.
std::string moduleDir;

void removeModules()
{
    std::remove((moduleDir + "/lib/n.js").c_str());
    std::remove((moduleDir + "/lib").c_str());
    std::remove((moduleDir + "/m.js").c_str());
    std::remove(moduleDir.c_str());
}

void writeFile(const std::string& path, const char* text)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

qorhtml::ExtContext makeTable()
{
    qorhtml::ExtContext ext{};
    ext.version = qorhtml::kExtContextVersion;
    ext.setLanguage = [](void*, const std::string& code) { return code.size() == 2 ? 0 : -1; };
    ext.getLanguage = [](void*) { return std::string("en"); };
    ext.getText = [](void*, const std::string& key, const std::string& fallback) {
        return key == "k" ? std::string("(?js x?)") : fallback;
    };
    ext.getModuleDir = [](void*) { return moduleDir; };
    return ext;
}

qorhtml::ExtContext table;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    js::setCpuLimitMs(200);
    js::setHeapLimit(size_t(32) << 20);
    js::setLogCallback(quietLog, nullptr);
    // XMLHttpRequest reaches no network: a proxy that cannot be used ends every request at once
    ::setenv("http_proxy", "http://", 1);
    js::setHttpTimeoutMs(100);
    quietLog(qorhtml::kLogChannelGui);
    qorhtml::register_script_handler("js", runOnce, nullptr);
    char folder[] = "/tmp/fuzz_script.XXXXXX";
    if (::mkdtemp(folder)) {
        moduleDir = folder;
        ::mkdir((moduleDir + "/lib").c_str(), 0755);
        writeFile(moduleDir + "/m.js", "exports.n = require('./lib/n'); exports.v = 1;");
        writeFile(moduleDir + "/lib/n.js", "module.exports = require('../m').v;");
        std::atexit(removeModules);
    }
    table = makeTable();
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
    std::string text = "<?js go?>js x?><?var S?>";
    std::string errors, exitText;
    qorhtml::Catalog catalog;
    qorhtml::htmlSubstitute(text, values, &catalog, errors, exitText, &table);
    for (const auto& value : values) {
        if (value.first == "p" && input.size() > 0 && value.second == input.substr(1))
            continue; // the harness's own value, as it was given
        for (size_t at = value.second.find("<?"); at != std::string::npos;
             at = value.second.find("<?", at + 1))
            if (at + 3 < value.second.size() && (value.second[at + 2] | 0x20) == 'j' &&
                (value.second[at + 3] | 0x20) == 's')
                std::abort();
    }
    return 0;
}
