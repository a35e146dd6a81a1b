// Loads arbitrary bytes as a dialog. The first byte chooses the options (body only, which objects the
// back end declines or offers); the rest is split at the first zero byte into the HTML and a style sheet
// the engine starts from.
#include "common/stub/block_dump.h"
#include "common/stub/stub_backend.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    uint8_t options = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t separator = rest.find('\0');
    std::string html = rest.substr(0, separator);
    std::string css = separator == std::string::npos ? std::string() : rest.substr(separator + 1);

    qorhtml::StubBackend engine(240, 320);
    engine.decline_inputs = options & 2;
    engine.decline_scroll_areas = options & 4;
    engine.offer_video = options & 8;
    engine.offer_audio = options & 16;
    engine.zoom = options & 32 ? 1.5f : 1.0f;
    if (!css.empty())
        engine.build_style_sheet(css, ".");
    engine.load(html, ".", options & 1);
    qorhtml::dumpBlockTree(engine);
    // a new viewport lays everything out again; a negative one counts as 0
    engine.resize(options & 128 ? -5 : 100, 50);
    engine.draw(0, 0);
    if (options & 64)
        engine.load(html, ".", !(options & 1));
    return 0;
}
