// The service's gui.ini as a display's resource directory holds it: the settings read into the
// display's properties, and the [layout] section read into the regions of a layout request.
#include "ipc/json.h"
#include "service/display_properties.h"
#include "service/display_queries.h"
#include "service/properties.h"
#include "service/property_ids.h"
#include "service/request.h"
#include "service/transport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string gIni; // <temp>/www/K480/gui.ini, an absolute path
size_t gRegions = 0;
bool gSent = false;

// Takes the layout request apart instead of sending it; the display is a K480.
class LayoutTransport : public qorgui::Transport {
public:
    int displayCount() override { return 1; }
    int send(int, const qorgui::Request& request) override
    {
        gSent = true;
        const qoripc::JSObject& regions = request.own("region");
        gRegions = regions.getKind() == qoripc::JSObject::kArray ? regions.elements.size() : 0;
        return -14;
    }
    int terminalInfo(int, qoripc::JSObject& info) override
    {
        info.parse(R"({"result":0,"model":"K480"})");
        return 0;
    }
};

void removeTree()
{
    unlink(gIni.c_str());
    // <temp>/www/K480, <temp>/www, <temp>
    std::string dir = gIni;
    for (int level = 0; level < 3; ++level) {
        dir.erase(dir.rfind('/'));
        rmdir(dir.c_str());
    }
}

void setUp()
{
    char pattern[] = "/tmp/fuzz_gui_ini.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        std::abort();
    const std::string www = std::string(dir) + "/www";
    mkdir(www.c_str(), 0700);
    mkdir((www + "/K480").c_str(), 0700);
    gIni = www + "/K480/gui.ini";
    std::atexit(removeTree);
    qorgui::setTransport(std::make_shared<LayoutTransport>());
    // The display's directories name the temporary tree by absolute paths: the working folder stays
    // where libFuzzer was started, so that it reads a corpus given by a relative path and writes new
    // inputs there. The default directory holds no gui.ini.
    if (qorgui::uiSetPropertyString(0, qorgui::UI_PROP_RESOURCE_PATH, www + "/K480") != 0 ||
        qorgui::uiSetPropertyString(0, qorgui::UI_PROP_DEFAULT_PATH, www + "/default") != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (setUp(), true);
    (void)ready;
    if (FILE* f = std::fopen(gIni.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    qorgui::uiReadConfig(0);
    gSent = false;
    gRegions = 0;
    const int result = qorgui::uiLayoutFromIni(0, "layout");
    // a layout goes out only with regions, and never more regions than the file has lines
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' || data[i] == '\r';
    if ((result == 0) != gSent || (gSent && (gRegions == 0 || gRegions > lines)))
        std::abort();
    return 0;
}
