#include "common/base/log.h"
#include "common/catalog.h"
#include "quiet_log.h"
#include "template/ext_context.h"
#include "template/html_substitute.h"
#include "template/script_handler.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

// Input: "key=value" lines, a line "%%", then the template (no "%%" line: all template). The first
// byte picks the hook table: bit 0 application mode, bits 1-2 the version minus 1, bit 3 no table.
// The configuration folder holds small files, one including itself once and one twice; the
// catalog holds a few texts. A handler "nest" expands its argument as a template of its own.

namespace {

using Values = std::map<std::string, std::string>;

std::string configDir;
bool appMode = false;
thread_local int nestDepth = 0;

std::string getConfigDir(void*)
{
    return configDir;
}

bool isAppMode(void*)
{
    return appMode;
}

void writeFile(const std::string& path, const std::string& content)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

bool nest(void* data, const std::string& args, Values& values, std::string& out, std::string& err,
          std::string& exitText, const qorhtml::ExtContext* ctx)
{
    if (nestDepth >= 3) {
        out = args;
        return true;
    }
    ++nestDepth;
    out = args;
    std::string innerExit;
    const bool ok = qorhtml::htmlSubstitute(out, values, data, err, innerExit, ctx);
    --nestDepth;
    return ok;
}

const char* const kFiles[] = {"row.html", "self.html", "twice.html", "texts.ctlg"};

// The configuration folder goes when the fuzzer ends.
void removeConfigDir()
{
    for (const char* name : kFiles)
        ::unlink((configDir + "/" + name).c_str());
    ::rmdir(configDir.c_str());
}

qorhtml::Catalog* setUp()
{
    char pattern[] = "/tmp/fuzz_template.XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    configDir = pattern;
    std::atexit(removeConfigDir);
    writeFile(configDir + "/row.html", "<li><?var name?></li><?ifeq n 1 (b)one(/b)?>");
    writeFile(configDir + "/self.html", "s<?include self.html?>");
    writeFile(configDir + "/twice.html", "<?include twice.html?><?include twice.html?>");
    writeFile(configDir + "/texts.ctlg", "TITLE=Greeting\nA=(b)x(/b)\nKEY=<?var name?>\n");
    // missing catalog texts are logged
    quietLog(qorhtml::kLogChannelGui);
    static qorhtml::Catalog catalog;
    if (!catalog.load(configDir + "/texts.ctlg"))
        std::abort();
    qorhtml::register_script_handler("nest", nest, nullptr);
    return &catalog;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qorhtml::Catalog* const catalog = setUp();
    if (size == 0)
        return 0;
    const unsigned flags = data[0];
    std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);

    Values values;
    std::string text = input;
    const size_t mark = input.find("%%\n");
    if (mark != std::string::npos && (mark == 0 || input[mark - 1] == '\n')) {
        text = input.substr(mark + 3);
        size_t from = 0;
        while (from < mark) {
            size_t end = input.find('\n', from);
            if (end == std::string::npos || end > mark)
                end = mark;
            const std::string line = input.substr(from, end - from);
            const size_t eq = line.find('=');
            values[line.substr(0, eq)] = eq == std::string::npos ? "" : line.substr(eq + 1);
            from = end + 1;
        }
    }

    appMode = flags & 1;
    qorhtml::ExtContext ctx{};
    ctx.version = int((flags >> 1) & 3) + 1;
    ctx.isAppMode = isAppMode;
    ctx.getConfigDir = getConfigDir;

    const size_t before = text.size();
    std::string errors, exitText;
    const bool ok =
        qorhtml::htmlSubstitute(text, values, catalog, errors, exitText, flags & 8 ? nullptr : &ctx);
    // The text never grows beyond its bound; the built-ins report errors only when they fail and
    // never set an exit text.
    if (text.size() > before + qorhtml::kMaxSubstitutionGrowth)
        std::abort();
    if (!exitText.empty() || (ok && !errors.empty()))
        std::abort();
    if (!errors.empty() && errors.back() != '\n')
        std::abort();
    return 0;
}
