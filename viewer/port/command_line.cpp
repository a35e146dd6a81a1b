/*
 * Scans the arguments into a CommandLine and builds the texts and JSON that go with it. For each
 * argument the scan tries its own options, then the toolkit's parser, and last takes it as the
 * dialog path. forward_request turns the result into the request for a running instance, and
 * reply_model reads what comes back.
 */
#include "command_line.h"

#include "common/base/format.h"
#include "common/fs/path.h"
#include "ipc/json.h"

#include <cstring>

namespace panelscope {

namespace {

// Gives the member that stores the option's value, or null for other arguments. The caller writes
// through the pointer, so a repeated option keeps its last value.
std::optional<std::string>* valueOption(CommandLine& line, const char* arg)
{
    if (std::strcmp(arg, "--device") == 0)
        return &line.device;
    if (std::strcmp(arg, "--config") == 0)
        return &line.config;
    if (std::strcmp(arg, "--region") == 0)
        return &line.region;
    if (std::strcmp(arg, "--screenshot") == 0)
        return &line.screenshot;
    return nullptr;
}

} // namespace

CommandLineAction scan_command_line(int argc, char** argv, const ToolkitArgParser& toolkit, CommandLine& line)
{
    int i = 1;
    while (i < argc) {
        const char* arg = argv[i] ? argv[i] : "";
        if (std::strcmp(arg, "--check-terminal") == 0) {
            line.check_terminal = true;
            ++i;
            continue;
        }
        if (std::strcmp(arg, "--version") == 0)
            return CommandLineAction::Version;
        // A value option as the last argument skips this and ends as Usage unless the toolkit
        // takes it. The value is not examined: "--device --version" stores "--version" as the
        // device.
        if (i + 1 < argc) {
            if (std::optional<std::string>* option = valueOption(line, arg)) {
                *option = argv[i + 1] ? argv[i + 1] : "";
                i += 2;
                continue;
            }
        }
        // The toolkit moves the index itself, so it is put back and the returned count added once:
        // from 3 with two arguments taken, it goes to 5, not 7.
        const int before = i;
        const int taken = toolkit ? toolkit(argc, argv, i) : 0;
        i = before;
        if (taken > 0) {
            line.toolkit_options = true;
            i += taken;
            continue;
        }
        // Only the last argument can be the path. An empty one passes this test and becomes an
        // empty url, which forward_request leaves out.
        if (i + 1 < argc || arg[0] == '-')
            return CommandLineAction::Usage;
        line.url = arg;
        break;
    }
    return CommandLineAction::Run;
}

std::string usage_text(const std::string& program, const std::string& toolkit_help)
{
    std::string text;
    qorhtml::format(text,
                    "Usage: %s [options] <url>\nOptions are:\n --device <device.def>\n --config <gui.ini>\n"
                    " --region <id>\n --screenshot <out-file>\n --check-terminal\n --version\n\n"
                    "Display options are:\n%s\n",
                    program.c_str(), toolkit_help.c_str());
    return text;
}

std::string version_text(const std::string& device, const std::string& config)
{
    std::string text;
    qorhtml::format(text, "Version: %d.%d.%d%s\nDevice: %s\nConfig: %s\n", 2, 20, 1, "", device.c_str(),
                    config.c_str());
    return text;
}

qoripc::JSObject forward_request(const CommandLine& line, const std::string& cwd)
{
    qoripc::JSObject request;
    if (line.device)
        request("device") = qorhtml::joinPath(cwd, *line.device);
    if (line.config)
        request("config") = qorhtml::joinPath(cwd, *line.config);
    if (line.region)
        request("region") = *line.region;
    // An empty name is sent too, and parse_command_port_request keeps it, unlike an empty device,
    // config, region or url.
    if (line.screenshot)
        request("screenshot") = *line.screenshot;
    if (line.check_terminal)
        request("check_terminal") = true;
    // an empty path shows nothing locally; made absolute it would name the working directory
    if (line.url && !line.url->empty())
        request("url") = qorhtml::joinPath(cwd, *line.url);
    return request;
}

std::optional<std::string> reply_model(const std::string& payload)
{
    qoripc::JSObject reply;
    reply.parse(payload.c_str());
    const qoripc::JSObject& value = reply;
    // Asked first, so that a reply without a model stays distinct from one whose model is an empty
    // text.
    if (!value.exists("model"))
        return std::nullopt;
    return value("model").getString();
}

} // namespace panelscope
