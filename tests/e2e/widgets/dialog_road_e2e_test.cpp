// The whole road of one dialog through templates, scripts, barcodes and the dialog widget, as the
// viewer drives it: tests/data/e2e/payment.html is expanded by htmlSubstitute with values and the
// "js" handler, loaded with load_html into a 240 x 320 region group of a double-buffered window on
// the private X display, its three symbols read back from the screen by zxing-cpp's ZXingReader at
// two zooms, then keys, presses and a drag reach its fields, radios and buttons (through EventDriver
// at both zooms, and once through the X server with xdotool) until the application's callback sees
// the action and the values the viewer gathers.
#include "common/fs/read_file.h"
#include "common/image/png_io.h"
#include "gui/dialog_values.h"
#include "gui/html_buttons.h"
#include "gui/htmlwidget.h"
#include "gui/htmlwidget_images.h"
#include "gui/widgets/event_driver.h"
#include "gui/widgets/manual_clock.h"
#include "script/jsproc.h"
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"
#include "template/html_substitute.h"
#include "template/script_handler.h"
#include "viewer/files/gui_config.h"
#include "viewer/results/dialog_result.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/x.H>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

using qortest::runCommand;
using qortest::shellQuote;

constexpr int kRegionWidth = 240;
constexpr int kRegionHeight = 320;

// What the script computes from ARGV.terminal and ARGV.txn: "QOR/", the terminal, "/", the
// transaction number padded to six digits, "/", and the check number over those characters (each
// step sum * 31 + code, modulo 9973), worked out apart from the script.
const char* const kReference = "QOR/T4711/000042/9156";
const char* const kEan = "4006381333931";
// The bytes of the Aztec instruction's percent-encoded data.
const std::string kAztecBytes = std::string("QOR\0\x01\x7f\x80\xc3\xa9\xff", 10) + "aztec bytes";

// The template's values, as a region's value map holds them.
std::map<std::string, std::string> template_values()
{
    return {{"merchant", "Caf\xc3\xa9 & Co"},
            {"total", "12,50"},
            {"currency", "EUR"},
            {"terminal", "T4711"},
            {"txn", "42"}};
}

// The dialog text after the template pass with the viewer's script handler registered.
std::string expand_template(std::string& errors)
{
    qorhtml::register_script_handler("js", js::processScript, nullptr);
    std::string text;
    EXPECT_TRUE(qorhtml::readWholeFile(qortest::sourcePath("tests/data/e2e/payment.html"), text, 1 << 20));
    std::map<std::string, std::string> values = template_values();
    std::string exit_text;
    EXPECT_TRUE(qorhtml::htmlSubstitute(text, values, nullptr, errors, exit_text, nullptr)) << errors;
    EXPECT_EQ(exit_text, "");
    return text;
}

// Sets ZOOM for the dialogs built while it lives (the engine reads it at construction).
class ZoomSetting {
public:
    explicit ZoomSetting(const std::string& zoom)
    {
        if (const char* old = std::getenv("ZOOM"))
            saved_ = old;
        setenv("ZOOM", zoom.c_str(), 1);
    }
    ~ZoomSetting()
    {
        if (saved_)
            setenv("ZOOM", saved_->c_str(), 1);
        else
            unsetenv("ZOOM");
    }

private:
    std::optional<std::string> saved_;
};

// What the application's callback saw: how often it ran, the action and the viewer's result.
struct Seen {
    int calls = 0;
    std::string action;
    std::string result; // JSON text of {"result":N, "value":{...}} as the viewer builds it
};

// The viewer's action callback without its region table: the result of the action with the values
// of the named inputs.
void record_action(Fl_Widget* widget, void* data)
{
    auto& dialog = *static_cast<qorgui::HtmlWidget*>(widget);
    auto& seen = *static_cast<Seen*>(data);
    ++seen.calls;
    seen.action = qorgui::dialog_action(dialog);
    const std::optional<qoripc::JSObject> result =
        local_dialog_result(seen.action, qorgui::dialog_values(dialog));
    seen.result = result ? result->dump() : "<no result>";
}

