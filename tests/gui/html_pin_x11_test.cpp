// The PIN element's adapters on an X display (label x11), inside a loaded dialog with the stub pad
// and the layer's manual clock: a scripted entry with its masks on screen, the hidden caret, the
// BackSpace on an empty PIN reaching the dialog's shortcuts (and deleting the dialog), a hidden
// parent, the navigator's size and period, the field's size, and the training keypad (dwell,
// slide, double tap, the cancel key's action, a reload with new keys).
#include "gui/pin/pin_pad_stub.h"
#include "pinsig_dialog.h"
#include "support/gui/gui_test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using qorgui::HtmlWidget;
using qorgui::pinpad_stub::Answer;
using qortest::count_pixels;
using qortest::Picture;
using qortest::PinSigScreen;

constexpr char kState[] = "EXT_SYS_PINSTATE_NTF ";
constexpr char kTraining[] = "EXT_SYS_PINTRAINING_NTF ";
constexpr uint32_t kRed = 0xFF0000;

void queue(const std::vector<Answer>& answers)
{
    for (const Answer& answer : answers)
        qorgui::pinpad_stub::push(answer);
}

std::string page(const std::string& body)
{
    return "<html><body style=\"background-color:#ffffff\">" + body + "</body></html>";
}

// An access key bound to BackSpace, as the dialog's shortcut handling sees it: counts the keys it
// gets and runs what the test gives it.
class BackKey : public Fl_Widget {
public:
    BackKey() : Fl_Widget(0, 0, 1, 1) {}
    void draw() override {}
    int handle(int event) override
    {
        if (event != FL_SHORTCUT || Fl::event_key() != FL_BackSpace)
            return 0;
        ++presses;
        if (action)
            action();
        return 1;
    }
    int presses = 0;
    std::function<void()> action;
};

const char kPinPage[] = "<input type=\"pin\" name=\"pin\" action=\"return 0\" size=\"6\" "
                        "style=\"color:#ff0000;background-color:#ffffff\">";

TEST(HtmlPinX11, ScriptedEntryShowsMasksAndRunsTheElementsAction)
{
    PinSigScreen screen;
    queue({{0, 2, 0, 0}, {0, 2, 1, 0}, {0, 2, 2, 0}, {0, 2, 3, 0}, {0, 0, 3, 13}});
    screen.show(page(kPinPage));
    auto* pin = screen.dialog->first<HtmlWidget::HtmlPin>();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(qorgui::pinpad_stub::record().max_digits, 12);

    // focused and empty: the caret is painted in the background colour, so nothing red shows
    pin->take_focus();
    EXPECT_EQ(count_pixels(screen.redraw_picture(), *pin, kRed), 0);

    const char* shown[] = {"", "*", "**", "***"};
    for (int i = 0; i < 4; ++i) {
        screen.advance(200);
        EXPECT_EQ(pin->TextInputState::value(), shown[i]) << i;
        EXPECT_EQ(pin->value(), std::to_string(i)) << i;
    }
    // the masks are drawn in the element's text colour (smoothed at their edges)
    EXPECT_GT(count_pixels(screen.redraw_picture(), *pin, kRed, 0x40), 0);
    EXPECT_TRUE(screen.actions.empty());

    screen.advance(200);
    EXPECT_EQ(screen.actions, std::vector<std::string>{"return 0"});
    EXPECT_EQ(pin->value(), "3");
    const std::vector<std::string> want = {
        std::string(kState) + R"({"state":"start"})",
        std::string(kState) + R"({"digitcnt":1,"key":"digit","state":"confirmed"})",
        std::string(kState) + R"({"digitcnt":2,"key":"digit","state":"confirmed"})",
        std::string(kState) + R"({"digitcnt":3,"key":"digit","state":"confirmed"})",
        std::string(kState) + R"({"digitcnt":3,"state":"ok"})"};
    EXPECT_EQ(screen.notifications, want);
    // the entry is over: nothing polls the pad any more
    const int polls = qorgui::pinpad_stub::record().polls;
    screen.advance(2000);
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, polls);
}

