/*
 * Shows alerts and messages through FLTK's own boxes and builds a modal question box for choices.
 * choice() sizes and fills the window, shows it and runs the event loop until a callback hides it;
 * the callbacks leave the answer in a local record whose index choice() then returns. The open box
 * is kept in one global, so other code can find it while the wait lasts.
 */
#include "fltk_ask.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>

namespace panelscope {

namespace {

constexpr int kMargin = 10;
constexpr int kIconSize = 50;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
constexpr int kTextWidth = 360;

Fl_Window* gOpenBox = nullptr;

// Filled in by the callbacks; the index stays -1 unless a button is pressed.
struct Answer {
    Fl_Window* window = nullptr;
    int index = -1;
};

struct ButtonData {
    Answer* answer;
    int index;
};

void buttonCb(Fl_Widget*, void* data)
{
    auto* button = static_cast<ButtonData*>(data);
    button->answer->index = button->index;
    // Hiding the window is what ends the wait loop in choice().
    button->answer->window->hide();
}

// The window button and Escape: no answer.
void closeCb(Fl_Widget* window, void* data)
{
    static_cast<Answer*>(data)->index = -1;
    window->hide();
}

} // namespace

void FltkAsk::alert(const std::string& text)
{
    // The text goes in as an argument, not as the format, so a percent sign in it is not taken as
    // a conversion.
    fl_alert("%s", text.c_str());
}

void FltkAsk::message(const std::string& text)
{
    fl_message("%s", text.c_str());
}

int FltkAsk::choice(const std::string& text, const std::vector<std::string>& buttons)
{
    // the text's size decides the box's; the buttons need their room too
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int textW = kTextWidth;
    int textH = 0;
    fl_measure(text.c_str(), textW, textH, 0);
    textH = std::max(textH, kIconSize);
    // Three buttons take 3 * 100 - 10 = 290 pixels, so the box is then at least 310 wide.
    const int buttonsW = static_cast<int>(buttons.size()) * (kButtonWidth + kMargin) - kMargin;
    const int width = std::max(kMargin + kIconSize + kMargin + textW + kMargin, kMargin + buttonsW + kMargin);
    const int height = kMargin + textH + kMargin + kButtonHeight + kMargin;

    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    Answer answer;
    auto window = std::make_unique<Fl_Double_Window>(width, height, "Question");
    answer.window = window.get();
    auto* icon = new Fl_Box(kMargin, kMargin, kIconSize, kIconSize, "?");
    icon->box(FL_THIN_UP_BOX);
    icon->labelfont(FL_TIMES_BOLD);
    icon->labelsize(34);
    icon->color(FL_WHITE);
    icon->labelcolor(FL_BLUE);
    auto* message = new Fl_Box(kMargin + kIconSize + kMargin, kMargin, textW, textH);
    message->copy_label(text.c_str());
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    // Sized once before the loop: the callbacks keep pointers to its elements, which growing the
    // vector could invalidate.
    std::vector<ButtonData> data(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new Fl_Button(kMargin + static_cast<int>(i) * (kButtonWidth + kMargin),
                                     height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
        button->copy_label(buttons[i].c_str());
        data[i] = {&answer, static_cast<int>(i)};
        button->callback(buttonCb, &data[i]);
    }
    window->end();
    window->callback(closeCb, &answer);
    window->set_modal();
    window->position((Fl::w() - width) / 2, (Fl::h() - height) / 2);
    Fl_Group::current(saved);

    // Event handling inside the wait can open another question, so the enclosing box is remembered
    // and put back.
    Fl_Window* outer = gOpenBox;
    gOpenBox = window.get();
    window->show();
    while (window->shown())
        Fl::wait();
    gOpenBox = outer;
    return answer.index;
}

Fl_Window* open_question_box()
{
    return gOpenBox;
}

} // namespace panelscope
