// The dialog's actions: "call object.method(argument)" commands run inside the dialog, every other
// non-empty action goes to the application through the toolkit callback.
#include "gui/htmlwidget.h"

#include "common/base/saturate.h"
#include "common/base/string_helpers.h"
#include "gui/attribute_texts.h"
#include "gui/htmlwidget_elements.h"
#include "gui/send_key.h"
#include "gui/widgets/rounded_input.h"
#include "gui/widgets/sound.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace qorgui {

namespace {

// How many further actions one command may go on with.
constexpr int kCommandBudget = 100;

using Input = HtmlWidget::Input;
using Kind = HtmlWidget::ElementKind;

struct Call {
    std::string object, method, argument;
};

// A complete "call object.method(argument)" (after "call ", the first '.', a '(' after it and a ')'
// after that; text after the ')' is ignored), each part trimmed; nothing for any other action.
std::optional<Call> parse_call(const std::string& action)
{
    if (action.compare(0, 5, "call ") != 0)
        return std::nullopt;
    const size_t dot = action.find('.', 5);
    if (dot == std::string::npos)
        return std::nullopt;
    const size_t open = action.find('(', dot + 1);
    if (open == std::string::npos)
        return std::nullopt;
    const size_t close = action.find(')', open + 1);
    if (close == std::string::npos)
        return std::nullopt;
    return Call{qorhtml::trim(action.substr(5, dot - 5)),
                qorhtml::trim(action.substr(dot + 1, open - dot - 1)),
                qorhtml::trim(action.substr(open + 1, close - open - 1))};
}

Fl_Widget* widget_of(Input* input)
{
    return dynamic_cast<Fl_Widget*>(input);
}

// The centre of a widget, integer halves.
struct Point {
    int64_t x, y;
};
Point centre(const Fl_Widget* widget)
{
    return {int64_t(widget->x()) + widget->w() / 2, int64_t(widget->y()) + widget->h() / 2};
}

// A radio is checked and every other radio of its name unchecked.
void check_radio(HtmlWidget& dialog, Input* radio)
{
    set_element_checked(radio, true);
    const std::string name = radio->name();
    for (Input* other : dialog.inputs)
        if (other != radio && dialog.element_kind(other) == Kind::Radio && other->name() == name)
            set_element_checked(other, false);
}

// The command being run: the dialog, and whether an element's code deleted it on the way (a key sent
// to a field whose action replaces the dialog). Each step returns the input whose action the
// command goes on with, or null when the command ends.
class CommandRun {
public:
    explicit CommandRun(HtmlWidget& dialog) : d_(dialog), tracker_(&dialog) {}

    bool gone() { return tracker_.deleted() != 0; }
    Input* dispatch(const Call& call);

private:
    Input* document(const Call& call);
    Input* cursor(const Call& call);
    Input* active(const Call& call);
    Input* focus(const Call& call);
    Input* audio(const Call& call);
    Input* named(const Call& call);
    Input* named_inputs(const Call& call);
    // The menu or choice under `input` moves; other kinds stay.
    void move(Input* input, const Call& call);
    Input* focused_input() const;
    bool candidate(Input* input) const;
    void focus_on(Input* input);