TEST(HtmlPinX11, AnotherElementsActionStopsTheEntry)
{
    PinSigScreen screen;
    screen.show(page(
        std::string(kPinPage) +
        "<input type=\"signature\" trigger=\"1\" action=\"return 7\" style=\"width:100px;height:40px\">"));
    auto* pin = screen.dialog->first<HtmlWidget::HtmlPin>();
    auto* sig = screen.dialog->first<HtmlWidget::HtmlSignature>();
    ASSERT_NE(pin, nullptr);
    ASSERT_NE(sig, nullptr);
    EXPECT_EQ(screen.dialog->element_kind(pin), HtmlWidget::ElementKind::Pin);
    screen.advance(200);
    ASSERT_TRUE(pin->state.active);
    screen.pointer(FL_PUSH, sig->x() + 20, sig->y() + 20);
    screen.pointer(FL_RELEASE, sig->x() + 20, sig->y() + 20);
    EXPECT_EQ(screen.actions, std::vector<std::string>{"return 7"});
    // the dialog ended the PIN entry before it reported the action: cancelled, and no more polls
    EXPECT_EQ(screen.notifications.back(), std::string(kState) + R"({"state":"cancel"})");
    EXPECT_EQ(qorgui::pinpad_stub::record().cancels, 1);
    const int polls = qorgui::pinpad_stub::record().polls;
    screen.advance(2000);
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, polls);
}

TEST(HtmlPinX11, FieldSettingsFromAttributesAndDialogProperties)
{
    struct Case {
        const char* attributes;
        bool properties; // mask '#', bypass 1001, algorithm 3, auto-enter, clear-all, delay 3000, beep
        int min_digits, max_digits, size, mask, bypass_code, algorithm, inactivity_ms, align;
        bool before_digits, flags;
    } cases[] = {
        {"", false, 4, 12, 10, '*', 0, 10, 0, 0, false, false},
        {"minlength=\"\" maxlength=\"\" size=\"0\"", false, 4, 12, 10, '*', 0, 10, 0, 0, false, false},
        {"minlength=\"6\" maxlength=\"20\" size=\"7\" style=\"text-align:right\"", true, 6, 20, 7, '#', 1, 3,
         3000, 2, true, true},
        {"size=\"x\" style=\"text-align:center\"", false, 4, 12, 10, '*', 0, 10, 0, 1, false, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        PinSigScreen screen;
        if (c.properties)
            for (auto [id, value] :
                 {std::pair{0, int('#')}, {3, 1001}, {4, 3}, {1, 1}, {2, 1}, {5, 3000}, {12, 1}})
                screen.dialog->set_property(id, value);
        screen.show(page(std::string("<input type=\"pin\" name=\"p\" action=\"go\" ") + c.attributes + ">"));
        auto* pin = screen.dialog->first<HtmlWidget::HtmlPin>();
        ASSERT_NE(pin, nullptr) << i;
        EXPECT_EQ(pin->state.min_digits, c.min_digits) << i;
        EXPECT_EQ(pin->state.max_digits, c.max_digits) << i;
        EXPECT_EQ(pin->size, c.size) << i;
        EXPECT_EQ(pin->state.mask_char, c.mask) << i;
        EXPECT_EQ(pin->state.bypass_code, c.bypass_code) << i;
        EXPECT_EQ(pin->state.bypass_before_digits, c.before_digits) << i;
        EXPECT_EQ(pin->state.algorithm, c.algorithm) << i;
        EXPECT_EQ(pin->state.auto_enter, c.flags) << i;
        EXPECT_EQ(pin->state.clear_all, c.flags) << i;
        EXPECT_EQ(pin->beep_on_error, c.flags) << i;
        EXPECT_EQ(pin->inactivity_delay_ms, c.inactivity_ms) << i;
        // without text-align the field keeps its "start", which a left-to-right drawing makes 0
        EXPECT_EQ(pin->align, c.align) << i;
        EXPECT_EQ(pin->name(), "p") << i;
        EXPECT_EQ(pin->action(), "go") << i;
        EXPECT_EQ(pin->value(), "0") << i;
    }
}

TEST(HtmlPinX11, KeysAreTakenByTheField)
{
    PinSigScreen screen;
    BackKey back;
    screen.region.add(back);
    screen.show(page(kPinPage));
    auto* pin = screen.dialog->first<HtmlWidget::HtmlPin>();
    ASSERT_NE(pin, nullptr);
    pin->take_focus();
    const int checks = screen.value_checks;
    for (int key : {int('5'), int(FL_BackSpace)}) {
        char text[2] = {static_cast<char>(key), 0};
        Fl::e_keysym = key;
        Fl::e_text = text;
        Fl::e_length = 1;
        EXPECT_EQ(Fl::handle(FL_KEYDOWN, &screen.window), 1) << key;
    }
    // nothing typed at the keyboard reaches the field's text or the dialog's shortcuts
    EXPECT_EQ(pin->TextInputState::value(), "");
    EXPECT_EQ(back.presses, 0);
    // a key down is dialog activity: the values are checked
    EXPECT_GT(screen.value_checks, checks);
    screen.region.remove(back);
}

TEST(HtmlPinX11, BackSpaceOnAnEmptyPinReachesTheDialogsAccessKey)
{
    PinSigScreen screen;
    BackKey back;
    screen.region.add(back);
    // the clear key on an empty PIN, then a digit and the clear key with it present
    queue({{0, 2, 0, 8}, {0, 2, 1, 0}, {0, 2, 1, 8}});
    screen.show(page(kPinPage));
    auto* pin = screen.dialog->first<HtmlWidget::HtmlPin>();
    ASSERT_NE(pin, nullptr);
    pin->take_focus();
    screen.advance(200);
    EXPECT_EQ(back.presses, 1);
    EXPECT_FALSE(pin->state.sending_backspace);
    screen.advance(400);
    EXPECT_EQ(back.presses, 1);
    EXPECT_EQ(pin->TextInputState::value(), "*");
    screen.region.remove(back);
}

TEST(HtmlPinX11, AccessKeyThatDeletesTheDialogEndsThePoll)
{
    PinSigScreen screen;
    BackKey back;
    back.action = [&] {
        screen.region.remove(screen.dialog);
        delete screen.dialog;
        screen.dialog = nullptr;
    };
    screen.region.add(back);
    queue({{0, 2, 0, 8}, {0, 2, 1, 0}});
    screen.show(page(kPinPage));
    screen.dialog->first<HtmlWidget::HtmlPin>()->take_focus();
    screen.advance(200);
    ASSERT_EQ(screen.dialog, nullptr);
    EXPECT_EQ(back.presses, 1);
    // the field went with the dialog: its entry was cancelled and nothing polls afterwards
    EXPECT_EQ(screen.notifications.back(), std::string(kState) + R"({"state":"cancel"})");
    EXPECT_EQ(qorgui::pinpad_stub::record().cancels, 1);
    const int polls = qorgui::pinpad_stub::record().polls;
    screen.advance(2000);
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, polls);
    EXPECT_EQ(screen.clock.pending(), 0u);
    screen.region.remove(back);
}

