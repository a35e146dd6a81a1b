#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qoripc {
class JSObject;
}

namespace panelscope {

// The command line of panelscope: --device, --config, --region, --screenshot, --check-terminal,
// --version, the toolkit's display options and a final dialog path.

struct CommandLine {
    std::optional<std::string> device;
    std::optional<std::string> config;
    std::optional<std::string> region;
    std::optional<std::string> screenshot;
    std::optional<std::string> url;
    bool check_terminal = false;
    bool toolkit_options = false; // the toolkit accepted at least one argument
};

// What the scan decided.
enum class CommandLineAction {
    Run,     // start (or hand the request to the running instance)
    Version, // print the version text and exit with 0
    Usage,   // print the usage text and exit with 1
};

// The toolkit's own argument parser (Fl::arg on the desktop): looks at argv[i], returns the
// number of arguments it accepted (0 when none) and advances i by that number.
using ToolkitArgParser = std::function<int(int argc, char** argv, int& i)>;

// Scans the arguments from index 1. "--version" ends the scan at once; an argument that neither
// the scan nor the toolkit accepts is the dialog path when it is the last one and does not start
// with "-", else the usage text is due. A value option without its value counts as unaccepted.
CommandLineAction scan_command_line(int argc, char** argv, const ToolkitArgParser& toolkit,
                                    CommandLine& line);

// "Usage: %s [options] <url>\nOptions are: ..." with the program name and the toolkit's help text.
std::string usage_text(const std::string& program, const std::string& toolkit_help);

// "Version: 2.20.1\nDevice: %s\nConfig: %s\n" with the device and configuration of the settings.
std::string version_text(const std::string& device, const std::string& config);

// The request a second start sends to the running instance: device, config and url made absolute
// against `cwd`, region and screenshot unchanged, check_terminal true when set. Without any of them
// the value stays null (its text is "null").
qoripc::JSObject forward_request(const CommandLine& line, const std::string& cwd);

// The "model" member of the running instance's reply, as text; nothing when the payload has none.
std::optional<std::string> reply_model(const std::string& payload);

} // namespace panelscope
