#pragma once

namespace qorprt {

// A rectangle in band coordinates. An empty rectangle always reads {0, 0, 0, 0}.
struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator!=(const Rect& o) const { return !(*this == o); }

    // The overlap of a and b; all four fields 0 when they do not overlap.
    static Rect intersect(const Rect& a, const Rect& b);
};

} // namespace qorprt
