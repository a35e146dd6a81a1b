/*
 * Checks how keys are turned into moves between table cells, first as a plain function and then in
 * a real input field. The key table fixes the direction for each key, where dx changes the column
 * and dy the row. The field test then sends FLTK key events and records which of them reach the
 * hook.
 */
#include "viewer/tools/kbd_nav_widget.h"

#include <FL/Fl.H>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace panelscope;

namespace {

TEST(KbdNavStep, KeyTable)
{
    struct Case {
        int key;
        bool shift;
        std::optional<NavStep> step;
    };
    const Case cases[] = {
        {FL_Tab, false, NavStep{1, 0}},      {FL_Tab, true, NavStep{-1, 0}},
        {FL_Enter, false, NavStep{0, 1}},    {FL_Enter, true, NavStep{0, -1}},
        {FL_KP_Enter, false, NavStep{0, 1}}, {FL_KP_Enter, true, NavStep{0, -1}},
        {FL_Up, false, NavStep{0, -1}},      {FL_Up, true, NavStep{0, -1}},
        {FL_Down, false, NavStep{0, 1}},     {FL_Down, true, NavStep{0, 1}},
        {FL_Left, false, std::nullopt},      {FL_Right, false, std::nullopt},
        {'a', false, std::nullopt},          {FL_Escape, false, std::nullopt},
        {FL_BackSpace, false, std::nullopt}, {FL_KP + '1', false, std::nullopt},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::optional<NavStep> got = kbd_nav_step(cases[i].key, cases[i].shift);
        // Fatal, because the lines below dereference the expected step, which is empty for keys
        // that do not navigate.
        ASSERT_EQ(got.has_value(), cases[i].step.has_value()) << "case " << i;
        if (got) {
            EXPECT_EQ(got->dx, cases[i].step->dx) << "case " << i;
            EXPECT_EQ(got->dy, cases[i].step->dy) << "case " << i;
        }
    }
}

// The hook is a plain function pointer, so the recorder travels through the untyped data argument
// and is cast back.
struct Moves {
    std::vector<NavStep> seen;
    static void hook(void* data, int dx, int dy) { static_cast<Moves*>(data)->seen.push_back({dx, dy}); }
};

int keyboard(Fl_Widget& field, int key, int state)
{
    Fl::e_keysym = key;
    Fl::e_original_keysym = key;
    Fl::e_state = state;
    // Empty text keeps the field from inserting a character for the key.
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    return field.handle(FL_KEYBOARD);
}

TEST(KbdNavWidget, NavigationKeysGoToTheHookOnlyWhileOneIsSet)
{
    KbdNavWidget<Fl_Int_Input> field(0, 0, 50, 20);
    Moves moves;
    // without a hook Tab stays the field's (which declines it: the toolkit's focus navigation)
    EXPECT_EQ(keyboard(field, FL_Tab, 0), 0);
    EXPECT_TRUE(moves.seen.empty());

    field.nav_hook = Moves::hook;
    field.nav_data = &moves;
    EXPECT_EQ(keyboard(field, FL_Tab, FL_SHIFT), 1);
    EXPECT_EQ(keyboard(field, FL_KP_Enter, 0), 1);
    keyboard(field, FL_Left, 0); // the field's own key
    ASSERT_EQ(moves.seen.size(), 2u);
    EXPECT_EQ(moves.seen[0].dx, -1);
    EXPECT_EQ(moves.seen[1].dy, 1);
    // The modifier state is global to FLTK and would otherwise carry over into later tests.
    Fl::e_state = 0;
}

} // namespace
