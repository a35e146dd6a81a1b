// The button-like adapters of the dialog: the button element drawn from the page's style, check
// boxes, radio buttons, access keys and hot keys.
#include "gui/html_buttons.h"

#include "common/base/saturate.h"
#include "common/css/css_value.h"
#include "common/engine/block.h"
#include "common/geometry/css_box.h"
#include "gui/htmlwidget_scroll_area.h"
#include "gui/widgets/paint_mask.h"
#include "gui/widgets/sound.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace qorgui {

namespace {

typedef qorhtml::HtmlCore::Block Block;

// The toolkit colour of the input fields' inside, which the light buttons paint their box with.
constexpr Fl_Color kFieldColor = FL_BACKGROUND2_COLOR;

// The RGB value of a toolkit colour (an index below 256 names a colour-map entry).
unsigned rgb_of(Fl_Color color)
{
    return color < 256 ? Fl::get_color(color) : color & 0xFFFFFF00u;
}

// Box size times zoom, halves away from zero, within the toolkit's 16-bit coordinates.
int zoomed_box(int size, float zoom)
{
    const double s = std::round(static_cast<double>(size) * zoom);
    return static_cast<int>(std::clamp(s, 0.0, double(kMaxLightBoxSize)));
}

// Draws a light button (check box or radio) in its element's state: the inside of the box in
// the element's background colour (colour 0 keeps the toolkit's), the owner's state for the time.
template <class Draw>
void draw_light_button(Fl_Widget& button, HtmlWidget& owner, Block* block, Draw&& base_draw)
{
    if (!button.visible() || !fl_not_clipped(button.x(), button.y(), button.w(), button.h()))
        return;
    const int s = element_state(button);
    ElementDrawingState state(owner, s);
    const unsigned saved = Fl::get_color(kFieldColor);
    struct PutBack {
        unsigned rgb;
        ~PutBack() { Fl::set_color(kFieldColor, rgb); }
    } put_back{saved};
    const uint32_t background = block ? block->background_color[s] : 0;
    if (background != 0)
        Fl::set_color(kFieldColor, rgb_of(RoundedWidget::css_color(background)));
    base_draw();
}

// Light-button geometry shared by check boxes and radios.
template <class Button> void place_light_button(Button& button, int x, int y, int box_size, float zoom)
{
    const int s = zoomed_box(box_size, zoom);
    button.labelsize(s);
    button.resize(x, y, s, s);
}

} // namespace

// ---- HtmlButton

HtmlWidget::HtmlButton::HtmlButton(HtmlWidget* owner, Block* element)
    : ToolkitDraw<RoundedButton>(0, 0, 10, 10), owner(owner), element_(element)
{
}

HtmlWidget::HtmlButton::~HtmlButton()
{
    // PIN entry must never find a destroyed button among its keys
    auto& keys = owner->pin_keys;
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [this](const std::pair<HtmlButton*, int>& k) { return k.first == this; }),
               keys.end());
    leave_inputs(*owner, this);
}

int HtmlWidget::HtmlButton::handle(int event)
{
    // copied first: the action may delete the button and its texts with it
    const std::string sound = push_sound;
    if (event == FL_PUSH && !sound.empty())
        play_sound_async(sound);
    Fl_Widget_Tracker self(this);
    const int result =
        handle_with_focus_rule(*owner, *this, event, [&] { return RoundedButton::handle(event); });
    // an access key's click, only when its action left the button in place
    if (event == FL_SHORTCUT && result && !sound.empty() && self.exists())
        play_sound_async(sound);
    return result;
}

void HtmlWidget::HtmlButton::refresh()
{
    // the dialog repaints the button within its document, not beyond an enclosing area's edge
    damage_through_areas(*this);
}

void HtmlWidget::HtmlButton::set_geometry(int x, int y, int w, int h, float z)
{
    rounded_box.set_box(x, y, w, h);
    resize(x, y, w, h);
    zoom = z;
}

std::string HtmlWidget::HtmlButton::value() const
{
    if (release_x < 0 || release_y < 0)
        return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%d %d", release_x, release_y);
    return text;
}

bool HtmlWidget::HtmlButton::take_focus()
{
    return Fl_Widget::take_focus() != 0;
}

std::string HtmlWidget::HtmlButton::action() const
{
    // while the button is held, and after a press cut short by a hand-off, the action
    if (push_time_ms != 0 && release_time_ms != 0 && !action2.empty() &&
        elapsed_ms(release_time_ms, push_time_ms) >= kLongPressMs)
        return action2;
    return action_;
}

void HtmlWidget::HtmlButton::draw_element()
{
    block = element_;
    draw_widget();
}

void HtmlWidget::HtmlButton::draw_widget()
{
    if (!block || !visible() || !fl_not_clipped(x(), y(), w(), h()))
        return;
    const bool pressed = RoundedButton::value != 0;
    const int s = active_r() ? (pressed ? 1 : 0) + (Fl::focus() == this ? 2 : 0) : 4;
    ElementDrawingState state(*owner, s);
    // the content is drawn in the element's own z level, whoever asked for the drawing
    struct Level {
        int& z;
        int saved;
        ~Level() { z = saved; }
    } level{owner->current_z, owner->current_z};
    owner->current_z = block->z_level;

    style_from_block(*this, *block, s);
    const qorhtml::CSSBox& box = *block->box;
    // the content's origin: the element's margin box
    int64_t ox = int64_t(x()) - box.margins[3].scaled(zoom);
    int64_t oy = int64_t(y()) - box.margins[0].scaled(zoom);
    draw_face();
    // a pressed button's content moves down and right, unless the page placed it by padding
    if (pressed && box.paddings[1].unit == 0 && box.paddings[3].unit == 0) {
        ++ox;
        ++oy;
    }
    {
        std::unique_ptr<PaintMask> mask;
        if (block->overflow != 0)
            mask.reset(new PaintMask(rounded_box.inner_rects()));
        owner->place_children(block, static_cast<int>(std::clamp<int64_t>(ox, INT32_MIN, INT32_MAX)),
                              static_cast<int>(std::clamp<int64_t>(oy, INT32_MIN, INT32_MAX)));
        owner->qorhtml::HtmlCore::draw_children(block);
    }
    if (BorderImage* border = block->objects().border_image[s].get())
        border->draw(x(), y(), w(), h());
}

