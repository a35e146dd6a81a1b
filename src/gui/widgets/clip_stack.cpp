#include "gui/widgets/clip_stack.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <vector>

namespace qorgui {

namespace {

constexpr int64_t kShortMin = -32768;
constexpr int64_t kShortMax = 32767;

struct Entry {
    ClipRect rect;
    // The toolkit's region under this entry's level (owned by the toolkit); null: no clip.
    Fl_Region outer;
    // The region this entry handed to the toolkit; compared by identity only.
    Fl_Region installed;
    // Whether this entry opened a toolkit level of its own (its pop pops the toolkit).
    bool own_level;
};

std::vector<Entry>& entries()
{
    static std::vector<Entry> stack;
    return stack;
}

// The region of a rectangle within the outer region.
Fl_Region make_region(const ClipRect& rect, Fl_Region outer)
{
    Fl_Region region = XCreateRegion();
    const ClipRect r = clamp_to_toolkit(rect);
    if (!r.empty()) {
        XRectangle xr;
        xr.x = static_cast<short>(r.x);
        xr.y = static_cast<short>(r.y);
        xr.width = static_cast<unsigned short>(r.w);
        xr.height = static_cast<unsigned short>(r.h);
        XUnionRectWithRegion(&xr, region, region);
        if (outer)
            XIntersectRegion(region, outer, region);
    }
    return region;
}

ClipRect bounds(Fl_Region region)
{
    XRectangle box;
    XClipBox(region, &box);
    return ClipRect{box.x, box.y, box.width, box.height};
}

} // namespace

ClipRect intersect(const ClipRect& a, const ClipRect& b)
{
    const int64_t x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
    const int64_t x2 = std::min(a.x + std::max<int64_t>(a.w, 0), b.x + std::max<int64_t>(b.w, 0));
    const int64_t y2 = std::min(a.y + std::max<int64_t>(a.h, 0), b.y + std::max<int64_t>(b.h, 0));
    return ClipRect{x1, y1, std::max<int64_t>(0, x2 - x1), std::max<int64_t>(0, y2 - y1)};
}

ClipRect clamp_to_toolkit(const ClipRect& r)
{
    // XRectangle: 16-bit signed origin, 16-bit unsigned size
    return intersect(r, ClipRect{kShortMin, kShortMin, kShortMax - kShortMin, kShortMax - kShortMin});
}

void ClipStack::push(int x, int y, int w, int h)
{
    std::vector<Entry>& stack = entries();
    ClipRect rect{x, y, std::max(w, 0), std::max(h, 0)};
    Fl_Region current = fl_clip_region();
    // the toolkit's top is ours when it is the region the newest entry installed
    const bool replace = !stack.empty() && current == stack.back().installed;
    Entry entry;
    entry.own_level = !replace;
    if (replace) {
        entry.outer = stack.back().outer;
        rect = intersect(rect, stack.back().rect);
    } else {
        entry.outer = current;
        if (!stack.empty())
            rect = intersect(rect, stack.back().rect);
        if (current)
            rect = intersect(rect, bounds(current));
    }
    entry.rect = rect;
    entry.installed = make_region(rect, entry.outer);
    if (entry.own_level)
        fl_push_no_clip();
    // replaces (and frees) the toolkit's top region
    fl_clip_region(entry.installed);
    stack.push_back(entry);
}

void ClipStack::pop()
{
    std::vector<Entry>& stack = entries();
    if (stack.empty())
        return;
    const Entry entry = stack.back();
    stack.pop_back();
    if (entry.own_level) {
        fl_pop_clip();
        return;
    }
    // the previous entry shares the level: hand its region back to the toolkit
    Entry& previous = stack.back();
    previous.installed = make_region(previous.rect, previous.outer);
    fl_clip_region(previous.installed);
}

std::size_t ClipStack::depth()
{
    return entries().size();
}

ClipRect ClipStack::top()
{
    const std::vector<Entry>& stack = entries();
    return stack.empty() ? ClipRect{} : stack.back().rect;
}

bool clip_in_force(ClipRect& clip)
{
    if (!entries().empty()) {
        clip = entries().back().rect;
        return true;
    }
    if (Fl_Region region = fl_clip_region()) {
        clip = bounds(region);
        return true;
    }
    return false;
}

void draw_clipped_line(int x1, int y1, int x2, int y2)
{
    ClipRect clip;
    if (!clip_in_force(clip))
        clip = ClipRect{kShortMin, kShortMin, kShortMax - kShortMin, kShortMax - kShortMin};
    // one pixel of room keeps the ends as the toolkit draws them where the clip cuts
    const int64_t left = clip.x - 1, top = clip.y - 1, right = clip.x + clip.w, bottom = clip.y + clip.h;
    if (y1 == y2) {
        const int64_t a = std::max<int64_t>(std::min(x1, x2), left),
                      b = std::min<int64_t>(std::max(x1, x2), right);
        if (y1 >= top && y1 <= bottom && a <= b)
            fl_line(int(a), y1, int(b), y2);
        return;
    }
    if (x1 == x2) {
        const int64_t a = std::max<int64_t>(std::min(y1, y2), top),
                      b = std::min<int64_t>(std::max(y1, y2), bottom);
        if (x1 >= left && x1 <= right && a <= b)
            fl_line(x1, int(a), x2, int(b));
        return;
    }
    auto in_range = [](int v) { return v >= kShortMin && v <= kShortMax; };
    if (in_range(x1) && in_range(y1) && in_range(x2) && in_range(y2))
        fl_line(x1, y1, x2, y2);
}

} // namespace qorgui
