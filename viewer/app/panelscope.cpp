#include "panelscope.h"

#include "command_port_server.h"
#include "common/base/ini_file.h"
#include "common/base/log.h"
#include "config_file.h"
#include "device_window.h"
#include "fltk_ask.h"
#include "gui/widgets/timer.h"
#include "ipc/ipc.h"
#include "ipc/json.h"
#include "main_window.h"
#include "open_request.h"
#include "screenshot.h"
#include "script/jsproc.h"
#include "service/transport.h"
#include "service/ui_adapt.h"
#include "template/script_handler.h"
#include "terminal_connect.h"
#include "viewer.h"
#include "viewer/files/viewer_settings.h"
#include "viewer/port/command_line.h"
#include "viewer/port/command_port.h"
#include "viewer_hooks.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Shared_Image.H>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace panelscope {

namespace {

constexpr double kReloadSeconds = 5.0;
constexpr double kScreenshotDelay = 0.1;

int toolkitArg(int argc, char** argv, int& i)
{
    return Fl::arg(argc, argv, i);
}

const std::string* pointer(const std::optional<std::string>& text)
{
    return text ? &*text : nullptr;
}

[[noreturn]] void printVersion()
{
    const IniFile& settings = viewer_settings();
    std::fputs(version_text(settings.get("Config", "default_device", "k480_shape.def"),
                            settings.get("Config", "default_config", ""))
                   .c_str(),
               stdout);
    std::fflush(stdout);
    std::exit(0);
}

int checkTerminal()
{
    qoripc::JSObject info;
    const int result = qorgui::uiGetTerminalInfo(0, info);
    const qoripc::JSObject& reply = info;
    std::printf("%s\n", result != 0 ? "none" : reply("model").getString().c_str());
    std::fflush(stdout);
    return 0;
}

// The first instance: the window, the device and the first dialog, then the event loop.
int runInstance(Viewer& viewer, int argc, char** argv, const CommandLine& line,
                void (*window_built)(Fl_Window*))
{
    qoripc::TCP port;
    // a port taken by another program leaves the viewer without a command port, silently
    const bool listen_ok = port.listen(command_port_number(), "127.0.0.1");
    CommandPortServer server(viewer, port);
    fl_register_images();
    Fl::lock();

    build_main_window(viewer);
    if (window_built)
        window_built(viewer.main_window);
    viewer.main_window->show(argc, argv);

    // a start that writes a screenshot may run unattended: a box about its device would hold the
    // start, and the screenshot, until a person closed it
    viewer.device_reports = line.screenshot ? DeviceReports::StderrOnly : DeviceReports::Boxes;
    viewer.device_path = viewer_settings().get("Config", "default_device", "k480_shape.def");
    // a device named on the command line comes next: only its own problems are told
    read_device_file(viewer, viewer.device_path, line.device ? DeviceAlerts::Silent : DeviceAlerts::Shown);
    viewer.config_path = viewer_settings().get("Config", "default_config", "");
    install_default_region(viewer);
    qorhtml::register_script_handler("js", js::processScript, nullptr);
    install_script_sinks();
    // no configuration chosen yet: the default region stays, without a "Cannot read file" alert
    if (!viewer.config_path.empty())
        read_config_file(viewer, viewer.config_path);

    open_request(viewer, pointer(line.device), pointer(line.config), pointer(line.region), pointer(line.url));
    // a device asked for later (File/Select Device, the command port) has its boxes again
    if (line.screenshot)
        viewer.device_reports = DeviceReports::BoxesAndStderr;

    if (listen_ok)
        server.start();
    qorgui::add_timeout(kReloadSeconds, reload_timer_cb, &viewer);
    if (line.screenshot)
        write_screenshot_later(viewer, kScreenshotDelay, *line.screenshot);
    const int result = Fl::run();
    server.stop();
    return result;
}

} // namespace

int panelscope_main(int argc, char** argv, void (*window_built)(Fl_Window*))
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGui);
    // questions and alerts on the screen before anything can ask
    static FltkAsk ask;
    set_viewer_ask(&ask);
    // a peer that goes away while it is answered must not end the viewer
    std::signal(SIGPIPE, SIG_IGN);

    CommandLine line;
    switch (scan_command_line(argc, argv, toolkitArg, line)) {
    case CommandLineAction::Usage:
        std::fputs(usage_text(argc > 0 && argv[0] ? argv[0] : "panelscope", Fl::help).c_str(), stderr);
        return 1;
    case CommandLineAction::Version:
        printVersion();
    case CommandLineAction::Run:
        break;
    }
    if (!line.toolkit_options) {
        // the toolkit then counts the command line as read and does not parse it again at show()
        char empty[] = "";
        char* dummy[] = {empty, empty, nullptr};
        int i = 1;
        Fl::arg(2, dummy, i);
    }
    // the program's state, handed to its windows and commands (the window's Quit ends the process
    // with it in place)
    Viewer viewer;
    install_terminal_transport(viewer);
    qorhtml::dbgLog("panelscope", __LINE__, qorhtml::kLogInfo,
                    "**** Startup: PanelScope %d.%d.%d %s %s ****\n", 2, 20, 1, __DATE__, __TIME__);

    {
        // a program of another user on the port is no instance of ours: it is told nothing, and
        // this start goes on as the first (its own listen then fails)
        qoripc::TCP link;
        if (link.connect("127.0.0.1", command_port_number(), -1) && command_port_is_ours(link))
            return command_port_client(line, link);
    }
    if (line.check_terminal)
        return checkTerminal();
    return runInstance(viewer, argc, argv, line, window_built);
}

} // namespace panelscope
