#pragma once

#include "common/base/dialog_properties.h"
#include "common/base/timespec.h"
#include "common/engine/html_core.h"
#include "gui/widgets/kinetic_curve.h"
#include "gui/widgets/nav_group.h"
#include "gui/widgets/velocity_tracker.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Fl_Image;

namespace qorgui {

class PaintMask;

// The on-screen dialog: a toolkit group that is also the engine's screen back end. The engine
// parses, styles, lays out and walks the document; this widget draws it with the toolkit, turns
// every form element into a child widget (added in z order), keeps the dialog's properties, runs
// its timers and hands every action that is not one of the dialog's own commands to its toolkit
// callback. Toolkit thread only.
class HtmlWidget : public NavGroup, public qorhtml::HtmlCore {
public:
    // Element classes, each defined in a header of its own family: buttons, check boxes, radio
    // buttons, access and hot keys (html_buttons.h); drop-down choices and ranges
    // (html_choices.h); menu lists (html_menu.h); text fields (html_text_input.h).
    class HtmlButton;
    class HtmlCheckbox;
    class HtmlRadio;
    class HtmlAccesskey;
    class HtmlHotkey;
    class HtmlChoice;
    class HtmlRange;
    class HtmlMenu;
    class HtmlTextInput;
    class HtmlScrollArea;
    class HtmlBGImage;     // htmlwidget_backgrounds.h
    class HtmlBorderImage; // htmlwidget_border_images.h
    class HtmlImage;       // htmlwidget_images.h
    class AnimatedImage;   // htmlwidget_images.h
    class HtmlAudio;       // htmlwidget_media.h
    class HtmlVideo;       // htmlwidget_media.h
    class HtmlPluginInput; // html_plugin_input.h
    class HtmlPin;         // html_pin.h
    class HtmlPinTraining; // html_pin.h
    class HtmlSignature;   // html_signature.h

    // An element without a widget: it takes no room, draws nothing and has no options.
    class WidgetlessInput : public Input {
    public:
        void set_geometry(int, int, int, int, float) override {}
        int preferred_width() const override { return 0; }
        int preferred_height() const override { return 0; }
        int baseline() const override { return 0; }
        void add_option(const std::string&, const std::string&, const std::string&) override {}
        void draw() override {}
    };

    // The timeout, idle-timeout, video-end and audio-end elements: an action bound to an event
    // of the dialog itself, outside `inputs`.
    class HtmlSpecialInput : public WidgetlessInput {
    public:
        std::string value() const override { return std::string(); }

        bool active = false; // the document holds such an element
    };

    // A hook of the application: statistics, inactivity and value changes.
    typedef void (*Hook)(HtmlWidget* widget, void* data);

    // The four stamps of one dialog (wall clock): widget made, style sheet loaded (written by the
    // application), document loaded, first drawn (0 until then).
    struct Stamps {
        qorhtml::TimeSpec start, css, html, draw;
    };

    HtmlWidget(int x, int y, int w, int h, const char* label = nullptr);
    ~HtmlWidget() override;

    // Both bases have a draw and a resize of their own; both stay reachable.
    using qorhtml::HtmlCore::draw;
    using qorhtml::HtmlCore::resize;

    // Properties: any id is stored; the readers know the defaults.
    void set_property(int id, int value);
    void set_property(int id, const std::string& value);
    std::string get_property(int id, const std::string& fallback) const;
    int get_int_property(int id, int fallback) const;
    // The same for a property of the table (common/base/dialog_properties.h), unset as it says.
    void set_property(dialog_property::Int property, int value) { set_property(property.id, value); }
    void set_property(dialog_property::String property, const std::string& value)
    {
        set_property(property.id, value);
    }
    std::string get_property(dialog_property::String property) const
    {
        return get_property(property.id, property.unset);
    }
    int get_int_property(dialog_property::Int property) const
    {
        return get_int_property(property.id, property.unset);
    }

