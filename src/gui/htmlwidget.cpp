#include "gui/htmlwidget.h"

#include "barcode/expand_barcodes.h"
#include "common/base/log.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "gui/widgets/paint_mask.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qorgui {

namespace {

// The source name the dialog widget's log lines carry.
constexpr const char* kLogSource = "../src/gui/htmlwidget";

constexpr char kAppDirPrefix[] = "$APPDIR/";
constexpr char kDataImagePrefix[] = "data:image/";

// Makes a group the toolkit's current one for a scope and puts the previous one back.
class CurrentGroup {
public:
    explicit CurrentGroup(Fl_Group* group) : previous_(Fl_Group::current()) { Fl_Group::current(group); }
    ~CurrentGroup() { Fl_Group::current(previous_); }
    CurrentGroup(const CurrentGroup&) = delete;
    CurrentGroup& operator=(const CurrentGroup&) = delete;

private:
    Fl_Group* previous_;
};

bool starts_with(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// An offset limited to 0..largest (0 when the document is not larger than the view).
int clamp_offset(int64_t offset, int64_t largest)
{
    return static_cast<int>(std::max<int64_t>(0, std::min(offset, largest)));
}

} // namespace

HtmlWidget::HtmlWidget(int x, int y, int w, int h, const char* label)
    : NavGroup(x, y, w, h, label), HtmlCore(w, h)
{
    end();
    stamps.start = stamps.css = stamps.html = realtime_now();
    set_property(dialog_property::kScrollIndicatorColor, dialog_property::kScrollIndicatorColorAtStart);
    set_property(dialog_property::kScrollIndicatorTime, dialog_property::kScrollIndicatorTimeAtStart);
}

HtmlWidget::~HtmlWidget()
{
    // no call-back of this widget may run once it is gone
    remove_timeout(inactivity_timer, this);
    remove_timeout(timeout_timer, this);
    remove_timeout(idle_timer, this);
    remove_timeout(indicator_hide_timer, this);
    remove_timeout(kinetic_timer, this);
    remove_timeout(media_end_timer, this);
    remove_timeout(deferred_scroll, this);
    // the tree's inputs, media and scroll areas go back through this back end while it is whole
    release_backend_objects();
}

void HtmlWidget::set_property(int id, int value)
{
    int_properties[id] = value;
}

void HtmlWidget::set_property(int id, const std::string& value)
{
    string_properties[id] = value;
}

std::string HtmlWidget::get_property(int id, const std::string& fallback) const
{
    auto it = string_properties.find(id);
    return it == string_properties.end() ? fallback : it->second;
}

int HtmlWidget::get_int_property(int id, int fallback) const
{
    auto it = int_properties.find(id);
    return it == int_properties.end() ? fallback : it->second;
}

void HtmlWidget::load_html(const std::string& html, const std::string& basedir, bool fragment)
{
    HtmlCore::clear();
    clear_inputs();
    base_dir = basedir;
    {
        // widgets made while loading (pictures) land in this group
        CurrentGroup current(this);
        std::string text = html;
        qorhtml::expand_barcodes(text, false);
        HtmlCore::load(text, basedir, fragment);
        add_children(&root, this);
        place_block(&root, 0, 0);
    }
    // no new layout at the same size, but the scroll flags and indicators follow the document
    resize(x(), y(), w(), h());
    stamps.html = realtime_now();
    redraw();
    // A media-end action may replace the dialog: it runs one loop turn later, after the caller
    // has finished with the widget (the viewer focuses the first input right after this).
    remove_timeout(media_end_timer, this);
    if ((video_ended && videoend_input.active) || (audio_ended && audioend_input.active))
        add_timeout(0.0, media_end_timer, this);
    image_cache.clear();
    border_image_cache.clear();
}

void HtmlWidget::clear_inputs()
{
    // The document's Blocks must not keep pointers to the widgets deleted below: its objects go
    // back first (nothing is left to return when load_html has cleared it already).
    HtmlCore::clear();
    scroll_x = scroll_y = 0;
    autofocus_index = -1;
    inputs.clear();
    scroll_areas.clear();
    videos.clear();
    audios.clear();
    action_input = nullptr;
    // these name child widgets, all deleted below
    pending_scroll = nullptr;
    pin_keys.clear();
    Fl_Group::clear();
}

void HtmlWidget::add_children(Block* block, Fl_Group* parent)
{
    if (block->objects().video)
        if (Fl_Widget* widget = dynamic_cast<Fl_Widget*>(block->objects().video))
            parent->add(widget);
    if (block->objects().input)
        if (Fl_Widget* widget = dynamic_cast<Fl_Widget*>(block->objects().input))
            parent->add(widget);
    if (block->objects().scroll_area)
        if (Fl_Group* group = dynamic_cast<Fl_Group*>(block->objects().scroll_area)) {
            parent->add(group);
            parent = group;
        }
    // the toolkit draws and offers events in child order: the z order, equal levels as written
    const auto z_less = [](const boost::shared_ptr<Block>& a, const boost::shared_ptr<Block>& b) {
        return a->z_level < b->z_level;
    };
    if (!std::is_sorted(block->children.begin(), block->children.end(), z_less)) {
        std::stable_sort(block->children.begin(), block->children.end(), z_less);
        // the engine's walk knew the old order
        children_reordered();
    }
    for (const boost::shared_ptr<Block>& child : block->children)
        add_children(child.get(), parent);
}

void HtmlWidget::focus_first_input()
{
    if (autofocus_index >= 0 && static_cast<size_t>(autofocus_index) < inputs.size()) {
        Input* input = inputs[static_cast<size_t>(autofocus_index)];
        input->take_focus();
        // scrolled into view once it has been drawn at its place
        pending_scroll = dynamic_cast<Fl_Widget*>(input);
        return;
    }
    for (Input* input : inputs) {
        const ElementKind kind = element_kind(input);
        if (kind == ElementKind::TextInput || kind == ElementKind::Pin) {
            input->take_focus();
            return;
        }
    }
    // only when no widget inside a window holds the focus
    Fl_Widget* focus = Fl::focus();
    if (!focus || !focus->as_window())
        return;
    for (Input* input : inputs) {
        Fl_Widget* widget = dynamic_cast<Fl_Widget*>(input);
        // an access key is no place for the focus
        if (widget && widget->visible_r() && element_kind(input) != ElementKind::Accesskey) {
            input->take_focus();
            return;
        }
    }
}

std::string HtmlWidget::resolve_path(const std::string& ref)
{
    if (starts_with(ref, kDataImagePrefix))
        return ref;
    if (starts_with(ref, kAppDirPrefix)) {
        const std::string appdir = get_property(dialog_property::kApplicationDirectory);
        if (appdir.empty()) {
            qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "File not found %s, $APPDIR not set\n",
                            ref.c_str());
            return std::string();
        }
        const std::string directory = qorhtml::joinPath(base_dir, appdir);
        const std::string path = qorhtml::joinPath(directory, ref.substr(8));
        // the application's own files only: no absolute remainder, no ".." above the directory
        if (!qorhtml::isWithinDirectory(path, directory)) {
            qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "No permission to access %s\n",
                            path.c_str());
            return std::string();
        }
        return path;
    }
    const std::string path = qorhtml::joinPath(base_dir, ref);
    const std::string restricted = get_property(dialog_property::kRestrictedDirectory);
    if (restricted.empty())
        return path;
    if (!qorhtml::isWithinDirectory(path, restricted)) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "No permission to access %s\n",
                        path.c_str());
        return std::string();
    }
    // what was checked is what is opened
    return qorhtml::normalizePath(path);
}

