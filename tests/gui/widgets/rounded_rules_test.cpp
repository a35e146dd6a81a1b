// The rules of the rounded controls that need no widget: the distance at which a drag is handed
// to a scrolling parent, and the events that end a run of digit keys.
#include "gui/widgets/digit_run.h"
#include "gui/widgets/pointer_handoff.h"

#include <FL/Enumerations.H>

#include <gtest/gtest.h>

namespace {

TEST(HandoffTest, DistanceTable)
{
    // 3 max(|dx|, |dy|) + min(|dx|, |dy|) > 74, in every direction
    struct Case {
        int dx, dy;
        bool due;
    } cases[] = {
        {0, 0, false},   {24, 0, false},   {25, 0, true},         {-24, 0, false},
        {-25, 0, true},  {0, 24, false},   {0, 25, true},         {0, -25, true},
        {18, 18, false}, {19, 19, true},   {-18, 18, false},      {-19, 19, true},
        {19, -19, true}, {-19, -19, true}, {24, 2, false},        {24, 3, true},
        {23, 5, false},  {23, 6, true},    {2000000000, 0, true}, {-2147483647, 2147483647, true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(qorgui::handoff_due(cases[i].dx, cases[i].dy), cases[i].due) << "case " << i;
}

TEST(DigitRunTest, ResetTable)
{
    struct Case {
        int event, key;
        bool resets;
    } cases[] = {
        {FL_PUSH, 0, true},        {FL_RELEASE, 0, true},      {FL_DRAG, 0, true},
        {FL_KEYUP, 'a', true},     {FL_KEYUP, FL_Enter, true}, {FL_KEYUP, FL_KP + '5', true},
        {FL_KEYUP, '0', false},    {FL_KEYUP, '9', false},     {FL_KEYDOWN, 'a', false},
        {FL_SHORTCUT, 'a', false}, {FL_MOVE, 0, false},        {FL_FOCUS, 0, false},
        {FL_MOUSEWHEEL, 0, false}, {FL_KEYUP, '/', true},      {FL_KEYUP, ':', true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        qorgui::consecutive_digit_keys = 2;
        qorgui::reset_digit_run(cases[i].event, cases[i].key);
        EXPECT_EQ(qorgui::consecutive_digit_keys, cases[i].resets ? 0 : 2) << "case " << i;
    }
    qorgui::consecutive_digit_keys = 0;
}

} // namespace