    // Shows a document: barcodes expanded, built, laid out, child widgets added in z order.
    // `fragment` takes the whole text as the body's content.
    void load_html(const std::string& html, const std::string& basedir, bool fragment);
    // Forgets the document's inputs, names and offsets and deletes every child widget.
    void clear_inputs();
    // Focuses the autofocus input, else the first text or PIN input, else (when no widget holds
    // the focus) the first visible input.
    void focus_first_input();
    // Folds the named inputs' values into a checksum and calls the value-change hook when it
    // differs from the last one (not when silent).
    void check_values_changed(bool silent);
    // The file name (or data URL) of a reference of the document; "" when it is refused (logged).
    std::string resolve_path(const std::string& ref);
    // User activity: the inactivity and idle-timeout timers start again.
    void restart_timers();
    void set_inactivity_delay(int ms);
    // Adds the toolkit widgets of a subtree to `parent` (a scroll area's group for its content),
    // children sorted by ascending z level (stable), so the toolkit's order is the z order.
    void add_children(Block* block, Fl_Group* parent);
    // Runs an element's action: a complete "call object.method(argument)" command acts inside the
    // dialog (and may go on with another element's action); any other non-empty action sets
    // action_input and calls the toolkit callback, after which nothing of the dialog is touched
    // (htmlwidget_commands.cpp).
    void do_command(Input* input);
    // The toolkit callback of every element widget, the owning dialog as its datum: the widget's
    // Input side goes to do_command.
    static void input_callback(Fl_Widget* widget, void* owner);

    // The element classes as events, commands and the application tell them apart (a radio is
    // reported only while checked); Other for every input of no such class
    // (htmlwidget_element_kinds.cpp).
    enum class ElementKind { Other, Button, Accesskey, Checkbox, Radio, TextInput, Menu, Choice, Pin };
    virtual ElementKind element_kind(const Input* input) const;

    // Activity, key routing to a lone input, value checks, dragging and flinging the document
    // (htmlwidget_events.cpp).
    int handle(int event) override;

    // Scrolling of the whole document.
    void resize(int x, int y, int w, int h) override;
    void scroll_by(int dx, int dy);
    // The laid-out document's size at the zoom, rounded (halves away from zero).
    int zoomed_doc_width() const;
    int zoomed_doc_height() const;
    void scroll_into_view(Fl_Widget* widget);
    void show_scroll_indicators();

    // The toolkit's drawing: background, document, scroll indicators, first-draw bookkeeping.
    void draw() override;
    // The toolkit font of a font style (a one-entry cache in front of the font matcher).
    int font_for(const FontStyle& style);

    // Timer call-backs; the datum is the widget.
    static void timeout_timer(void* data);
    static void idle_timer(void* data);
    static void inactivity_timer(void* data);
    static void indicator_hide_timer(void* data);
    // One step of the movement after a fling.
    static void kinetic_timer(void* data);
    // The media-end actions of a load, one loop turn after it.
    static void media_end_timer(void* data);
    // Scrolls the pending widget into view after the drawing that found it.
    static void deferred_scroll(void* data);

    // The picture of a resolved reference (a file name or a data URL) through image_cache; null
    // when it cannot be shown.
    boost::shared_ptr<Fl_Image> load_image(const std::string& ref);
    // The group an image element's widget joins: the innermost scroll area around its Block,
    // else this widget.
    Fl_Group* image_parent(Block* block);

    // The engine's back end.
    boost::shared_ptr<Image> create_image(Block* block, const std::string& src) override;
    boost::shared_ptr<BGImage> create_bg_image(const std::string& value) override;
    boost::shared_ptr<BorderImage> create_border_image(Block* block, DeclarationTable table,
                                                       int state) override;
    Video* create_video(const std::string& src, const Attributes& attributes) override;
    void delete_video(Video* video) override;
    Audio* create_audio(const std::string& src, const Attributes& attributes) override;
    void delete_audio(Audio* audio) override;
    ScrollArea* create_scroll_area(Block* block, int mode, const std::string& name) override;
    void delete_scroll_area(ScrollArea* area) override;
    Input* create_input(Block* block, int kind, const InheritedStyle& style, const Attributes& attributes,
                        DeclarationTable table) override;
    void delete_input(Input* input) override;
    void set_hidden_value(const std::string& name, const std::string& value) override;
    bool video_available() const override;
    bool audio_available() const override;

