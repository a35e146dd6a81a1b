/*
 * Keeps a colour per drawing state in an array allocated at the first nonzero write; copying,
 * filling and assigning all go through set, so all-zero colours allocate nothing.
 */
#include "common/engine/state_colors.h"

#include <algorithm>

namespace qorhtml {

const uint32_t StateColors::kNone[CSS::kStateCount] = {};

StateColors::StateColors(const StateColors& other)
{
    if (other.colors_)
        assign(other.colors_.get());
}

void StateColors::set(int s, uint32_t value)
{
    if (!colors_) {
        // A missing array already reads 0; once it exists, a 0 is stored to replace the earlier
        // colour.
        if (value == 0)
            return;
        colors_.reset(new uint32_t[CSS::kStateCount]());
    }
    colors_[s] = value;
}

void StateColors::fill(uint32_t value)
{
    for (int s = 0; s < CSS::kStateCount; ++s)
        set(s, value);
}

void StateColors::assign(const uint32_t* values)
{
    for (int s = 0; s < CSS::kStateCount; ++s)
        set(s, values[s]);
}

} // namespace qorhtml
