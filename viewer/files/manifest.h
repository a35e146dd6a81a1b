#pragma once

#include <map>
#include <string>

namespace panelscope {

class Ask;

// Application manifests (".mft"): JSON, or INI when the file is not JSON, naming the application
// id, its version and the dialog shown on the desktop.
struct Manifest {
    std::string id;      // "application"/"id": the application's directory beside the manifest
    std::string version; // "application"/"version"
    std::string desktop; // "desktop"/"file": the desktop dialog, relative to the resource directory
};

// The directories of a located application.
struct ApplicationDirs {
    std::string base;       // M/ID: confApp.json, confOwner.json; the dialogs' restricted directory
    std::string resources;  // M/ID/model-id, else M/ID/display-code, else M/ID/default
    std::string flash;      // M/flash/ID: the application's writable files
    std::string desktop;    // the desktop dialog in the resource directory
    std::string stylesheet; // app.css in the resource directory
};

// Reads a manifest: the JSON form when the file parses as JSON (a JSON manifest without "desktop"
// never falls back to INI), else the INI form. Alerts and false when the file does not exist
// ("File %s does not exist"), cannot be read as either ("Cannot read manifest %s,\nfile cannot be
// read or contains errors"), names no desktop dialog ("The manifest lacks an HTML dialog for the
// desktop"), or names an application id that is not a single directory name.
bool read_manifest(const std::string& path, Manifest& manifest, Ask& ask);

// Finds the directories of the application of a manifest read from `manifest_path` for the device
// with that model id and display code (empty ones are not tried), creating the flash
// directory and its parent when missing. Alerts and false when there is no resource directory,
// the flash directory cannot be made, or the desktop dialog is missing.
bool locate_application(const std::string& manifest_path, const Manifest& manifest,
                        const std::string& model_id, const std::string& display_code, ApplicationDirs& dirs,
                        Ask& ask);

// The values region 0 starts with: "hb_appId", "hb_appVersion", "hb_terminalSerialNo" (eleven
// zeros), and "hb_confApp" and "hb_confOwner" with the whole text of confApp.json and
// confOwner.json of the base directory where they can be read.
std::map<std::string, std::string> application_values(const Manifest& manifest, const std::string& base_dir);

// The main window title in application mode: " (HB App Mode)" appended unless the title already
// holds " (".
std::string app_mode_title(const std::string& title);

} // namespace panelscope
