#include "console.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Text_Display.H>

#include <thread>

namespace panelscope {

namespace {

// Made on first use (on the toolkit's thread) and kept to the end of the process.
Console* theConsole = nullptr;
std::thread::id toolkitThread;

Console& owner(Fl_Widget* button)
{
    return *static_cast<Console*>(button->window()->user_data());
}

} // namespace

Console::Console()
{
    window = new Fl_Double_Window(640, 500, "Console");
    window->user_data(this);
    display = new Fl_Text_Display(10, 10, 620, 445);
    display->buffer(&buffer);
    auto* clear = new Fl_Button(10, 465, 55, 25, "Clear");
    clear->callback(clear_cb);
    auto* close = new Fl_Button(575, 465, 55, 25, "Close");
    close->callback(close_cb);
    window->end();
    window->resizable(display);
}

Console::~Console()
{
    // the display must let go of the buffer, a member destroyed after this body
    delete window;
}

void Console::show()
{
    window->show();
}

void Console::append(const char* text)
{
    if (!text)
        return;
    buffer.append(lines_.append(text).c_str());
}

void Console::clear_cb(Fl_Widget* button, void*)
{
    Console& console = owner(button);
    console.buffer.text("");
    console.lines_.clear();
}

void Console::close_cb(Fl_Widget* button, void*)
{
    owner(button).window->hide();
}

Console* console()
{
    return theConsole;
}

Console& open_console()
{
    if (!theConsole) {
        theConsole = new Console();
        toolkitThread = std::this_thread::get_id();
    }
    theConsole->show();
    return *theConsole;
}

void console_append(const char* text)
{
    Fl::lock();
    const bool appended = theConsole && text;
    if (appended)
        theConsole->append(text);
    // another thread wakes the loop to show the text; the toolkit's own thread must not: its wake-up
    // pipe fills while it does not return to the loop, and then the write would block
    const bool wake = appended && std::this_thread::get_id() != toolkitThread;
    Fl::unlock();
    if (wake)
        Fl::awake();
}

} // namespace panelscope
