// Device definition files: the reader, then the layout of the window, display and keys for a
// picture whose size the input's first bytes choose.
#include "quiet_ask.h"
#include "viewer/files/device_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

using namespace panelscope;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietAsk ask;
    static const int fd = ::memfd_create("fuzz_device_file", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (size < 4)
        return 0;
    const int width = data[0] << 8 | data[1];
    const int height = data[2] << 8 | data[3];
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, data + 4, size - 4, 0) != static_cast<ssize_t>(size - 4))
        return 0;
    DeviceDefinition device;
    if (!read_device_definition(path, device, ask))
        return 0;
    display_code_for_model(device.model_id);
    const DeviceLayout layout = layout_device(device, width, height, ask);
    const int right = layout.shape.x + width;
    const int bottom = 75 + height;
    // whatever the file says, what is shown stays inside the window's picture bounds
    for (const Placement& p : layout.keys) {
        if (p.shown && (p.w < 0 || p.h < 0 || p.x + p.w > layout.shape.x + right || p.y + p.h > 75 + bottom))
            __builtin_trap();
    }
    return 0;
}