void HtmlWidget::restart_timers()
{
    remove_timeout(inactivity_timer, this);
    if (inactivity_delay >= 0 && inactivity_callback)
        add_timeout(inactivity_delay / 1000.0, inactivity_timer, this);
    remove_timeout(idle_timer, this);
    if (idle_input.active)
        add_timeout(idle_period, idle_timer, this);
}

void HtmlWidget::set_inactivity_delay(int ms)
{
    inactivity_delay = ms;
    restart_timers();
}

void HtmlWidget::timeout_timer(void* data)
{
    auto* widget = static_cast<HtmlWidget*>(data);
    Fl::e_number = 0;
    widget->do_command(&widget->timeout_input);
}

void HtmlWidget::idle_timer(void* data)
{
    auto* widget = static_cast<HtmlWidget*>(data);
    Fl::e_number = 0;
    widget->do_command(&widget->idle_input);
}

void HtmlWidget::inactivity_timer(void* data)
{
    auto* widget = static_cast<HtmlWidget*>(data);
    if (widget->inactivity_callback)
        widget->inactivity_callback(widget, widget->inactivity_data);
}

void HtmlWidget::media_end_timer(void* data)
{
    auto* widget = static_cast<HtmlWidget*>(data);
    Fl_Widget_Tracker tracker(widget);
    Fl::e_number = 0;
    if (widget->video_ended && widget->videoend_input.active)
        widget->do_command(&widget->videoend_input);
    // the video's action may have replaced the dialog
    if (tracker.deleted())
        return;
    Fl::e_number = 0;
    if (widget->audio_ended && widget->audioend_input.active)
        widget->do_command(&widget->audioend_input);
}

