// Loads arbitrary bytes as a dialog. The first byte chooses the options (body only, which objects the
// back end declines or offers); the rest is split at the first zero byte into the HTML and a style sheet
// the engine starts from. The first load finds the cache of parsed sheets warm (with the sheets of the
// inputs before); its tree must be what a load after emptying the cache builds. The page is then drawn
// whole and in bands, each band's calls checked against the reference walk's, and the pushes and pops
// of clips and paint masks checked to balance.
#include "common/css/sheet_cache.h"
#include "common/stub/block_dump.h"
#include "common/stub/stub_backend.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Input {
    uint8_t options;
    std::string html;
    std::string css;
};

// Loads the page into a fresh engine with the options the input chose.
void loadInto(qorhtml::StubBackend& engine, const Input& in)
{
    engine.decline_inputs = in.options & 2;
    engine.decline_scroll_areas = in.options & 4;
    engine.offer_video = in.options & 8;
    engine.offer_audio = in.options & 16;
    engine.zoom = in.options & 32 ? 1.5f : 1.0f;
    if (!in.css.empty())
        engine.build_style_sheet(in.css, ".");
    engine.load(in.html, ".", in.options & 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Input in;
    in.options = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t separator = rest.find('\0');
    in.html = rest.substr(0, separator);
    in.css = separator == std::string::npos ? std::string() : rest.substr(separator + 1);

    qorhtml::StubBackend engine(240, 320);
    loadInto(engine, in);
    const std::string warm = qorhtml::dumpBlockTree(engine);
    {
        qorhtml::clear_sheet_cache();
        qorhtml::StubBackend cold(240, 320);
        loadInto(cold, in);
        if (qorhtml::dumpBlockTree(cold) != warm)
            std::abort();
    }
    // a new viewport lays everything out again; a negative one counts as 0
    const int width = in.options & 128 ? -5 : 100;
    engine.resize(width, 50);
    engine.draw(0, 0);

    // in bands, as a printer draws: each band's calls are the reference walk's
    qorhtml::StubBackend reference(240, 320);
    loadInto(reference, in);
    reference.resize(width, 50);
    for (int top = 0; top < 320; top += 40)
        if (engine.draw_band(top, 100, 40, false) != reference.draw_band(top, 100, 40, true))
            std::abort();
    // every push was popped, in order, and the walk nests none in another inside the band's clip
    if (engine.unbalanced || !engine.open_pushes().empty() || engine.max_depth > 2)
        std::abort();

    if (in.options & 64)
        engine.load(in.html, ".", !(in.options & 1));
    return 0;
}
