/*
 * Builds a group holding one dialog widget, configured from the viewer's settings and, for a valid
 * index, from that region's. The settings and the style sheet go in first, then the text is
 * loaded, and last the caller's values are put into the inputs the text produced. The index rides
 * in the widget's user data so that the action callback can find its region again, and the
 * widget's time stamps flow back into the viewer through the statistics hook.
 */
#include "dialog_widget.h"

#include "common/base/dialog_properties.h"
#include "common/css/css.h"
#include "common/fs/path.h"
#include "gui/htmlwidget.h"
#include "gui/widgets/timer.h"
#include "viewer.h"

#include <FL/Fl_Group.H>

#include <boost/make_shared.hpp>

#include <cctype>
#include <cstdint>

namespace panelscope {

namespace {

namespace property = qorgui::dialog_property;

constexpr int kDialogWidth = 240;
constexpr int kDialogHeight = 320;

std::string lowerCase(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The dialog's style sheet: the application's app.css in application mode, else the gui.ini's
// sheet beside the gui.ini, else an empty one.
void loadStyleSheet(const Viewer& viewer, qorgui::HtmlWidget& dialog)
{
    if (viewer.app_mode) {
        dialog.set_property(property::kRestrictedDirectory, qorhtml::dirName(viewer.app_resource_dir));
        dialog.load_css_file(qorhtml::joinPath(viewer.app_resource_dir, "app.css"));
    } else if (!viewer.config.stylesheet.empty()) {
        dialog.load_css_file(
            qorhtml::joinPath(qorhtml::dirName(viewer.config_path), viewer.config.stylesheet));
    } else {
        dialog.css = boost::make_shared<qorhtml::CSS>();
    }
    // Stamped after whichever branch ran, so the css time marks the end of the sheet's loading.
    dialog.stamps.css = qorgui::realtime_now();
}

} // namespace

Fl_Group* create_dialog_widget(Viewer& viewer, const std::string& text, const std::string& basedir, int index,
                               bool fragment, std::map<std::string, std::string> values, bool* no_inputs,
                               void (*action)(Fl_Widget*, void*))
{
    // A new FLTK widget joins the current group, so the current group is cleared while this one is
    // built and put back afterwards.
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    auto* group = new Fl_Group(0, 0, kDialogWidth, kDialogHeight);
    auto* dialog = new qorgui::HtmlWidget(0, 0, kDialogWidth, kDialogHeight);
    dialog->user_data(reinterpret_cast<void*>(static_cast<intptr_t>(index)));
    dialog->callback(action);
    dialog->stats_hook = dialog_statistics_cb;
    dialog->stats_data = &viewer;
    const ViewerConfig& config = viewer.config;
    dialog->default_font = lowerCase(config.dialog_font_name);
    dialog->default_font_size = config.dialog_font_size;
    dialog->set_property(property::kDecimalSeparator, config.decimal_separator);
    dialog->set_property(property::kThousandsSeparator, config.thousands_separator);
    dialog->set_property(property::kKeyMap, config.keymap);
    dialog->set_property(property::kApplicationDirectory, viewer.app_flash_dir);
    // An index outside the regions, such as -1, leaves the password and PIN properties unset here.
    if (index >= 0 && index < static_cast<int>(viewer.regions.size())) {
        const RegionView& region = viewer.regions[index];
        dialog->set_property(property::kPasswordChar, region.password_char);
        dialog->set_property(property::kPinAutoEnter, region.pin_auto_enter ? 1 : 0);
        dialog->set_property(property::kPinClearAll, region.pin_clear_all ? 1 : 0);
        dialog->set_property(property::kPinBypassKey, region.pin_bypass_key);
        dialog->set_property(property::kPinAlgorithm, region.pin_algorithm);
    }
    loadStyleSheet(viewer, *dialog);
    dialog->load_html(text, basedir, fragment);
    group->resizable(dialog);
    group->end();
    Fl_Group::current(saved);
    // The inputs come from the loaded text, so this has to follow load_html(); one whose name is
    // missing from the map is left as loaded.
    for (qorhtml::HtmlCore::Input* input : dialog->inputs) {
        const auto value = values.find(input->name());
        if (value != values.end())
            input->set_value(value->second);
    }
    if (no_inputs)
        *no_inputs = dialog->inputs.empty();
    return group;
}

void focus_dialog(Fl_Group* dialog)
{
    // The dialog widget is the group's first child; a null or empty group is ignored.
    if (dialog && dialog->children() > 0)
        if (auto* widget = dynamic_cast<qorgui::HtmlWidget*>(dialog->child(0)))
            widget->focus_first_input();
}

void dialog_statistics_cb(qorgui::HtmlWidget* widget, void* data)
{
    if (!widget || !data)
        return;
    DialogStatistics& statistics = static_cast<Viewer*>(data)->pc_statistics;
    statistics.start = widget->stamps.start;
    statistics.css = widget->stamps.css;
    statistics.html = widget->stamps.html;
    statistics.draw = widget->stamps.draw;
}

} // namespace panelscope