    HtmlWidget& d_;
    Fl_Widget_Tracker tracker_;
};

Input* CommandRun::dispatch(const Call& call)
{
    if (call.object == "document")
        return document(call);
    if (call.object == "cursor")
        return cursor(call);
    if (call.object == "active")
        return active(call);
    if (call.object == "focus")
        return focus(call);
    if (call.object == "audio" && call.method == "volume" && !call.argument.empty())
        return audio(call);
    return named(call);
}

Input* CommandRun::document(const Call& call)
{
    const std::string& m = call.method;
    if (m != "up" && m != "down" && m != "left" && m != "right")
        return nullptr;
    d_.show_scroll_indicators();
    if (m == "up")
        d_.scroll_by(0, parse_size(call.argument, d_.h()));
    else if (m == "down")
        d_.scroll_by(0, qorhtml::saturate_int32(-int64_t(parse_size(call.argument, d_.h()))));
    else if (m == "left")
        d_.scroll_by(parse_size(call.argument, d_.w()), 0);
    else
        d_.scroll_by(qorhtml::saturate_int32(-int64_t(parse_size(call.argument, d_.w()))), 0);
    return nullptr;
}

Input* CommandRun::cursor(const Call& call)
{
    Fl_Widget* focus = Fl::focus();
    Input* input = dynamic_cast<Input*>(focus);
    if (!input)
        return nullptr;
    const Kind kind = d_.element_kind(input);
    if (kind == Kind::TextInput) {
        auto* field = dynamic_cast<RoundedInput*>(focus);
        // a number input has no cursor to move
        if (!field || field->input_mode == RoundedInput::MODE_NUMBER)
            return nullptr;
        if (call.method == "left")
            field->move_cursor(field->cursor - 1);
        else if (call.method == "right")
            field->move_cursor(field->cursor + 1);
        return nullptr;
    }
    move(input, call);
    return nullptr;
}

Input* CommandRun::active(const Call& call)
{
    const std::string& m = call.method;
    Fl_Widget* focus = Fl::focus();
    Input* input = dynamic_cast<Input*>(focus);
    if (m == "toggle" || m == "action") {
        if (!input)
            return nullptr;
        const Kind kind = d_.element_kind(input);
        if (kind == Kind::Checkbox)
            set_element_checked(input, !element_checked(input));
        else if (kind == Kind::Radio)
            check_radio(d_, input);
        return input;
    }
    if (m == "sendkey") {
        send_key(qorhtml::atoiSaturated(call.argument.c_str()), nullptr);
        return nullptr;
    }
    if (input && (m == "up" || m == "down" || m == "left" || m == "right")) {
        move(input, call);
        if (gone())
            return nullptr;
    } else if (input && m == "clear" && d_.element_kind(input) == Kind::TextInput) {
        if (auto* field = dynamic_cast<RoundedInput*>(focus))
            field->clear_value();
        d_.check_values_changed(false);
        if (gone())
            return nullptr;
    }
    // then as an element name (as a rule no element is called "active")
    return named(call);
}

Input* CommandRun::focus(const Call& call)
{
    const std::vector<Input*>& inputs = d_.inputs;
    const int count = static_cast<int>(inputs.size());
    if (count == 0)
        return nullptr;
    int cur = count - 1;
    for (int i = 0; i < count; ++i)
        if (Fl::focus() && widget_of(inputs[i]) == Fl::focus()) {
            cur = i;
            break;
        }
    const std::string& m = call.method;
    if (m == "next" || m == "previous") {
        const int step = m == "next" ? 1 : -1;
        for (int n = 0; n < count; ++n) {
            cur = (cur + step + count) % count;
            if (candidate(inputs[cur])) {
                focus_on(inputs[cur]);
                break;
            }
        }
        return nullptr;
    }
    int dx = 0, dy = 0;
    if (m == "left")
        dx = -1;
    else if (m == "right")
        dx = 1;
    else if (m == "up")
        dy = -1;
    else if (m == "down")
        dy = 1;
    else
        return nullptr;
    // an element without a widget (a hot key) has no place to look from
    const Fl_Widget* current = widget_of(inputs[cur]);
    if (!current)
        return nullptr;
    const Point c = centre(current);
    Input* best = nullptr;
    int64_t best_score = 0;
    for (int i = 0; i < count; ++i) {
        if (i == cur || !candidate(inputs[i]))
            continue;
        const Point p = centre(widget_of(inputs[i]));
        const int64_t vx = p.x - c.x, vy = p.y - c.y;
        // a cone of about 80 degrees either side of the direction
        if ((6 * dx - dy) * vx + (dx + 6 * dy) * vy < 0 || (6 * dx + dy) * vx + (6 * dy - dx) * vy < 0)
            continue;
        const int64_t cross = dx * vy - dy * vx;
        const int64_t score = dx * vx + dy * vy + 100 * (cross < 0 ? -cross : cross);
        if (!best || score < best_score) {
            best = inputs[i];
            best_score = score;
        }
    }
    if (best)
        focus_on(best);
    return nullptr;
}

Input* CommandRun::audio(const Call& call)
{
    set_audio_volume(parse_volume(call.argument, audio_volume()));
    return nullptr;
}

Input* CommandRun::named(const Call& call)
{
    const std::string& name = call.object;
    const std::string& m = call.method;
    auto area = d_.scroll_areas.find(name);
    if (area != d_.scroll_areas.end()) {
        scroll_area_command(area->second, m, call.argument);
        return nullptr;
    }
    if (m == "add_z" || m == "set_z") {
        auto block = d_.named_blocks.find(name);
        if (block != d_.named_blocks.end()) {
            const int z = qorhtml::atoiSaturated(call.argument.c_str());
            if (m == "add_z")
                HtmlWidget::Block::add_z(block->second, z);
            else
                HtmlWidget::Block::set_z(block->second, z);
            d_.z_levels.clear();
            d_.collect_z(&d_.root);
            // the toolkit's child order is the z order
            d_.add_children(&d_.root, &d_);
            d_.redraw();
            return nullptr;
        }
    }
    auto video = d_.videos.find(name);
    if (video != d_.videos.end()) {
        video_command(video->second, m);
        return nullptr;
    }
    auto audio = d_.audios.find(name);
    if (audio != d_.audios.end()) {
        audio_command(audio->second, m);
        return nullptr;
    }
    return named_inputs(call);
}

Input* CommandRun::named_inputs(const Call& call)
{
    const std::string& m = call.method;
    // indexed afresh at every step: a sent key may have changed the list
    for (size_t i = 0; i < d_.inputs.size(); ++i) {
        Input* input = d_.inputs[i];
        if (input->name() != call.object)
            continue;
        const Kind kind = d_.element_kind(input);
        if (m == "action")
            return input;
        if (m == "sendkey") {
            send_key(qorhtml::atoiSaturated(call.argument.c_str()), widget_of(input));
            if (gone())
                return nullptr;
        } else if (m == "toggle" && kind == Kind::Checkbox) {
            set_element_checked(input, !element_checked(input));
            return input;
        } else if (m == "select" && kind == Kind::Radio) {
            set_element_checked(input, true);
            // every radio of the dialog, whatever its name, keeps or takes its check by its value
            Input* matched = nullptr;
            for (Input* other : d_.inputs)
                if (d_.element_kind(other) == Kind::Radio) {
                    const bool match = other->value() == call.argument;
                    set_element_checked(other, match);
                    if (match)
                        matched = other;
                }
            if (matched)
                return matched;
        } else if (m == "enable" || m == "disable") {
            if (Fl_Widget* widget = widget_of(input)) {
                if (m == "enable")
                    widget->activate();
                else
                    widget->deactivate();
            }
        } else if (m == "clear") {
            if (kind == Kind::TextInput) {
                if (auto* field = dynamic_cast<RoundedInput*>(input))
                    field->clear_value();
                d_.check_values_changed(false);
                if (gone())
                    return nullptr;
            }
        } else {
            move(input, call);
            if (gone())
                return nullptr;
        }
    }
    return nullptr;
}

void CommandRun::move(Input* input, const Call& call)
{
    const Kind kind = d_.element_kind(input);
    if (kind == Kind::Menu)
        menu_navigate(input, call.method, call.argument, d_.get_int_property(dialog_property::kMenuWrap));
    else if (kind == Kind::Choice)
        choice_step(input, call.method);
}

bool CommandRun::candidate(Input* input) const
{
    switch (d_.element_kind(input)) {
    case Kind::TextInput:
    case Kind::Checkbox:
    case Kind::Radio:
    case Kind::Menu:
    case Kind::Choice:
    case Kind::Button:
        break;
    default:
        return false;
    }
    Fl_Widget* widget = widget_of(input);
    return widget && widget->active() && widget->visible_focus();
}

void CommandRun::focus_on(Input* input)
{
    Fl_Widget_Tracker widget(widget_of(input));
    input->take_focus();
    // the focus events may have run code that deleted the element or the dialog
    if (!gone() && widget.exists())
        d_.scroll_into_view(widget.widget());
}

} // namespace

