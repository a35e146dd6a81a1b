#pragma once

#include <vector>

namespace qorhtml {

struct BorderMetrics;

// Keeps two radii of one edge within its length: negatives become 0, and when p + q exceeds
// `length` the excess is taken from both in proportion, so that p + q = length.
void clamp_radii(int& p, int& q, int length);

// The pixel geometry of a box with rounded corners, for back ends that paint without ellipses: for
// each border side the line segments that cover exactly its pixels (curved corners, mitred joins),
// and the rectangles of the area inside the border. Computed on first use after a change.
class RoundedBox {
public:
    // Both end points are included; top and bottom parts are horizontal, right and left vertical.
    struct Segment {
        int x1, y1, x2, y2;
    };
    struct Rect {
        int x, y, w, h;
    };
    typedef void (*SegmentFunction)(void* context, int x1, int y1, int x2, int y2);

    // Larger boxes are taken as this size; radii above SpanRegion::kMaxRadius are taken as that.
    static constexpr int kMaxExtent = 1 << 20;

    RoundedBox(int x, int y, int w, int h);

    void set_box(int x, int y, int w, int h);
    void set_border_widths(int top, int right, int bottom, int left);
    // Top-left x, y, top-right x, y, bottom-right x, y, bottom-left x, y.
    void set_radii(int tlx, int tly, int trx, int try_, int brx, int bry, int blx, int bly);
    // Widths and radii at once; the widths are stored as given (the geometry still keeps them in the box).
    void set_metrics(const BorderMetrics& metrics);

    // The inner area's rectangles.
    std::vector<Rect> inner_rects() const;
    // Calls fn for every segment of part 0 top, 1 right, 2 bottom or 3 left, in order.
    void for_each_rect(int part, SegmentFunction fn, void* context) const;
    // The segments of one part.
    const std::vector<Segment>& segments(int part) const;

    // What of the geometry meets a window, for a back end that draws a box in pieces (a printer,
    // band by band): of each part the segments of its rows (top and bottom) or columns (left and
    // right) inside the window, whole and in their order; the inner rectangles cut to the window's
    // rows. Drawn through a clip inside the window they give the dots of the whole geometry, and
    // the work grows with the window, not with the box. Nothing is kept.
    struct Piece {
        std::vector<Segment> parts[4];
        std::vector<Rect> inner;
    };
    Piece within(const Rect& window) const;

    // The whole of inner_rects() in brief: their bounding box ({0, 0, 0, 0} without any) and
    // their number, 2 standing for two or more. Apart from boxes whose corners share rows (which
    // are no taller than twice the largest radius), found without visiting the rows.
    struct InnerShape {
        Rect bounds;
        int count;
    };
    InnerShape inner_shape() const;
    // The same brief of any list of rectangles.
    static InnerShape shape_of(const std::vector<Rect>& rects);

    int x() const { return x_; }
    int y() const { return y_; }
    int w() const { return w_; }
    int h() const { return h_; }
    // Side 0 top, 1 right, 2 bottom, 3 left.
    int border_width(int side) const { return widths_[side & 3]; }
    // Index 0-7 in the order of set_radii.
    int radius(int index) const { return radii_[index & 7]; }
    bool computed() const { return computed_; }

private:
    void changed();
    void clamp_widths();
    void clamp_radii_to_box();
    void compute() const;
    // The geometry inside a window of the box's rows and columns; the whole of it without one.
    void compute_into(const Rect* window, std::vector<Segment> (&parts)[4], std::vector<Rect>& inner) const;

    int x_, y_, w_, h_;
    int widths_[4] = {0, 0, 0, 0};
    int radii_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    mutable bool computed_ = false;
    mutable std::vector<Segment> parts_[4];
    mutable std::vector<Rect> inner_;
};

} // namespace qorhtml
