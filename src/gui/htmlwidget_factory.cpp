// The dialog's input factory: every form element of a page becomes an adapter (a toolkit widget
// that is also the engine's Input) or, for the timer and media-end elements, an action of the
// dialog itself.
#include "gui/htmlwidget.h"

#include "common/base/encoding.h"
#include "common/base/string_helpers.h"
#include "common/css/css.h"
#include "common/engine/block.h"
#include "common/engine/style/inherited_style.h"
#include "common/geometry/css_box.h"
#include "gui/attribute_texts.h"
#include "gui/html_buttons.h"
#include "gui/html_choices.h"
#include "gui/html_menu.h"
#include "gui/html_pin.h"
#include "gui/html_plugin_input.h"
#include "gui/html_signature.h"
#include "gui/html_text_input.h"
#include "gui/textinput/key_codes.h"
#include "gui/widgets/timer.h"

#include <FL/Enumerations.H>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qorgui {

namespace {

// Turns one form element into an object the dialog can run. create_input at the end switches on
// the kind code and hands over to a maker, which reads the page's attributes as text, configures a
// new adapter and passes it to register_input. That puts it into dialog.inputs and settles the
// autofocus. The makers share the dialog's state: its properties, the autofocus index, the list of
// inputs and the PIN keys. Timer and media-end kinds create no adapter; they change members of the
// dialog, and create_input returns null.
typedef HtmlWidget::Attributes Attributes;
typedef HtmlWidget::Input Input;
typedef HtmlWidget::Block Block;

// Input kind codes of the engine.
enum Kind : int {
    // create_input receives these codes as a plain int, so the numbers are a contract with its
    // caller and must not be shifted when a kind is added.
    kTimeout = 0,
    kIdleTimeout = 1,
    kVideoEnd = 2,
    kAudioEnd = 3,
    kText = 4,
    kNumber = 5,
    kMask = 6,
    kPassword = 7,
    kPin = 8,
    kCheckbox = 9,
    kRadio = 10,
    kButton = 11,
    kAccessKey = 12,
    // 13 has no name here, so create_input answers it through its default case and makes nothing.
    kMenuList = 14,
    kDropDown = 15,
    kSignature = 16,
    kPlugin = 17,
    kRange = 18,
};

// Tests presence alone: disabled="false" counts as set just as a bare disabled does.
bool has(const Attributes& attributes, const char* name)
{
    return attributes.count(name) != 0;
}

// Returns a string of its own, so callers may take c_str() of the result within the same
// expression, as number_of does.
std::string text_of(const Attributes& attributes, const char* name, const char* fallback = "")
{
    return get_attribute(attributes, name, fallback);
}

// atoi of an attribute, saturating instead of overflowing.
int number_of(const Attributes& attributes, const char* name, const char* fallback)
{
    // The fallback is text too and goes through the same conversion. It stands in only for what
    // get_attribute treats as absent; text without a leading number is converted as it is and
    // gives 0.
    return qorhtml::atoiSaturated(text_of(attributes, name, fallback).c_str());
}

// The duration of a timer element: whole seconds, or milliseconds when the text ends in "ms";
// atoi's number, saturating, so a huge value waits the longest time there is.
double duration_seconds(const std::string& value)
{
    // The conversion stops at the first non-digit, so the unit needs no stripping: "1500ms" gives
    // 1500 and then 1.5 seconds, "30" gives 30 seconds, and "1.5" gives 1.
    const int n = qorhtml::atoiSaturated(value.c_str());
    // The length check comes first because size() - 2 would wrap around for a text shorter than
    // two characters.
    const bool ms = value.size() >= 2 && value.compare(value.size() - 2, 2, "ms") == 0;
    return ms ? n / 1000.0 : static_cast<double>(n);
}

// The box size of a check box or radio: a CSS height's leading digits (px, % of 100 and bare
// numbers alike), 0 when it does not start with a digit; the font size without a height.
int box_size_of(const char* height, int font_size)
{
    // No height declared, or an empty one, means the box follows the font size; this differs from
    // a height such as "auto", which runs through the loop without a digit and yields 0.
    if (!height || !*height)
        return font_size;
    // 64 bits leave room for one more digit after the cap: INT32_MAX * 10 + 9 still fits, and min
    // brings it back at each step. "24px" gives 24, "12.5px" gives 12.
    int64_t n = 0;
    for (const char* p = height; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        n = std::min<int64_t>(n * 10 + (*p - '0'), INT32_MAX);
    return static_cast<int>(n);
}

// The common tail: the first element asking for the focus gets it (unless it may not), then the
// input joins the list.
Input* register_input(HtmlWidget& dialog, Input* input, const Attributes& attributes, bool may_autofocus)
{
    // -1 means that no element has claimed the focus yet. The index is taken before the push, when
    // size() is the position this input is about to get: with three inputs in the list it becomes
    // 3.
    if (may_autofocus && dialog.autofocus_index == -1 && has(attributes, "autofocus"))
        dialog.autofocus_index = static_cast<int>(dialog.inputs.size());
    // The list stores the bare pointer; the makers that hold a unique_ptr release it right after
    // this, so the object lives on when they return.
    dialog.inputs.push_back(input);
    return input;
}

// Serves both timer kinds: the caller passes the state and handler of the one it means. The
// handler together with the dialog's address identifies the pending timer, so the two kinds do not
// cancel each other.
void make_timer(HtmlWidget& dialog, HtmlWidget::HtmlSpecialInput& input, double& period, TimeoutHandler timer,
                const Attributes& attributes)
{
    // at most one pending timer of each kind per dialog
    remove_timeout(timer, &dialog);
    // A missing value converts to 0 seconds, which is not negative and therefore still arms the
    // timer.
    const double seconds = duration_seconds(text_of(attributes, "value"));
    // Set before the sign check: a value of "-1" marks the element active and has already
    // cancelled the pending timer, but the period and action keep what they held and nothing is
    // armed.
    input.active = true;
    if (seconds < 0)
        return;
    period = seconds;
    input.set_action(text_of(attributes, "action"));
    add_timeout(seconds, timer, &dialog);
}

// Builds the field for the four text kinds. Numbers take separators and a precision, the others a
// mask, a keymap and a direction; the rest is common. The initial value goes in after the kind's
// own settings.
Input* make_text_input(HtmlWidget& dialog, Block* block, int kind, const HtmlWidget::InheritedStyle& style,
                       const Attributes& attributes, HtmlWidget::DeclarationTable table)
{
    // Both size="0" and a size that is not a number arrive as 0 and fall back to 10 below.
    int size = number_of(attributes, "size", "10");
    if (size == 0)
        size = 10;
    std::unique_ptr<HtmlWidget::HtmlTextInput> field(new HtmlWidget::HtmlTextInput(&dialog, block, size));
    const std::string placeholder = text_of(attributes, "placeholder");
    const std::string keymap = dialog.get_property(dialog_property::kKeyMap);
    const int max_length = number_or(attributes, "maxlength", 255);
    if (kind == kNumber) {
        // Numbers get a shorter default limit than the 255 of the other kinds; a negative
        // precision is raised to 0.
        field->max_length = number_or(attributes, "maxlength", 10);
        field->precision = std::max(number_or(attributes, "precision", 2), 0);
        // The element's own separators win over the dialog's properties, which serve as the
        // fallback.
        field->set_separators(
            text_of(attributes, "tsep", dialog.get_property(dialog_property::kThousandsSeparator).c_str()),
            text_of(attributes, "dsep", dialog.get_property(dialog_property::kDecimalSeparator).c_str()));
        field->input_mode = RoundedInput::MODE_NUMBER;
        field->set_placeholder(placeholder);
        const std::string sepkey = text_of(attributes, "sepkey");
        if (!sepkey.empty())
            field->decimal_key = key_code(sepkey);
    } else {
        const std::string mask = text_of(attributes, "mask");
        // A mask attribute turns a plain text or password field into a masked one as well. The
        // limit is then handed to set_mask instead of being stored in the field here.
        if (kind == kMask || !mask.empty())
            field->set_mask(mask, max_length);
        else
            field->max_length = max_length;
        field->set_keymap(keymap, text_of(attributes, "allowed_chars"));
        field->input_mode = kind == kPassword ? RoundedInput::MODE_PASSWORD : RoundedInput::MODE_TEXT;
        field->set_placeholder(placeholder);
        // a number stays left to right whatever the page's direction
        field->rtl = style.direction == 2;
        if (kind == kPassword) {
            field->reveal_ms = dialog.get_int_property(dialog_property::kPasswordRevealMs);
            field->password_char =
                static_cast<uint16_t>(dialog.get_int_property(dialog_property::kPasswordChar));
        }
    }
    // The callback is due on the Enter key even when the text has not changed, so confirming a
    // prefilled field counts too.
    field->when(FL_WHEN_ENTER_KEY_ALWAYS);
    field->font = dialog.font_for(style.font);
    // The sign carries the autosize request beside the size: a 16 pixel font is stored as -16 when
    // the attribute is present.
    field->font_size = has(attributes, "autosize") ? -style.font.size : style.font.size;
    field->set_name(text_of(attributes, "name"));
    field->set_value(text_of(attributes, "value"));
    field->set_action(text_of(attributes, "action"));
    field->prefix = qorhtml::utf8ToUcs4(text_of(attributes, "prefix"));
    field->postfix = qorhtml::utf8ToUcs4(text_of(attributes, "postfix"));
    // The codes are 0 left, 1 center and 2 right. The right-aligned default for numbers applies
    // only when no text-align is declared; a declared value other than these three leaves the
    // field's own setting, for numbers too.
    if (const char* align = table[0][qorhtml::CSS::TEXT_ALIGN]) {
        const std::string a = align;
        if (a == "right")
            field->align = 2;
        else if (a == "center")
            field->align = 1;
        else if (a == "left")
            field->align = 0;
    } else if (kind == kNumber) {
        field->align = 2;
    }
    register_input(dialog, field.get(), attributes, true);
    const std::string key = text_of(attributes, "accesskey");
    if (!key.empty())
        field->shortcut = key_code(key);
    if (has(attributes, "nocaret"))
        field->show_caret = false;
    if (has(attributes, "readonly"))
        field->read_only = true;
    if (has(attributes, "rfill"))
        field->right_fill = true;
    if (has(attributes, "noinsert"))
        field->append_only = true;
    // The property acts as a switch here: whatever its non-zero value, the limit becomes 1.
    if (dialog.get_int_property(dialog_property::kDigitLimit) != 0)
        field->digit_limit = 1;
    field->beep_on_error = dialog.get_int_property(dialog_property::kInputErrorBeep) != 0;
    return field.release();
}

// Creates a check box or radio and keeps two views of the same object: input owns it and serves
// the engine's side, button reaches the toolkit's side, so the common steps after the branch are
// written once.
Input* make_light_button(HtmlWidget& dialog, Block* block, int kind, const HtmlWidget::FontStyle& font,
                         const Attributes& attributes, HtmlWidget::DeclarationTable table)
{
    const int size = box_size_of(table[0][qorhtml::CSS::HEIGHT], font.size);
    Fl_Button* button;
    std::unique_ptr<Input> input;
    if (kind == kCheckbox) {
        auto* box = new HtmlWidget::HtmlCheckbox(&dialog, block, dialog.labelsize());
        input.reset(box);
        box->down_box(FL_UP_BOX);
        box->box_size = size;
        button = box;
    } else {
        auto* radio = new HtmlWidget::HtmlRadio(&dialog, block, dialog.labelsize());
        input.reset(radio);
        radio->down_box(FL_ROUND_UP_BOX);
        radio->box_size = size;
        radio->radio_value = text_of(attributes, "value");
        button = radio;
    }
    // Only the label size is capped; box_size keeps the full height that was asked for.
    button->labelsize(std::min(size, kMaxLightBoxSize));
    input->set_name(text_of(attributes, "name"));
    if (has(attributes, "checked")) {
        button->value(1);
        // a checked radio wins over the checked ones of its group made before it
        const std::string name = input->name();
        // The new radio is not in dialog.inputs yet, so this loop cannot clear it. With two
        // checked radios of one name, the later one stays on. Radios without a name form no group
        // and are left alone.
        if (kind == kRadio && !name.empty())
            for (Input* other : dialog.inputs)
                if (auto* radio = dynamic_cast<HtmlWidget::HtmlRadio*>(other))
                    if (radio->name() == name)
                        radio->Fl_Round_Button::value(0);
    }
    input->set_action(text_of(attributes, "action"));
    button->callback(HtmlWidget::input_callback, &dialog);
    register_input(dialog, input.get(), attributes, true);
    const std::string key = text_of(attributes, "accesskey");
    if (!key.empty())
        button->shortcut(key_code(key));
    return input.release();
}

Input* make_button(HtmlWidget& dialog, Block* block, const Attributes& attributes)
{
    std::unique_ptr<HtmlWidget::HtmlButton> button(new HtmlWidget::HtmlButton(&dialog, block));
    if (has(attributes, "disabled"))
        button->deactivate();
    if (has(attributes, "immediate"))
        button->immediate = true;
    if (has(attributes, "nofocus"))
        button->clear_visible_focus();
    // The borders come from the laid-out box, so block and block->box must both exist when a
    // button is made.
    const qorhtml::CSSBox& box = *block->box;
    button->rounded_box.set_border_widths(box.border_width(0), box.border_width(1), box.border_width(2),
                                          box.border_width(3));
    button->set_name(text_of(attributes, "name"));
    button->set_value(text_of(attributes, "value"));
    button->set_action(text_of(attributes, "action"));
    button->set_action2(text_of(attributes, "action2"));
    const std::string sound = text_of(attributes, "pushsound");
    if (!sound.empty())
        button->push_sound = dialog.resolve_path(sound);
    const std::string key = text_of(attributes, "accesskey");
    if (!key.empty())
        button->shortcut = key_code(key);
    button->callback(HtmlWidget::input_callback, &dialog);
    register_input(dialog, button.get(), attributes, true);
    if (dialog.get_int_property(dialog_property::kDigitLimit) != 0)
        button->digit_limit = 1;
    const std::string pin_key = text_of(attributes, "pinkey");
    // Records which character this button stands for; make_pin's training element reads this list
    // through live_pin_keys.
    if (!pin_key.empty())
        dialog.pin_keys.emplace_back(button.get(), entity_or_first_byte(pin_key));
    return button.release();
}

// Picks the class by the number of parts between plus signs: "F1" gives a single-key
// HtmlAccesskey, "Ctrl+A" an HtmlHotkey holding two key codes. Neither may take the autofocus.
Input* make_access_key(HtmlWidget& dialog, const Attributes& attributes)
{
    std::vector<std::string> parts;
    qorhtml::split(parts, text_of(attributes, "accesskey"), '+', false);
    const std::string sound = text_of(attributes, "pushsound");
    if (parts.size() <= 1) {
        std::unique_ptr<HtmlWidget::HtmlAccesskey> key(new HtmlWidget::HtmlAccesskey(&dialog));
        key->set_name(text_of(attributes, "name"));
        key->set_value(text_of(attributes, "value"));
        key->set_action(text_of(attributes, "action"));
        if (!sound.empty())
            key->push_sound = dialog.resolve_path(sound);
        // A missing accesskey can leave no parts at all, hence the check before parts[0] is read.
        key->key = key_code(parts.empty() ? std::string() : parts[0]);
        key->callback(HtmlWidget::input_callback, &dialog);
        register_input(dialog, key.get(), attributes, false);
        return key.release();
    }
    std::unique_ptr<HtmlWidget::HtmlHotkey> hotkey(new HtmlWidget::HtmlHotkey(&dialog));
    // Combinations are also entered in a registry shared through the class, besides the dialog's
    // own list.
    HtmlWidget::HtmlHotkey::registry().insert(hotkey.get());
    hotkey->set_name(text_of(attributes, "name"));
    hotkey->set_value(text_of(attributes, "value"));
    hotkey->set_action(text_of(attributes, "action"));
    if (!sound.empty())
        hotkey->push_sound = dialog.resolve_path(sound);
    for (const std::string& part : parts)
        hotkey->keys.insert(key_code(part));
    register_input(dialog, hotkey.get(), attributes, false);
    return hotkey.release();
}

// Sets only the look, name, direction and visible rows, 10 unless size says otherwise; value and
// action attributes are not read here.
Input* make_menu(HtmlWidget& dialog, Block* block, const HtmlWidget::InheritedStyle& style,
                 const Attributes& attributes)
{
    std::unique_ptr<HtmlWidget::HtmlMenu> menu(new HtmlWidget::HtmlMenu(&dialog, block, 0, 0, 10, 10));
    menu->font = dialog.font_for(style.font);
    menu->font_size = style.font.size;
    menu->font_style = style.font;
    menu->callback(HtmlWidget::input_callback, &dialog);
    menu->set_name(text_of(attributes, "name"));
    menu->rows = number_of(attributes, "size", "10");
    menu->rtl = style.direction == 2;
    register_input(dialog, menu.get(), attributes, true);
    return menu.release();
}

Input* make_choice(HtmlWidget& dialog, Block* block, const HtmlWidget::InheritedStyle& style,
                   const Attributes& attributes)
{
    std::unique_ptr<HtmlWidget::HtmlChoice> choice(new HtmlWidget::HtmlChoice(&dialog, block));
    choice->textfont(dialog.font_for(style.font));
    choice->textsize(style.font.size);
    // FL_WHEN_NOT_CHANGED makes the callback run also when the user picks the entry that is
    // already selected.
    choice->when(FL_WHEN_RELEASE | FL_WHEN_NOT_CHANGED);
    choice->set_name(text_of(attributes, "name"));
    choice->rtl = style.direction == 2;
    choice->callback(HtmlWidget::input_callback, &dialog);
    register_input(dialog, choice.get(), attributes, true);
    return choice.release();
}

Input* make_range(HtmlWidget& dialog, Block* block, const Attributes& attributes)
{
    const bool vertical = text_of(attributes, "orient") == "vertical";
    std::unique_ptr<HtmlWidget::HtmlRange> range(new HtmlWidget::HtmlRange(&dialog, block, vertical));
    range->set_name(text_of(attributes, "name"));
    range->set_value(text_of(attributes, "value"));
    range->set_action(text_of(attributes, "action"));
    // atof reads the leading number and ignores what follows: "10px" gives 10, and text without a
    // number gives 0.
    const double min = std::atof(text_of(attributes, "min", "0").c_str());
    const double max = std::atof(text_of(attributes, "max", "100").c_str());
    // a vertical slider's minimum is its top end: the largest value stands at the top
    if (vertical)
        range->bounds(max, min);
    else
        range->bounds(min, max);
    range->step(std::atof(text_of(attributes, "step", "1").c_str()));
    range->callback(HtmlWidget::input_callback, &dialog);
    register_input(dialog, range.get(), attributes, true);
    return range.release();
}

// A PIN field or PIN training (kind 8): training reads the dialog's live PIN key buttons at each
// event; only the field takes an access key.
Input* make_pin(HtmlWidget& dialog, Block* block, const HtmlWidget::InheritedStyle& style,
                const Attributes& attributes, HtmlWidget::DeclarationTable table)
{
    // The key list is passed as a function, not a copy, so buttons made after this element are
    // found as well. The lambda refers to the dialog, which must therefore outlive the element
    // that holds it.
    Input* input = create_pin_element(dialog, block, style.font, attributes, table,
                                      [&dialog] { return live_pin_keys(dialog.pin_keys); });
    // The creator returns the engine's interface; the cast crosses over to the widget side and
    // relies on the object being both.
    dynamic_cast<Fl_Widget*>(input)->callback(HtmlWidget::input_callback, &dialog);
    register_input(dialog, input, attributes, true);
    const std::string key = text_of(attributes, "accesskey");
    // The cast tells the two results apart: it is null for the training element, which then gets
    // no shortcut.
    if (auto* pin = dynamic_cast<HtmlWidget::HtmlPin*>(input); pin && !key.empty())
        pin->shortcut = key_code(key);
    return input;
}

// A signature box (kind 16).
Input* make_signature(HtmlWidget& dialog, Block* block, const Attributes& attributes,
                      HtmlWidget::DeclarationTable table)
{
    Input* input = create_signature_element(dialog, block, attributes, table);
    dynamic_cast<Fl_Widget*>(input)->callback(HtmlWidget::input_callback, &dialog);
    return register_input(dialog, input, attributes, true);
}

// A plugin element (kind 17): no widget; it joins the list without the focus.
Input* make_plugin(HtmlWidget& dialog, const Attributes& attributes)
{
    auto* input = new HtmlWidget::HtmlPluginInput(&dialog, text_of(attributes, "plugin"));
    input->set_name(text_of(attributes, "name"));
    input->set_value(text_of(attributes, "value"));
    input->set_action(text_of(attributes, "action"));
    return register_input(dialog, input, attributes, false);
}

} // namespace

// A null result is not a failure: for kinds 0 to 3 the dialog's own state has been changed, and
// there is simply no adapter to lay out.
HtmlWidget::Input* HtmlWidget::create_input(Block* block, int kind, const InheritedStyle& style,
                                            const Attributes& attributes, DeclarationTable table)
{
    switch (kind) {
    case kTimeout:
        make_timer(*this, timeout_input, timeout_period, timeout_timer, attributes);
        return nullptr;
    case kIdleTimeout:
        make_timer(*this, idle_input, idle_period, idle_timer, attributes);
        return nullptr;
    case kVideoEnd:
        // The dialog has one slot for this kind, so a second such element on a page replaces the
        // action of the first.
        videoend_input.set_action(text_of(attributes, "action"));
        videoend_input.active = true;
        return nullptr;
    case kAudioEnd:
        audioend_input.set_action(text_of(attributes, "action"));
        audioend_input.active = true;
        return nullptr;
    case kText:
    case kNumber:
    case kMask:
    case kPassword:
        return make_text_input(*this, block, kind, style, attributes, table);
    case kCheckbox:
    case kRadio:
        return make_light_button(*this, block, kind, style.font, attributes, table);
    case kButton:
        return make_button(*this, block, attributes);
    case kAccessKey:
        return make_access_key(*this, attributes);
    case kMenuList:
        return make_menu(*this, block, style, attributes);
    case kDropDown:
        return make_choice(*this, block, style, attributes);
    case kRange:
        return make_range(*this, block, attributes);
    case kPin:
        return make_pin(*this, block, style, attributes, table);
    case kSignature:
        return make_signature(*this, block, attributes, table);
    case kPlugin:
        return make_plugin(*this, attributes);
    default:
        // "none" and unknown codes make nothing
        return nullptr;
    }
}

} // namespace qorgui
