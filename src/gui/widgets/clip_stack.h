#pragma once

#include <cstddef>
#include <cstdint>

namespace qorgui {

// A clip rectangle of the layer, in 64 bits so that sums of toolkit coordinates cannot overflow.
struct ClipRect {
    int64_t x = 0, y = 0, w = 0, h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const ClipRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The overlap of two rectangles; an empty result has width and height 0 at the larger origin.
ClipRect intersect(const ClipRect& a, const ClipRect& b);
// The rectangle limited to what an X11 region can hold (16-bit coordinates): the part that lies
// within -32768..32766 on both axes.
ClipRect clamp_to_toolkit(const ClipRect& r);

// The one clip stack of the widget layer, for every clip it pushes (paint masks, the drawing back
// end, rounded widgets, scroll areas). The toolkit keeps only ten nested clip regions and drops
// deeper pushes, whose pops then remove outer clips; this stack has no such limit. A push
// intersects the new rectangle with the top in software and replaces the toolkit's top region
// with the result, so the toolkit's depth grows by one level at most, however deep the stack;
// fl_not_clipped and fl_clip_box still see the top. Where the toolkit itself pushed a clip above
// the stack's level meanwhile (a child widget drawing inside ours), the next push opens a level
// of its own above it. Toolkit thread only, inside drawing; pushes and pops pair up.
class ClipStack {
public:
    static void push(int x, int y, int w, int h);
    // Pops the newest push; nothing when the stack is empty.
    static void pop();
    static std::size_t depth();
    // The newest clip as this stack computed it (the software intersection of the pushes, with
    // the toolkit's clip in force at the first push of a level); an empty rectangle when the stack
    // is empty.
    static ClipRect top();
};

// The clip in force while drawing: the stack's top when it holds any, else the bounds of the
// toolkit's own clip region; false when nothing clips (the whole toolkit range is open).
bool clip_in_force(ClipRect& clip);

// A line in the toolkit's current colour, within the clip in force: a line along an axis is cut
// to the clip (one pixel of room either side), so that ends beyond the toolkit's 16-bit range
// cannot wrap around into view; any other line is drawn only when its ends lie in that range.
void draw_clipped_line(int x1, int y1, int x2, int y2);

} // namespace qorgui
