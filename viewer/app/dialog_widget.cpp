#include "show_region.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>

// Until the dialog widget is in the tree, a dialog shows as an empty white page.
Fl_Group* create_dialog_widget(const std::string&, const std::string&, int index, bool,
                               std::map<std::string, std::string>, bool* no_inputs)
{
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    auto* group = new Fl_Group(0, 0, 240, 320);
    auto* page = new Fl_Box(FL_FLAT_BOX, 0, 0, 240, 320, nullptr);
    page->color(FL_WHITE);
    page->user_data(reinterpret_cast<void*>(static_cast<intptr_t>(index)));
    group->resizable(page);
    group->end();
    Fl_Group::current(saved);
    if (no_inputs)
        *no_inputs = true;
    return group;
}

void focus_dialog(Fl_Group*) {}