    void get_origin(int& x, int& y) override;
    void set_color(uint32_t color) override;
    void set_font(const FontStyle& font) override;
    void push_clip(int x, int y, int w, int h) override;
    void pop_clip() override;
    bool is_clipped(int x, int y, int w, int h) override;
    bool clip_box(int x, int y, int w, int h, int& cx, int& cy, int& cw, int& ch) override;
    void draw_line(int x1, int y1, int x2, int y2) override;
    void draw_text(const char* text, int x, int y) override;
    void draw_text(const char* text, int length, int x, int y) override;
    void fill_rect(int x, int y, int w, int h) override;
    void fill_rect(int x, int y, int w, int h, uint32_t color) override;
    void push_paint_mask(const qorhtml::RoundedBox& box, uint32_t top, uint32_t right, uint32_t bottom,
                         uint32_t left, bool mask_inside) override;
    void pop_paint_mask() override;
    int text_width(const char* text) override;
    int text_width(const char* text, int length) override;
    int font_height() override;
    int font_descent() override;
    void text_extents(const char* text, int& dx, int& dy, int& w, int& h) override;
    void text_extents(const char* text, int length, int& dx, int& dy, int& w, int& h) override;

    // Properties (ids are this widget's own numbering).
    std::map<int, int> int_properties;
    std::map<int, std::string> string_properties;

    // Form elements: the inputs in creation order (owned by their Blocks), the one that fired
    // the last ordinary action (null before), the dialog's own action text (always "").
    std::vector<Input*> inputs;
    int autofocus_index = -1;
    Input* action_input = nullptr;
    const char* action_text = "";
    uint32_t values_crc = 0;
    std::map<std::string, std::string> hidden_values;
    std::vector<std::pair<HtmlButton*, int>> pin_keys;

    // The special elements; they keep their texts and flags across loads.
    HtmlSpecialInput timeout_input, idle_input, videoend_input, audioend_input;
    double timeout_period = 0.0, idle_period = 0.0; // seconds
    bool video_ended = false, audio_ended = false;  // a medium of some page could not be played

    // Named elements of the document.
    std::map<std::string, HtmlScrollArea*> scroll_areas;
    std::map<std::string, HtmlVideo*> videos;
    std::map<std::string, HtmlAudio*> audios;
    // Pictures shared while one document is built.
    std::map<std::string, boost::shared_ptr<Fl_Image>> image_cache;
    std::map<std::string, boost::shared_ptr<HtmlBorderImage>> border_image_cache;

    // Scrolling: offsets in device pixels, bit 0 taller and bit 1 wider than the widget.
    int scroll_x = 0, scroll_y = 0;
    int scroll_flags = 0;
    bool indicators_visible = false;
    VelocityTracker velocity;
    KineticCurve kinetic_x, kinetic_y;

    // Drawing: the paint masks of the walk (null entries for pushes without a mask) and the
    // widget to scroll into view after the next drawing.
    std::vector<boost::shared_ptr<PaintMask>> mask_stack;
    Fl_Widget* pending_scroll = nullptr;

    // Hooks, all unset at construction.
    Hook inactivity_callback = nullptr;
    void* inactivity_data = nullptr;
    int inactivity_delay = -1; // milliseconds
    Hook value_change_callback = nullptr;
    void* value_change_data = nullptr;
    Hook stats_hook = nullptr; // once, after the first drawing
    void* stats_data = nullptr;
    Stamps stamps;

private:
    // The font cache: the last request and its toolkit font (-1: none yet).
    std::string font_family_;
    int font_flags_ = 0;
    int font_number_ = -1;
};

} // namespace qorgui
