// The viewer's screenshots and its second start. A screenshot draws the display group with its
// dialog off-screen, reads it back and writes the PNG: at the sample terminal's 240 x 320 and at
// 800 x 480. show_region of the sample dialogs until their first drawing. A second
// start is a whole process, from its launch until it has handed its command line to the running
// instance and ended. Both need a display: run through scripts/with-xvfb.sh.
#include "common/image/png_io.h"
#include "support/loopback_socket.h"
#include "viewer/app/device_window.h"
#include "viewer/app/main_window.h"
#include "viewer/app/open_request.h"
#include "viewer/app/screenshot.h"
#include "viewer/app/show_region.h"
#include "viewer/png_file.h"
#include "viewer/region_view.h"
#include "viewer/viewer_state.h"

#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Shared_Image.H>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool haveDisplay(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return true;
    state.SkipWithError("needs an X display (scripts/with-xvfb.sh)");
    return false;
}

std::string workDir()
{
    static std::string dir;
    if (dir.empty()) {
        char name[] = "/tmp/bench_viewer.XXXXXX";
        dir = ::mkdtemp(name) ? name : "/tmp";
    }
    return dir;
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A device whose display is w x h over a plain picture, showing the sample menu dialog.
void buildViewer(int w, int h)
{
    const std::string dir = workDir();
    qorhtml::matrix<qorhtml::RGBA> picture(static_cast<unsigned>(w + 40), static_cast<unsigned>(h + 40));
    std::string png;
    qorhtml::writePNG(png, picture);
    writeFile(dir + "/shape.png", png);
    writeFile(dir + "/bench.def", "[terminal]\nimage=" + dir +
                                      "/shape.png\n[terminal_display]\nx_pos=20\ny_pos=20\n"
                                      "width=" +
                                      std::to_string(w) + "\nheight=" + std::to_string(h) + "\n");
    fl_register_images();
    build_main_window();
    main_window->show();
    read_device_file(dir + "/bench.def");
    install_default_region();
    const std::string page = std::string(QOR_SOURCE_DIR) + "/tests/data/dialogs/menu.html";
    open_request(nullptr, nullptr, nullptr, &page);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(main_window->shown() && main_window->visible() && !main_window->damage()) &&
           std::chrono::steady_clock::now() < deadline)
        Fl::wait(0.01);
}

void BM_Screenshot(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    buildViewer(w, h);
    const std::string target = workDir() + "/shot.png";
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    for (auto _ : state) {
        capture_display_group(rgb, width, height);
        write_png_file(target, rgb.data(), width, height);
    }
    state.counters["pixels"] = width * height;
    destroy_main_window();
    regions.clear();
    Fl::wait(0);
}
BENCHMARK(BM_Screenshot)->Args({240, 320})->Args({800, 480})->Unit(benchmark::kMillisecond);

pid_t start(const std::vector<std::string>& args)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

bool listening(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // an empty connection: the instance reads no frame and closes it
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// A second start with a dialog path, launch to exit, against a running instance.
void BM_SecondStart(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    const std::string dir = workDir();
    ::setenv("APPDATA", dir.c_str(), 1);
    const int port = qortest::LoopbackSocket(qortest::LoopbackSocket::kNotListening).port();
    ::setenv("QOR_COMMAND_PORT", std::to_string(port).c_str(), 1);
    writeFile(dir + "/page.html", "<p>x</p>");
    const pid_t instance =
        start({PANELSCOPE, "--device", std::string(QOR_SOURCE_DIR) + "/viewer/data/k480_shape.def"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!listening(port) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (auto _ : state) {
        int status = 0;
        ::waitpid(start({PANELSCOPE, dir + "/page.html"}), &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the second start failed");
    }
    ::kill(instance, SIGTERM);
    ::waitpid(instance, nullptr, 0);
}
BENCHMARK(BM_SecondStart)->Unit(benchmark::kMillisecond);

// show_region of each sample dialog (test data, template pass, barcodes, the widget built) until
// its first drawing, with pc_statistics split into style sheet, document and drawing.
double millis(const qorhtml::TimeSpec& span)
{
    return static_cast<double>(span.sec) * 1e3 + span.nsec / 1e6;
}

void BM_ShowRegion(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    static const char* const kDialogs[] = {"amount",  "choices", "keypad",  "menu",
                                           "message", "pin",     "receipt", "summary"};
    const std::string name = kDialogs[state.range(0)];
    buildViewer(240, 320);
    regions[0].url = std::string(QOR_SOURCE_DIR) + "/tests/data/dialogs/" + name + ".html";
    regions[0].basedir = std::string(QOR_SOURCE_DIR) + "/tests/data/dialogs";
    double css = 0, html = 0, draw = 0;
    for (auto _ : state) {
        show_region(0, kShowLocal);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pc_statistics.draw.sec == 0 && std::chrono::steady_clock::now() < deadline)
            Fl::wait(0.001);
        css += millis(pc_statistics.css - pc_statistics.start);
        html += millis(pc_statistics.html - pc_statistics.css);
        draw += millis(pc_statistics.draw - pc_statistics.html);
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(name);
    state.counters["css_ms"] = css / n;
    state.counters["html_ms"] = html / n;
    state.counters["draw_ms"] = draw / n;
    state.counters["total_ms"] = (css + html + draw) / n;
    destroy_main_window();
    regions.clear();
    Fl::wait(0);
}
BENCHMARK(BM_ShowRegion)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

} // namespace