// The screen of the viewer reduced to one region: a window, the region's group with its flat box,
// and the dialog's group holding the dialog widget with the viewer's default settings.
class RegionScreen {
public:
    explicit RegionScreen(const std::string& html) : window(kRegionWidth, kRegionHeight, "e2e")
    {
        region = new Fl_Group(0, 0, kRegionWidth, kRegionHeight);
        new Fl_Box(FL_FLAT_BOX, 0, 0, kRegionWidth, kRegionHeight, nullptr);
        region->end();
        window.end();

        const ViewerConfig config;
        Fl_Group* saved = Fl_Group::current();
        Fl_Group::current(nullptr);
        auto* group = new Fl_Group(0, 0, kRegionWidth, kRegionHeight);
        dialog = new qorgui::HtmlWidget(0, 0, kRegionWidth, kRegionHeight);
        dialog->callback(record_action, &seen);
        dialog->default_font = config.dialog_font_name;
        dialog->default_font_size = config.dialog_font_size;
        dialog->set_property(2000, config.decimal_separator);
        dialog->set_property(2001, config.thousands_separator);
        dialog->set_property(2002, config.keymap);
        dialog->load_html(html, qortest::sourcePath("tests/data/e2e"), false);
        group->resizable(dialog);
        group->end();
        Fl_Group::current(saved);
        // the region's old content gives way to the dialog, which takes the first input's focus
        region->clear();
        region->add(group);
        dialog->focus_first_input();
    }

    // The element widget of the input with this name (and value, for radios).
    Fl_Widget* widget_of(const std::string& name, const std::string& value = std::string()) const
    {
        for (qorhtml::HtmlCore::Input* input : dialog->inputs) {
            auto* widget = dynamic_cast<Fl_Widget*>(input);
            auto* radio = dynamic_cast<qorgui::HtmlWidget::HtmlRadio*>(input);
            if (widget && input->name() == name && (value.empty() || (radio && radio->radio_value == value)))
                return widget;
        }
        return nullptr;
    }

    // The button whose action is `action`.
    Fl_Widget* button(const std::string& action) const
    {
        for (qorhtml::HtmlCore::Input* input : dialog->inputs)
            if (input->action() == action && dynamic_cast<qorgui::HtmlWidget::HtmlButton*>(input))
                return dynamic_cast<Fl_Widget*>(input);
        return nullptr;
    }

    std::string value_of(const std::string& name) const
    {
        for (qorhtml::HtmlCore::Input* input : dialog->inputs)
            if (input->name() == name)
                return input->value();
        return "<no input " + name + ">";
    }

    Seen seen;
    Fl_Double_Window window;
    Fl_Group* region = nullptr;
    qorgui::HtmlWidget* dialog = nullptr;
};

} // namespace

