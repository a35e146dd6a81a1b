// Application manifests, JSON or INI, beside a fixed application tree: the reader, the directory
// search, the flash directory and the start values.
#include "quiet_ask.h"
#include "viewer/files/manifest.h"

#include "common/fs/path.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace panelscope;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietAsk ask;
    const std::string& folder = fuzzFolder("fuzz_manifest");
    static const bool tree = [&folder] {
        // the application "shop" with a model directory and its dialog
        ::mkdir((folder + "/shop").c_str(), 0700);
        ::mkdir((folder + "/shop/K480").c_str(), 0700);
        if (FILE* f = std::fopen((folder + "/shop/K480/main.html").c_str(), "wb"))
            std::fclose(f);
        return true;
    }();
    (void)tree;
    const std::string path = folder + "/app.mft";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written)
        return 0;

    Manifest manifest;
    if (!read_manifest(path, manifest, ask))
        return 0;
    if (manifest.desktop.empty() || manifest.id.find_first_of("/\\") != std::string::npos)
        __builtin_trap();
    ApplicationDirs dirs;
    if (locate_application(path, manifest, "K480", "240x320C15T", dirs, ask)) {
        // everything found lies below the manifest's folder, the dialog aside (opening it is the job)
        if (dirs.base.compare(0, folder.size(), folder) != 0 ||
            dirs.flash != qorhtml::joinPath(folder + "/flash", manifest.id))
            __builtin_trap();
    }
    if (application_values(manifest, qorhtml::joinPath(folder, manifest.id)).at("hb_terminalSerialNo") !=
        "00000000000")
        __builtin_trap();
    return 0;
}