TEST(HtmlPinX11, HiddenParentCancelsWithReturnMinus8)
{
    PinSigScreen screen;
    screen.show(page(kPinPage));
    auto* pin = screen.dialog->first<HtmlWidget::HtmlPin>();
    ASSERT_NE(pin, nullptr);
    screen.advance(200);
    screen.region.hide();
    screen.advance(200);
    EXPECT_EQ(screen.actions, std::vector<std::string>{"return -8"});
    EXPECT_EQ(pin->value(), "error");
    EXPECT_EQ(screen.notifications.back(), std::string(kState) + R"({"state":"cancel"})");
}

TEST(HtmlPinX11, SizesOfTheFieldAndTheNavigator)
{
    PinSigScreen screen;
    screen.show(page(std::string(kPinPage) +
                     "<input type=\"pin\" name=\"nav\" mode=\"navigator\" maxlength=\"256\">"));
    auto* pin = screen.dialog->first<HtmlWidget::HtmlPin>();
    ASSERT_NE(pin, nullptr);
    fl_font(static_cast<Fl_Font>(pin->font), pin->font_size);
    EXPECT_EQ(pin->preferred_width(), 6 * static_cast<int>(fl_width("m")) + 2);
    EXPECT_EQ(pin->preferred_height(), fl_height());
    EXPECT_EQ(pin->baseline(), fl_height() - fl_descent());

    HtmlWidget::HtmlPin* nav = nullptr;
    for (auto* input : screen.dialog->inputs)
        if (input->name() == "nav")
            nav = dynamic_cast<HtmlWidget::HtmlPin*>(input);
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->preferred_width(), 0);
    EXPECT_EQ(nav->preferred_height(), 0);
    EXPECT_EQ(nav->baseline(), 0);
    EXPECT_EQ(nav->w(), 0);
    EXPECT_EQ(nav->h(), 0);
    // the last field made gave the pad its maximum: 256 keeps no bits below 8
    EXPECT_EQ(qorgui::pinpad_stub::record().max_digits, 0);
    // both poll first after 0.2 s; the navigator then every 0.03 s
    screen.advance(200);
    const int polls = qorgui::pinpad_stub::record().polls;
    screen.advance(30);
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, polls + 1);
    screen.advance(170);
    EXPECT_EQ(qorgui::pinpad_stub::record().polls, polls + 1 + 5 + 1);
}