namespace {

// The part of the screen where a picture of the dialog lies, on a white margin of `margin` pixels
// (the decoder looks for a symbol from the middle of what it is given).
qortest::Picture cut_out(const qortest::Picture& screen, const Fl_Widget& picture, int margin)
{
    const qorhtml::RGBA white{255, 255, 255, 255};
    qortest::Picture part(picture.w() + 2 * margin, picture.h() + 2 * margin, white);
    for (int y = 0; y < picture.h(); ++y)
        for (int x = 0; x < picture.w(); ++x) {
            const int sx = picture.x() + x;
            const int sy = picture.y() + y;
            if (sx >= 0 && sy >= 0 && sx < static_cast<int>(screen.width()) &&
                sy < static_cast<int>(screen.height()))
                part.at(x + margin, y + margin) = screen.at(sx, sy);
        }
    return part;
}

// What ZXingReader reads of one format in a picture: the symbol's bytes, "" when it finds none.
std::string read_symbol(const qortest::Picture& picture, const std::string& format, const std::string& folder)
{
    std::string png;
    if (!qorhtml::writePNG(png, picture))
        return "<the picture cannot be written as PNG>";
    const std::string path = folder + "/" + format + ".png";
    if (!qortest::writeFile(path, png))
        return "<cannot write " + path + ">";
    return runCommand("/usr/bin/ZXingReader -format " + format + " -bytes " + shellQuote(path)).out;
}

// The picture beside the page, for a look after a failure.
void keep_picture(const qortest::Picture& picture, const std::string& name)
{
    std::string png;
    if (qorhtml::writePNG(png, picture))
        qortest::writeFile(qortest::sourcePath("tests/data/e2e/" + name + ".actual.png"), png);
}

TEST(WidgetRoad, TheTemplatePassLeavesTheSymbolsToTheWidget)
{
    std::string errors;
    const std::string text = expand_template(errors);
    EXPECT_EQ(errors, "");
    // values html-escaped, the script's reference both printed and kept for a later instruction
    EXPECT_NE(text.find("<b>Caf\xc3\xa9 &amp; Co</b> 12,50 EUR"), std::string::npos) << text;
    EXPECT_NE(text.find("<?barcode qr-m QOR%2FT4711%2F000042%2F9156 66 66?>"), std::string::npos) << text;
    EXPECT_NE(text.find("<p>QOR/T4711/000042/9156</p>"), std::string::npos) << text;
    EXPECT_NE(text.find("<?barcode ean-13 4006381333931 100 30?>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<?js"), std::string::npos) << text;
}

TEST(WidgetRoad, SymbolsAreReadFromTheScreen)
{
    std::string errors;
    const std::string html = expand_template(errors);
    for (const char* zoom : {"1", "1.5"}) {
        SCOPED_TRACE(std::string("zoom ") + zoom);
        qorgui::ManualClock clock;
        ZoomSetting setting(zoom);
        RegionScreen screen(html);
        ASSERT_TRUE(qortest::show_and_wait(screen.window));
        clock.advance(0);
        ASSERT_TRUE(qortest::wait_until([&] { return !screen.window.damage(); }));
        const qortest::Picture picture = qortest::read_window(screen.window);
        qortest::TempDir folder;
        // the dialog's pictures in document order: the script's QR code, the Aztec code, the EAN-13
        std::vector<const Fl_Widget*> pictures;
        for (int i = 0; i < screen.dialog->children(); ++i)
            if (auto* image = dynamic_cast<qorgui::HtmlWidget::AnimatedImage*>(screen.dialog->child(i)))
                pictures.push_back(image);
        ASSERT_EQ(pictures.size(), 3u);
        const std::string qr = read_symbol(cut_out(picture, *pictures[0], 8), "QRCode", folder.path());
        const std::string aztec = read_symbol(cut_out(picture, *pictures[1], 8), "Aztec", folder.path());
        const std::string ean = read_symbol(cut_out(picture, *pictures[2], 8), "EAN-13", folder.path());
        EXPECT_EQ(qr, kReference);
        EXPECT_EQ(ean, kEan);
        EXPECT_EQ(qortest::hexBytes(aztec), qortest::hexBytes(kAztecBytes));
        if (qr != kReference || ean != kEan || aztec != kAztecBytes || std::getenv("QOR_E2E_KEEP"))
            keep_picture(picture, std::string("payment.zoom") + zoom);
    }
}

// One way for the user's hands to reach the dialog: presses and keypad digits.
class Hands {
public:
    virtual ~Hands() = default;
    // A press and release in the middle of the widget.
    virtual void click(const Fl_Widget& widget) = 0;
    // Digit keys one after the other, each pressed and released.
    virtual void type(const std::string& digits) = 0;
    // A press at (x, y), the pointer moved up by `up` pixels in two steps, and a release.
    virtual void drag_up(int x, int y, int up) = 0;
};

// Through the toolkit's own event routing, as tests and dialogshot inject events.
class DriverHands : public Hands {
public:
    explicit DriverHands(Fl_Window& window) : driver_(&window) {}
    void click(const Fl_Widget& widget) override
    {
        const int x = widget.x() + widget.w() / 2;
        const int y = widget.y() + widget.h() / 2;
        driver_.press(x, y);
        driver_.release(x, y);
    }
    void type(const std::string& digits) override
    {
        for (char c : digits) {
            driver_.key_down(c, std::string(1, c));
            driver_.key_up(c, std::string(1, c));
        }
    }
    void drag_up(int x, int y, int up) override
    {
        driver_.press(x, y);
        driver_.drag(x, y - up / 2);
        driver_.drag(x, y - up);
        driver_.release(x, y - up);
    }

private:
    qorgui::EventDriver driver_;
};

// Through the X server: xdotool moves the pointer, clicks and types into the focused window.
class XdotoolHands : public Hands {
public:
    explicit XdotoolHands(Fl_Window& window) : window_(std::to_string(fl_xid(&window))) {}
    void click(const Fl_Widget& widget) override
    {
        run("mousemove --window " + window_ + " " + std::to_string(widget.x() + widget.w() / 2) + " " +
            std::to_string(widget.y() + widget.h() / 2) + " click 1");
    }
    void type(const std::string& digits) override { run("type --delay 1 -- " + shellQuote(digits)); }
    void drag_up(int x, int y, int up) override
    {
        const std::string to = " " + std::to_string(x) + " ";
        run("mousemove --window " + window_ + to + std::to_string(y) + " mousedown 1 mousemove --window " +
            window_ + to + std::to_string(y - up / 2) + " mousemove --window " + window_ + to +
            std::to_string(y - up) + " mouseup 1");
    }

private:
    void run(const std::string& args)
    {
        const qortest::ProcessResult r = runCommand("xdotool windowfocus --sync " + window_ + " " + args);
        EXPECT_EQ(r.status, 0) << "xdotool " << args << ": " << r.out;
    }
    std::string window_;
};

bool radio_checked(const Fl_Widget* widget)
{
    auto* radio = dynamic_cast<const qorgui::HtmlWidget::HtmlRadio*>(widget);
    return radio && !radio->value().empty();
}

TEST(WidgetRoad, WhatTheUserEntersReachesTheApplication)
{
    enum Way { kEventDriver, kXdotool };
    struct Case {
        Way way;
        const char* zoom;
        const char* button; // the action of the button pressed last
        const char* result; // what the viewer makes of the action and the values
    };
    const Case cases[] = {
        {kEventDriver, "1", "return 0",
         R"({"result":0,"value":{"amount":"1250","holder":"anna","tip":"5"}})"},
        {kEventDriver, "1", "return -1",
         R"({"result":-1,"value":{"amount":"1250","holder":"anna","tip":"5"}})"},
        {kEventDriver, "1.5", "return 0",
         R"({"result":0,"value":{"amount":"1250","holder":"anna","tip":"5"}})"},
        {kXdotool, "1", "return 0", R"({"result":0,"value":{"amount":"1250","holder":"anna","tip":"5"}})"},
    };
    std::string errors;
    const std::string html = expand_template(errors);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        qorgui::ManualClock clock;
        ZoomSetting setting(c.zoom);
        RegionScreen screen(html);
        ASSERT_TRUE(qortest::show_and_wait(screen.window));
        clock.advance(0);
        std::unique_ptr<Hands> hands;
        if (c.way == kEventDriver)
            hands = std::make_unique<DriverHands>(screen.window);
        else
            hands = std::make_unique<XdotoolHands>(screen.window);
        Fl_Widget* amount = screen.widget_of("amount");
        Fl_Widget* holder = screen.widget_of("holder");
        Fl_Widget* five = screen.widget_of("tip", "5");
        Fl_Widget* button = screen.button(c.button);
        ASSERT_TRUE(amount && holder && five && button);

        // the amount field has the first focus: digits make the amount
        ASSERT_EQ(Fl::focus(), amount);
        hands->type("1250");
        EXPECT_TRUE(qortest::wait_until([&] { return screen.value_of("amount") == "1250"; }, 10))
            << screen.value_of("amount");
        // the name by multi-tap: 2 a, 66 n; a second later the same key starts a new letter
        hands->click(*holder);
        ASSERT_TRUE(qortest::wait_until([&] { return Fl::focus() == holder; }, 10));
        hands->type("266");
        EXPECT_TRUE(qortest::wait_until([&] { return screen.value_of("holder") == "an"; }, 10))
            << screen.value_of("holder");
        clock.advance(1000);
        hands->type("662");
        EXPECT_TRUE(qortest::wait_until([&] { return screen.value_of("holder") == "anna"; }, 10))
            << screen.value_of("holder");
        // the middle radio of three: the checked first one gives way
        hands->click(*five);
        EXPECT_TRUE(qortest::wait_until([&] { return radio_checked(five); }, 10));
        EXPECT_EQ(screen.seen.calls, 0) << screen.seen.action;

        // the buttons lie below the window at zoom 1.5 (not at 1): the user drags the page up
        // first, from its left edge where no element lies
        const int hidden = button->y() + button->h() - (kRegionHeight - 8);
        EXPECT_EQ(hidden > 0, std::string(c.zoom) == "1.5") << hidden;
        if (hidden > 0) {
            hands->drag_up(2, kRegionHeight - 20, hidden);
            EXPECT_TRUE(qortest::wait_until([&] { return button->y() + button->h() <= kRegionHeight; }, 10))
                << button->y();
        }
        hands->click(*button);
        ASSERT_TRUE(qortest::wait_until([&] { return screen.seen.calls > 0; }, 10));
        EXPECT_EQ(screen.seen.calls, 1);
        EXPECT_EQ(screen.seen.action, c.button);
        EXPECT_EQ(screen.seen.result, c.result);
        Fl::focus(nullptr);
    }
}

} // namespace