// ---- HtmlCheckbox and HtmlRadio

HtmlWidget::HtmlCheckbox::HtmlCheckbox(HtmlWidget* owner, Block* block, int size)
    : ToolkitDraw<Fl_Check_Button>(0, 0, size, size), owner(owner), block(block), box_size(size)
{
}

HtmlWidget::HtmlCheckbox::~HtmlCheckbox()
{
    leave_inputs(*owner, this);
}

int HtmlWidget::HtmlCheckbox::handle(int event)
{
    return handle_with_focus_rule(*owner, *this, event, [&] { return Fl_Check_Button::handle(event); });
}

void HtmlWidget::HtmlCheckbox::set_geometry(int x, int y, int, int, float zoom)
{
    place_light_button(*this, x, y, box_size, zoom);
}

int HtmlWidget::HtmlCheckbox::preferred_width() const
{
    return qorhtml::saturate_int32(int64_t(labelsize()) + 2);
}

int HtmlWidget::HtmlCheckbox::preferred_height() const
{
    return preferred_width();
}

int HtmlWidget::HtmlCheckbox::baseline() const
{
    return qorhtml::saturate_int32(int64_t(preferred_height()) - owner->font_descent());
}

std::string HtmlWidget::HtmlCheckbox::value() const
{
    return Fl_Check_Button::value() ? "1" : "0";
}

void HtmlWidget::HtmlCheckbox::set_value(const std::string& text)
{
    Fl_Check_Button::value(text == "1" ? 1 : 0);
}

bool HtmlWidget::HtmlCheckbox::take_focus()
{
    return Fl_Widget::take_focus() != 0;
}

void HtmlWidget::HtmlCheckbox::draw_widget()
{
    draw_light_button(*this, *owner, block, [this] { Fl_Check_Button::draw(); });
}

void HtmlWidget::HtmlCheckbox::draw_element()
{
    draw_widget();
}

HtmlWidget::HtmlRadio::HtmlRadio(HtmlWidget* owner, Block* block, int size)
    : ToolkitDraw<Fl_Round_Button>(0, 0, size, size), owner(owner), block(block), box_size(size)
{
}

HtmlWidget::HtmlRadio::~HtmlRadio()
{
    leave_inputs(*owner, this);
}

int HtmlWidget::HtmlRadio::handle(int event)
{
    return handle_with_focus_rule(*owner, *this, event, [&] { return Fl_Round_Button::handle(event); });
}

void HtmlWidget::HtmlRadio::set_geometry(int x, int y, int, int, float zoom)
{
    place_light_button(*this, x, y, box_size, zoom);
}

int HtmlWidget::HtmlRadio::preferred_width() const
{
    return qorhtml::saturate_int32(int64_t(labelsize()) + 2);
}

int HtmlWidget::HtmlRadio::preferred_height() const
{
    return preferred_width();
}

int HtmlWidget::HtmlRadio::baseline() const
{
    return qorhtml::saturate_int32(int64_t(preferred_height()) - owner->font_descent());
}

std::string HtmlWidget::HtmlRadio::value() const
{
    return Fl_Round_Button::value() ? radio_value : std::string();
}

void HtmlWidget::HtmlRadio::set_value(const std::string& text)
{
    Fl_Round_Button::value(text == radio_value ? 1 : 0);
}

bool HtmlWidget::HtmlRadio::take_focus()
{
    return Fl_Widget::take_focus() != 0;
}

void HtmlWidget::HtmlRadio::draw_widget()
{
    draw_light_button(*this, *owner, block, [this] { Fl_Round_Button::draw(); });
}

void HtmlWidget::HtmlRadio::draw_element()
{
    draw_widget();
}

// ---- HtmlAccesskey and HtmlHotkey

HtmlWidget::HtmlAccesskey::HtmlAccesskey(HtmlWidget* owner) : ToolkitDraw<Fl_Widget>(0, 0, 0, 0), owner(owner)
{
}

HtmlWidget::HtmlAccesskey::~HtmlAccesskey()
{
    leave_inputs(*owner, this);
}

int HtmlWidget::HtmlAccesskey::handle(int event)
{
    // Fl::test_shortcut never accepts key 0
    if (event != FL_SHORTCUT || !Fl::test_shortcut(static_cast<Fl_Shortcut>(key)))
        return 0;
    if (!push_sound.empty())
        play_sound_async(push_sound);
    // the action may delete this widget: nothing of it is touched afterwards
    do_callback();
    return 1;
}

HtmlWidget::HtmlHotkey::HtmlHotkey(HtmlWidget* owner) : owner(owner) {}

HtmlWidget::HtmlHotkey::~HtmlHotkey()
{
    registry().erase(this);
    leave_inputs(*owner, this);
}

std::set<HtmlWidget::HtmlHotkey*>& HtmlWidget::HtmlHotkey::registry()
{
    static std::set<HtmlHotkey*> live;
    return live;
}

} // namespace qorgui
