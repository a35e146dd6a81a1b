// The viewer's reading of a gui.ini and its [layout]: the sections from a file, and the input as a
// layout body rebuilt into a region table with a stand-in for the toolkit's groups.
#include "quiet_ask.h"
#include "viewer/files/gui_config.h"
#include "viewer/files/region_layout.h"
#include "viewer/files/region_view.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

using namespace panelscope;

namespace {

void rebuild(const std::string& body, QuietAsk& ask)
{
    std::vector<RegionView> table(3);
    int current = 2;
    size_t groups = 0;
    static char storage;
    const LayoutParse parse = parse_layout(body);
    const LayoutOutcome outcome = apply_layout(
        "gui.ini", body, 10, 75, 240, 320, table, current,
        [&groups](const RegionBox& box) {
            if (box.w < 0 || box.h < 0)
                __builtin_trap();
            ++groups;
            return reinterpret_cast<Fl_Group*>(&storage);
        },
        ask);
    // one record per line (one for no lines), a group for each line read, a valid current index
    const size_t records = parse.records ? parse.records : 1;
    const size_t read = parse.records ? parse.lines.size() : 1;
    if (table.size() != records || groups != read || outcome.chooser_ids.size() != read || current < 0 ||
        static_cast<size_t>(current) >= table.size())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietAsk ask;
    static const int fd = ::memfd_create("fuzz_config_file", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    rebuild(input, ask);

    ViewerConfig config;
    std::string layout;
    if (!read_config_sections(path, config, layout, ask))
        return 0;
    if (config.dialog_font_size < 1)
        __builtin_trap();
    rebuild(layout, ask);
    return 0;
}