void HtmlWidget::resize(int x, int y, int w, int h)
{
    Fl_Group::resize(x, y, w, h);
    HtmlCore::resize(w, h);
    const int doc_w = zoomed_doc_width(), doc_h = zoomed_doc_height();
    scroll_flags = (w < doc_w ? 2 : 0) + (h < doc_h ? 1 : 0);
    if (scroll_flags != 0)
        show_scroll_indicators();
    scroll_x = clamp_offset(scroll_x, int64_t(doc_w) - w);
    scroll_y = clamp_offset(scroll_y, int64_t(doc_h) - h);
}

int HtmlWidget::zoomed_doc_width() const
{
    return qorhtml::round_to_int(static_cast<float>(doc_width) * zoom);
}

int HtmlWidget::zoomed_doc_height() const
{
    return qorhtml::round_to_int(static_cast<float>(doc_height) * zoom);
}

void HtmlWidget::scroll_by(int dx, int dy)
{
    const int doc_w = zoomed_doc_width(), doc_h = zoomed_doc_height();
    if (scroll_flags & 2)
        scroll_x = clamp_offset(int64_t(scroll_x) - dx, int64_t(doc_w) - w());
    if (scroll_flags & 1)
        scroll_y = clamp_offset(int64_t(scroll_y) - dy, int64_t(doc_h) - h());
    if (scroll_flags != 0) {
        damage(FL_DAMAGE_SCROLL);
        redraw();
    }
}

void HtmlWidget::show_scroll_indicators()
{
    // unset reads as negative: no time limit
    const int v = get_int_property(dialog_property::kScrollIndicatorTime);
    if (v == 0)
        return;
    indicators_visible = true;
    remove_timeout(indicator_hide_timer, this);
    if (v > 0)
        add_timeout(v * 0.001, indicator_hide_timer, this);
}

void HtmlWidget::indicator_hide_timer(void* data)
{
    auto* widget = static_cast<HtmlWidget*>(data);
    widget->indicators_visible = false;
    widget->damage(FL_DAMAGE_SCROLL);
    widget->redraw();
}

void HtmlWidget::deferred_scroll(void* data)
{
    auto* widget = static_cast<HtmlWidget*>(data);
    if (Fl_Widget* pending = widget->pending_scroll) {
        widget->pending_scroll = nullptr;
        widget->scroll_into_view(pending);
    }
}

void HtmlWidget::delete_input(Input* input)
{
    delete input;
}

void HtmlWidget::set_hidden_value(const std::string& name, const std::string& value)
{
    hidden_values[name] = value;
}

void HtmlWidget::get_origin(int& x, int& y)
{
    x = this->x();
    y = this->y();
}

} // namespace qorgui