// The training keypad: boxes standing for the dialog's PIN key buttons in a list shaped like the
// dialog's (a null entry stands for a button that is gone), read at every event.
struct Keypad {
    explicit Keypad(PinSigScreen& screen) : screen(screen)
    {
        screen.dialog->keypad = [this] { return qorgui::live_pin_keys(pin_keys); };
    }
    ~Keypad()
    {
        if (screen.dialog)
            screen.dialog->keypad = nullptr;
    }
    Keypad(const Keypad&) = delete;
    Keypad& operator=(const Keypad&) = delete;
    // Replaces the keys, as a reload replaces the buttons.
    void set(const std::vector<int>& codes)
    {
        pin_keys.clear();
        boxes.clear();
        Fl_Group::current(nullptr);
        pin_keys.emplace_back(nullptr, '9');
        int x = 10;
        for (int code : codes) {
            boxes.push_back(std::make_unique<Fl_Box>(x, 100, 30, 30));
            pin_keys.emplace_back(boxes.back().get(), code);
            x += 40;
        }
    }
    // A press (and release) at the middle of key i.
    void tap(std::size_t i, int hold_ms = 0)
    {
        const Fl_Box& box = *boxes[i];
        screen.pointer(FL_PUSH, box.x() + 15, box.y() + 15);
        screen.advance(hold_ms);
        screen.pointer(FL_RELEASE, box.x() + 15, box.y() + 15);
    }

    PinSigScreen& screen;
    std::vector<std::unique_ptr<Fl_Box>> boxes;
    std::vector<std::pair<Fl_Box*, int>> pin_keys;
};

const char kTrainingPage[] =
    "<p>keys</p><input type=\"pin\" name=\"train\" mode=\"training\" action=\"return -1\">";

TEST(HtmlPinTrainingX11, DwellSlideAndDoubleTap)
{
    PinSigScreen screen;
    Keypad keypad(screen);
    keypad.set({'1', '2', 27});
    screen.show(page(kTrainingPage));
    auto* training = screen.dialog->first<HtmlWidget::HtmlPinTraining>();
    ASSERT_NE(training, nullptr);
    // the first draw laid it over the whole dialog; it takes no room in the layout
    EXPECT_EQ(training->x(), screen.dialog->x());
    EXPECT_EQ(training->w(), screen.dialog->w());
    EXPECT_EQ(training->h(), screen.dialog->h());
    EXPECT_EQ(training->preferred_width(), 0);
    EXPECT_EQ(training->value(), "0");

    keypad.tap(0, 699); // lifted before the dwell
    EXPECT_TRUE(screen.notifications.empty());
    screen.advance(1000);
    keypad.tap(0, 700);
    EXPECT_EQ(screen.notifications,
              std::vector<std::string>{std::string(kTraining) + R"({"key":"1","state":"selected"})"});

    // slide from "1" onto "2": selected at once
    screen.notifications.clear();
    screen.advance(1000);
    screen.pointer(FL_PUSH, 25, 115);
    screen.pointer(FL_DRAG, 65, 115);
    screen.pointer(FL_RELEASE, 65, 115);
    EXPECT_EQ(screen.notifications,
              std::vector<std::string>{std::string(kTraining) + R"({"key":"2","state":"selected"})"});

    // a double tap on the cancel key confirms the selected "2" and runs the element's action
    screen.notifications.clear();
    screen.advance(1000);
    keypad.tap(2);
    screen.advance(699);
    keypad.tap(2);
    EXPECT_EQ(screen.notifications,
              std::vector<std::string>{std::string(kTraining) + R"({"key":"2","state":"confirmed"})"});
    EXPECT_EQ(screen.actions, std::vector<std::string>{"return -1"});
}

TEST(HtmlPinTrainingX11, CancelKeyActionDeletesTheDialog)
{
    PinSigScreen screen;
    screen.delete_on_action = true;
    Keypad keypad(screen);
    keypad.set({27});
    screen.show(page(kTrainingPage));
    keypad.tap(0);
    screen.advance(100);
    keypad.tap(0);
    EXPECT_EQ(screen.dialog, nullptr);
    EXPECT_EQ(screen.notifications.back(),
              std::string(kTraining) + R"({"key":"cancel","state":"confirmed"})");
    screen.advance(1000);
}

TEST(HtmlPinTrainingX11, PressesAfterAReloadReadTheNewKeys)
{
    PinSigScreen screen;
    Keypad keypad(screen);
    keypad.set({'1', '2'});
    screen.show(page(kTrainingPage));
    keypad.tap(1, 700);
    // a reload with a new keypad: the old key widgets are gone
    keypad.set({'7', 0});
    screen.dialog->load_html(page(kTrainingPage), ".", false);
    ASSERT_TRUE(qortest::redraw_and_wait(screen.window));
    screen.advance(1000);
    keypad.tap(0, 700);
    screen.advance(1000);
    keypad.tap(1, 700);
    const std::vector<std::string> want = {std::string(kTraining) + R"({"key":"2","state":"selected"})",
                                           std::string(kTraining) + R"({"key":"7","state":"selected"})",
                                           std::string(kTraining) + R"({"key":"","state":"selected"})"};
    EXPECT_EQ(screen.notifications, want);
}

} // namespace
