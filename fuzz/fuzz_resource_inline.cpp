// Runs the CSS and HTML inlining over any text. The first byte chooses a base
// folder: none, or one that holds a small PNG, so that both the kept and the
// replaced paths run.
#include "common/html/resource_inline.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const std::string& imageFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz_inline_XXXXXX";
        const char* made = mkdtemp(name);
        std::string dir = made ? made : "/nonexistent";
        if (std::FILE* f = std::fopen((dir + "/x.png").c_str(), "wb")) {
            std::fputs("\x89PNG\r\n\x1a\nrest", f);
            std::fclose(f);
        }
        return dir;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const std::string base = data[0] & 1 ? imageFolder() : std::string("/nonexistent");
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string css = text;
    qorhtml::inlineURLs(css, base);
    std::string html = text;
    qorhtml::inlineHtmlResources(html, base, base);
    return 0;
}
