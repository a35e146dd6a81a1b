/*
 * Turns an application manifest into what the viewer needs to run it. read_manifest yields the id,
 * version and desktop dialog; locate_application uses them with the device's model id and display
 * code to choose directories; application_values then builds the starting values from the manifest
 * and the base directory. The two steps that can fail fill a local result and assign the caller's
 * object only on success, so a failure leaves it as it was.
 */
#include "manifest.h"

#include "ask.h"
#include "common/base/ini_file.h"
#include "common/fs/path.h"
#include "common/fs/read_file.h"
#include "ipc/json.h"

#include <sys/stat.h>

#include <cerrno>

namespace panelscope {

namespace {

// Configuration texts handed to dialogs as values; a larger file is not read.
constexpr size_t kMaxConfigFile = 64 * 1024 * 1024;

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool makeDirectory(const std::string& path)
{
    // EEXIST counts as success because another process may create the directory between the check
    // and mkdir. Only one level is made, so the parent has to exist first.
    return exists(path) || ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

// An id names one directory beside the manifest: no separators, not "." or "..".
bool plainDirectoryName(const std::string& id)
{
    return id.find_first_of("/\\") == std::string::npos && id != "." && id != "..";
}

// The text of member `inner` of member `outer`; a non-string as its JSON text, a missing one empty.
std::string memberText(const qoripc::JSObject& json, const char* outer, const char* inner)
{
    const qoripc::JSObject& object = json(outer);
    return object.exists(inner) ? object(inner).getString() : std::string();
}

} // namespace

bool read_manifest(const std::string& path, Manifest& manifest, Ask& ask)
{
    if (!exists(path)) {
        alert_format(ask, "File %s does not exist", path.c_str());
        return false;
    }
    Manifest read;
    qoripc::JSObject json;
    if (qorhtml::readJSON(json, path)) {
        read.id = memberText(json, "application", "id");
        read.version = memberText(json, "application", "version");
        read.desktop = memberText(json, "desktop", "file");
    } else {
        const IniFile ini(path);
        // Any nonzero errorLine is refused, both the -1 of an unreadable file and the line number
        // of a syntax error; a gui.ini with a syntax error is still used.
        if (ini.errorLine != 0) {
            alert_format(ask, "Cannot read manifest %s,\nfile cannot be read or contains errors",
                         path.c_str());
            return false;
        }
        read.id = ini.get("application", "id", "");
        read.version = ini.get("application", "version", "");
        read.desktop = ini.get("desktop", "file", "");
    }
    if (read.desktop.empty()) {
        ask.alert("The manifest lacks an HTML dialog for the desktop");
        return false;
    }
    // The id is later joined into the base and flash paths, where a separator or ".." would lead
    // out of the manifest's directory.
    if (!plainDirectoryName(read.id)) {
        alert_format(ask, "Invalid application id %s in %s", read.id.c_str(), path.c_str());
        return false;
    }
    manifest = std::move(read);
    return true;
}

bool locate_application(const std::string& manifest_path, const Manifest& manifest,
                        const std::string& model_id, const std::string& display_code, ApplicationDirs& dirs,
                        Ask& ask)
{
    const std::string top = qorhtml::dirName(manifest_path);
    ApplicationDirs found;
    // With a manifest "/apps/shop.mft" and id "shop", the base is "/apps/shop" and the flash
    // directory "/apps/flash/shop".
    found.base = qorhtml::joinPath(top, manifest.id);
    const std::string byModel = qorhtml::joinPath(found.base, model_id);
    const std::string byCode = qorhtml::joinPath(found.base, display_code);
    const std::string byDefault = qorhtml::joinPath(found.base, "default");
    // an empty model id or display code would name the base directory itself
    if (!model_id.empty() && exists(byModel))
        found.resources = byModel;
    else if (!display_code.empty() && exists(byCode))
        found.resources = byCode;
    else if (exists(byDefault))
        found.resources = byDefault;
    else {
        alert_format(ask, "Resource directory does not exist, please provide\n%s,\n%s or\ndefault",
                     byModel.c_str(), byCode.c_str());
        return false;
    }
    // Writable files live beside the application's directory rather than in it. The shared "flash"
    // parent is made first, since makeDirectory creates a single level.
    const std::string flashTop = qorhtml::joinPath(top, "flash");
    found.flash = qorhtml::joinPath(flashTop, manifest.id);
    if (!makeDirectory(flashTop)) {
        alert_format(ask, "Cannot create directory %s", flashTop.c_str());
        return false;
    }
    if (!makeDirectory(found.flash)) {
        alert_format(ask, "Cannot create directory %s", found.flash.c_str());
        return false;
    }
    // Checked after the flash directories are made, so a missing dialog gives false but leaves
    // those directories on disk.
    found.desktop = qorhtml::joinPath(found.resources, manifest.desktop);
    if (!exists(found.desktop)) {
        alert_format(ask, "File %s not found\n", found.desktop.c_str());
        return false;
    }
    // The stylesheet's existence is not checked, so a caller may receive a path to a file that is
    // not there.
    found.stylesheet = qorhtml::joinPath(found.resources, "app.css");
    dirs = std::move(found);
    return true;
}

std::map<std::string, std::string> application_values(const Manifest& manifest, const std::string& base_dir)
{
    std::map<std::string, std::string> values;
    values["hb_appId"] = manifest.id;
    values["hb_appVersion"] = manifest.version;
    values["hb_terminalSerialNo"] = "00000000000";
    std::string text;
    // A file that cannot be read leaves its key out of the map altogether, which differs from a
    // key with empty text.
    if (qorhtml::readWholeFile(qorhtml::joinPath(base_dir, "confApp.json"), text, kMaxConfigFile))
        values["hb_confApp"] = text;
    if (qorhtml::readWholeFile(qorhtml::joinPath(base_dir, "confOwner.json"), text, kMaxConfigFile))
        values["hb_confOwner"] = text;
    return values;
}

std::string app_mode_title(const std::string& title)
{
    // "K480" becomes "K480 (HB App Mode)"; passing that result in again returns it unchanged, so
    // the suffix is not doubled.
    if (title.find(" (") != std::string::npos)
        return title;
    return title + " (HB App Mode)";
}

} // namespace panelscope