void HtmlWidget::do_command(Input* input)
{
    // The click of a touch, and user activity; a timer sets the event number to 0 first, so that
    // timers do not beep or restart themselves.
    const int event = Fl::event();
    if (get_int_property(dialog_property::kTouchBeep) != 0)
        touch_beep(event);
    if (event != 0)
        restart_timers();

    CommandRun run(*this);
    int budget = kCommandBudget;
    for (;;) {
        if (element_kind(input) == ElementKind::Radio)
            check_radio(*this, input);
        const std::optional<Call> call = parse_call(qorhtml::trim(input->action()));
        if (!call) {
            if (input->action().empty())
                return;
            action_input = input;
            for (Input* other : inputs)
                if (element_kind(other) == ElementKind::Pin)
                    stop_pin(other);
            // the application may delete this widget in its callback: nothing is touched afterwards
            do_callback();
            return;
        }
        Input* next = run.dispatch(*call);
        if (run.gone() || !next || budget == 0)
            return;
        --budget;
        input = next;
    }
}

void HtmlWidget::input_callback(Fl_Widget* widget, void* owner)
{
    if (!widget || !owner)
        return;
    if (Input* input = dynamic_cast<Input*>(widget))
        static_cast<HtmlWidget*>(owner)->do_command(input);
}

} // namespace qorgui
