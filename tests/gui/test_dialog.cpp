/*
 * Lets tests load documents into a real dialog widget while its form elements and font
 * measurements are replaced by predictable ones. The dialog's create_input makes TestInputs,
 * element_kind tells the dialog what each stands for, and the text functions compute sizes from
 * the font size alone. Key events are recorded at the dialog and again at the element that gets
 * them, and focus requests and actions go to a shared log, so a test can check their order.
 * Elements, hooks and callbacks may delete the dialog while an event is being handled, which
 * dictates several of the orders below.
 */
#include "test_dialog.h"

#include "gui/widgets/event_driver.h"

#include "gui/widgets/key_injection.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cstring>

namespace qortest {

namespace {

// A missing attribute and an empty one both give "".
std::string attribute(const qorhtml::HtmlCore::Attributes& attributes, const char* name)
{
    auto it = attributes.find(name);
    return it == attributes.end() ? std::string() : it->second;
}

// Counts the bytes that don't continue a UTF-8 sequence (those not of the form 10xxxxxx). The
// length is in bytes: "aé" has 3 and gives 2.
int code_points(const char* text, int length)
{
    int n = 0;
    for (int i = 0; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Reads the toolkit's current event, so it must be called while that event is being handled. The
// text is copied, as the toolkit's own buffer changes with later events.
KeySeen key_seen(int event)
{
    return {event, Fl::event_key(), std::string(Fl::event_text() ? Fl::event_text() : "", Fl::event_length()),
            Fl::event_state(), qorgui::key_injection_active};
}

bool is_key_event(int event)
{
    return event == FL_KEYBOARD || event == FL_KEYUP || event == FL_SHORTCUT;
}

} // namespace

void leave_inputs(qorgui::HtmlWidget* owner, qorhtml::HtmlCore::Input* input)
{
    if (!owner)
        return;
    // Only the list entry goes; the element isn't deleted. An element that was never listed, or
    // has already left, changes nothing.
    auto& inputs = owner->inputs;
    auto it = std::find(inputs.begin(), inputs.end(), input);
    if (it != inputs.end())
        inputs.erase(it);
}

TestInput::TestInput(qorgui::HtmlWidget* owner, int kind, std::shared_ptr<EventLog> log)
    : Fl_Widget(0, 0, 10, 10), owner(owner), kind(kind), log(std::move(log))
{
}

TestInput::~TestInput()
{
    leave_inputs(owner, this);
}

int TestInput::handle(int event)
{
    if (event == FL_FOCUS || event == FL_UNFOCUS)
        return 1;
    if (!is_key_event(event))
        return 0;
    // Recorded before the hook and the callback, since either may delete this input.
    keys.push_back(key_seen(event));
    if (on_key) {
        // the hook may delete this input (through its dialog)
        Fl_Widget_Tracker self(this);
        on_key();
        if (self.deleted())
            return 1;
    }
    // Fires on key-down only, not on the shortcut or key-up event of the same key. The callback
    // may delete the dialog with this input, as record_action does, so the function returns
    // without touching a member again.
    if (event == FL_KEYBOARD && fire_key != 0 && Fl::event_key() == fire_key) {
        do_callback();
        return 1;
    }
    // Shortcuts are refused even with takes_keys, so the toolkit can offer them to other widgets.
    return takes_keys && event != FL_SHORTCUT ? 1 : 0;
}

TestToggle::TestToggle(qorgui::HtmlWidget* owner, bool radio, const std::string& name,
                       const std::string& own_value)
    : TestElement(owner), radio(radio), own_value(own_value)
{
    set_name(name);
}

std::string TestToggle::value() const
{
    // Both base classes have a value(); the qualified call gets the button's on/off state instead
    // of calling this function again.
    const bool checked = Fl_Button::value() != 0;
    if (radio)
        return checked ? own_value : std::string();
    return checked ? "1" : "0";
}

void TestInput::set_geometry(int x, int y, int w, int h, float)
{
    resize(x, y, w, h);
}

bool TestInput::take_focus()
{
    // Logged before the toolkit is asked, so a request that is refused appears in the log as well.
    log->push_back("focus " + name());
    return Fl_Widget::take_focus() != 0;
}

TestDialog::TestDialog(int x, int y, int w, int h, bool stub) : HtmlWidget(x, y, w, h), stub_metrics(stub) {}

TestDialog::~TestDialog()
{
    // The destructors of the elements reach owner->inputs through leave_inputs, so no element may
    // outlive that list.
    clear_inputs();
}

qorhtml::HtmlCore::Input* TestDialog::create_input(Block* block, int kind, const InheritedStyle& style,
                                                   const Attributes& attributes, DeclarationTable table)
{
    if (real_inputs)
        return HtmlWidget::create_input(block, kind, style, attributes, table);
    // the timer and media elements and "none" make no object
    if (kind <= 3 || kind == 13)
        return nullptr;
    auto* input = new TestInput(this, kind, log);
    input->set_name(attribute(attributes, "name"));
    input->set_value(attribute(attributes, "value"));
    input->set_action(attribute(attributes, "action"));
    // The first element with autofocus wins. The list's size before the push is the index this
    // element is about to get: with two elements present it is 2.
    if (autofocus_index == -1 && attributes.count("autofocus"))
        autofocus_index = static_cast<int>(inputs.size());
    inputs.push_back(input);
    return input;
}

qorgui::HtmlWidget::ElementKind TestDialog::element_kind(const Input* input) const
{
    if (dynamic_cast<const TestButton*>(input))
        return ElementKind::Button;
    if (dynamic_cast<const TestField*>(input))
        return ElementKind::TextInput;
    if (const auto* toggle = dynamic_cast<const TestToggle*>(input))
        return toggle->radio ? ElementKind::Radio : ElementKind::Checkbox;
    const auto* test = dynamic_cast<const TestInput*>(input);
    // An input that is no TestInput gives -1 and lands in the default case.
    switch (test ? test->kind : -1) {
    case 4:
    case 5:
    case 6:
    case 7:
        return ElementKind::TextInput;
    case 8:
        return ElementKind::Pin;
    case 9:
        return ElementKind::Checkbox;
    case 10:
        return ElementKind::Radio;
    case 11:
        return ElementKind::Button;
    case 12:
        return ElementKind::Accesskey;
    case 14:
        return ElementKind::Menu;
    case 15:
        return ElementKind::Choice;
    default:
        // the dialog's own adapters (real_inputs, PIN fields) answer as in the viewer
        return HtmlWidget::element_kind(input);
    }
}

int TestDialog::handle(int event)
{
    // Recorded first, because handling the key can delete this dialog.
    if (is_key_event(event))
        keys.push_back(key_seen(event));
    return HtmlWidget::handle(event);
}

void TestDialog::set_font(const FontStyle& font)
{
    if (!stub_metrics)
        return HtmlWidget::set_font(font);
    // Only the size counts for the stub metrics; the rest of the font style is ignored.
    font_size_ = font.size;
}

int TestDialog::text_width(const char* text)
{
    if (!stub_metrics)
        return HtmlWidget::text_width(text);
    return text ? text_width(text, static_cast<int>(std::strlen(text))) : 0;
}

int TestDialog::text_width(const char* text, int length)
{
    if (!stub_metrics)
        return HtmlWidget::text_width(text, length);
    // Half the size is a whole number, rounded down: at size 12 "aé" is 2 * 6 = 12 wide, and at
    // size 13 it is just as wide.
    return text ? code_points(text, length) * (font_size_ / 2) : 0;
}

int TestDialog::font_height()
{
    return stub_metrics ? font_size_ : HtmlWidget::font_height();
}

int TestDialog::font_descent()
{
    // Taken as the remainder so that ascent and descent add up to the size: for 12 the ascent is
    // 48 / 5 = 9 and the descent 3, where 12 / 5 would give 2.
    return stub_metrics ? font_size_ - font_size_ * 4 / 5 : HtmlWidget::font_descent();
}

void TestDialog::text_extents(const char* text, int& dx, int& dy, int& w, int& h)
{
    if (!stub_metrics)
        return HtmlWidget::text_extents(text, dx, dy, w, h);
    text_extents(text, text ? static_cast<int>(std::strlen(text)) : 0, dx, dy, w, h);
}

void TestDialog::text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h)
{
    if (!stub_metrics)
        return HtmlWidget::text_extents(text, length, dx, dy, w, h);
    dx = 0;
    // The box starts an ascent above the baseline and is a full font size high, whatever the
    // letters: at size 12 it runs from -9 to 3. Null text has width 0 but keeps this height.
    dy = -(font_size_ * 4 / 5);
    w = text_width(text, length);
    h = font_size_;
}

std::string TestDialog::child_names() const
{
    std::string names;
    for (int i = 0; i < children(); ++i) {
        auto* input = dynamic_cast<TestInput*>(child(i));
        if (!names.empty())
            names += ' ';
        names += input ? input->name() : std::string("?");
    }
    return names;
}

Region::Region() : group(0, 0, 240, 320)
{
    dialog = new TestDialog(0, 0, 240, 320);
    group.add(dialog);
    // A new group collects widgets created after it until it is ended. Without this, elements made
    // later by a test could land in it unasked.
    group.end();
}

int pointer(Fl_Widget& target, int event, int x, int y)
{
    // Position and event number go into the toolkit's globals first, because handlers read them
    // from there and not from arguments. The widget is then called directly, without the toolkit's
    // search for a target.
    qorgui::EventDriver::set_position(nullptr, x, y);
    Fl::e_number = event;
    return target.handle(event);
}

std::string page(const std::string& body)
{
    return "<html><body>" + body + "</body></html>";
}

void record_action(Fl_Widget* widget, void* data)
{
    auto* recorder = static_cast<ActionRecorder*>(data);
    // The casts are unchecked: the callback must sit on an HtmlWidget with an ActionRecorder as
    // its data, and region must be set when delete_dialog is. An action without a firing element
    // is logged as "action -".
    auto* dialog = static_cast<qorgui::HtmlWidget*>(widget);
    recorder->log->push_back("action " + (dialog->action_input ? dialog->action_input->action() : "-"));
    // This has to come last, as clearing the group deletes the dialog and its elements.
    if (recorder->delete_dialog)
        recorder->region->clear();
}

} // namespace qortest
