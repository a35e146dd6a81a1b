/*
 * Turns pointer events into one flat list of points in unzoomed content coordinates, with a
 * negative point closing a stroke, and derives everything else from that list. A press, drag or
 * release appends a point, reports the screen area to redraw and then thins the list; the area
 * comes first because thinning may remove the points it is computed from. Drawing skips pairs that
 * touch a closing point, so that separate strokes are not joined. Loading replaces the list as a
 * whole. Reading the value in a PNG, TIFF or screenshot mode writes the file at that moment.
 */
#include "gui/signature/signature_input_state.h"

#include "common/base/log.h"
#include "common/image/mono_bitmap.h"
#include "gui/signature/signature_files.h"
#include "ipc/json.h"

#include <FL/Enumerations.H>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace qorgui {

namespace {

constexpr const char* kLogSource = "../src/gui/siginput";
// Screen coordinates are kept within this, so that sums of a few of them cannot overflow.
constexpr double kCoordinateLimit = 4.0e18;

// Gives a factor that can be divided by: zero, negative, infinite and NaN zooms become 1.
double zoomOf(const CaptureGeometry& geometry)
{
    const double zoom = geometry.zoom;
    return std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
}

// Rounds to nearest, halves away from zero, within +-kCoordinateLimit.
int64_t rounded(double value)
{
    // NaN passes through std::clamp unchanged, and converting it or a double beyond the int64_t
    // range to an integer is undefined, so both are dealt with before the cast.
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::round(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

int toInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// A pointer coordinate in content coordinates: never negative, no upper bound but int's.
int contentCoordinate(int pointer, int origin, double zoom)
{
    // A pointer left of or above the content counts as 0, so a captured point cannot be mistaken
    // for the negative end marker. With origin 10 and zoom 2, pointer 130 gives 60 and pointer 5
    // gives 0.
    const int64_t offset = std::max<int64_t>(0, int64_t(pointer) - origin);
    return toInt(rounded(double(offset) / zoom));
}

// The screen rectangle of content coordinates a and b (either order), widened by `widen`.
DamageRect spanned(const SigPoint& a, const SigPoint& b, const CaptureGeometry& geometry, double zoom,
                   int64_t widen)
{
    // (10,10) to (14,12) at zoom 2 with widen 2 and ox 100 gives x0 20 and x1 28, so x is 118 and
    // w is 28 - 20 + 4 + 1 = 13. The 1 is there because both edge pixels belong to the rectangle.
    const int64_t x0 = rounded(zoom * std::min(a.x, b.x)), x1 = rounded(zoom * std::max(a.x, b.x));
    const int64_t y0 = rounded(zoom * std::min(a.y, b.y)), y1 = rounded(zoom * std::max(a.y, b.y));
    DamageRect rect;
    rect.x = toInt(geometry.ox + x0 - widen);
    rect.y = toInt(geometry.oy + y0 - widen);
    rect.w = toInt(x1 - x0 + 2 * widen + 1);
    rect.h = toInt(y1 - y0 + 2 * widen + 1);
    return rect;
}

} // namespace

int SignatureInputState::output_mode_of(const std::string& attribute)
{
    // The comparison is exact and case-sensitive, so "PNG" gives raw.
    if (attribute == "screenshot")
        return OUTPUT_SCREENSHOT;
    if (attribute == "file")
        return OUTPUT_FILE;
    if (attribute == "tiff")
        return OUTPUT_TIFF;
    if (attribute == "png")
        return OUTPUT_PNG;
    return OUTPUT_RAW;
}

StrokeResult SignatureInputState::handle(int event, int px, int py, const CaptureGeometry& geometry)
{
    StrokeResult result;
    if (event != FL_PUSH && event != FL_DRAG && event != FL_RELEASE)
        return result;
    const double zoom = zoomOf(geometry);
    points.push_back(
        SigPoint{contentCoordinate(px, geometry.ox, zoom), contentCoordinate(py, geometry.oy, zoom)});

    // A point right after a marker starts a stroke and has no segment to redraw. The margin is
    // half the zoomed line width, with the width taken as at least 2 so that thin lines get a
    // margin too.
    const size_t n = points.size();
    if (n >= 2 && !points[n - 2].is_marker() && !points[n - 1].is_marker()) {
        const int64_t half = rounded(zoom * std::max(line_width, 2) * 0.5);
        result.damage.push_back(spanned(points[n - 2], points[n - 1], geometry, zoom, half));
    }
    if (event == FL_RELEASE) {
        points.push_back(SigPoint{-1, -1});
        ++stroke_count;
    }
    simplify(geometry, result);
    result.changed = true;
    // The count has already been raised here, so a trigger of 0 cannot match, and a trigger of 2
    // fires on the second release but not on the third.
    result.fire_callback = event == FL_RELEASE && stroke_count == trigger;
    result.handled = 1;
    return result;
}

void SignatureInputState::simplify(const CaptureGeometry& geometry, StrokeResult& result)
{
    // m counts the points without a closing marker and is not lowered when a repeated point is
    // erased. The triple below is therefore the last three points after such an erase, else the
    // three in front of the newest point.
    size_t m = points.size();
    if (m > 0 && points.back().is_marker())
        --m;
    if (m >= 2 && points[m - 1] == points[m - 2])
        points.erase(points.begin() + std::ptrdiff_t(m - 1));
    if (m < 4)
        return;
    const SigPoint p = points[m - 4], q = points[m - 3], r = points[m - 2];
    if (p.is_marker() || q.is_marker() || r.is_marker())
        return;
    // points that are not markers lie in 0 .. INT_MAX, so these products fit in 64 bits
    const int64_t ax = int64_t(q.x) - p.x, ay = int64_t(q.y) - p.y;
    // q goes when the path runs on forward (dot above 0) and the three points are in line to
    // within a cross product of 1. (0,0), (5,0), (9,0) give dot 20 and cross 0, so (5,0) goes;
    // with (9,1) the cross is 5 and it stays. A path that doubles back keeps its turning point.
    const int64_t dot = ax * (int64_t(r.x) - q.x) + ay * (int64_t(r.y) - q.y);
    const int64_t cross = ax * (int64_t(r.y) - p.y) - ay * (int64_t(r.x) - p.x);
    if (dot <= 0 || cross < -1 || cross > 1)
        return;
    // the path goes straight on through q: it adds nothing
    points.erase(points.begin() + std::ptrdiff_t(m - 3));
    result.damage.push_back(spanned(p, r, geometry, zoomOf(geometry), 0));
}

bool SignatureInputState::load_points(const std::string& text)
{
    if (!load_allowed)
        return false;
    qoripc::JSObject list;
    list.parse(text.c_str());
    if (list.getKind() != qoripc::JSObject::kArray)
        return false;
    std::vector<SigPoint> loaded;
    loaded.reserve(list.elements.size());
    for (const qoripc::JSObject& element : list.elements) {
        // getInt clamps numbers beyond int
        SigPoint point{element("x").getInt(), element("y").getInt()};
        // Any negative coordinate is brought to the one marker form, so {"x":-5,"y":7} is written
        // back as -1, -1.
        if (point.is_marker())
            point = SigPoint{-1, -1};
        loaded.push_back(point);
    }
    points.swap(loaded);
    return true;
}

std::string SignatureInputState::points_json() const
{
    qoripc::JSObject list;
    list.kind = qoripc::JSObject::kArray;
    list.elements.reserve(points.size());
    for (const SigPoint& point : points) {
        qoripc::JSObject element;
        element("x") = point.x;
        element("y") = point.y;
        list.elements.push_back(std::move(element));
    }
    return list.dump();
}

qorhtml::MonoBitmap SignatureInputState::render(int width, int height) const
{
    qorhtml::MonoBitmap bitmap;
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return bitmap;
    bitmap.create(width, height);
    for (size_t i = 1; i < points.size(); ++i) {
        const SigPoint& a = points[i - 1];
        const SigPoint& b = points[i];
        if (!a.is_marker() && !b.is_marker())
            bitmap.thickLine(a.x, a.y, b.x, b.y, 1, line_width);
    }
    return bitmap;
}

std::vector<ScreenLine> SignatureInputState::screen_lines(const CaptureGeometry& geometry) const
{
    std::vector<ScreenLine> lines;
    if (line_width <= 0)
        return lines;
    const double zoom = zoomOf(geometry);
    for (size_t i = 1; i < points.size(); ++i) {
        const SigPoint& a = points[i - 1];
        const SigPoint& b = points[i];
        if (a.is_marker() || b.is_marker())
            continue;
        lines.push_back(ScreenLine{geometry.ox + rounded(zoom * a.x), geometry.oy + rounded(zoom * a.y),
                                   geometry.ox + rounded(zoom * b.x), geometry.oy + rounded(zoom * b.y)});
    }
    return lines;
}

int SignatureInputState::pen_width(double zoom) const
{
    if (line_width <= 1)
        return 0;
    // Width 3 at zoom 1.5 is 4.5 and rounds to 5. The zoom goes through a geometry so that an
    // unusable one counts as 1 here too.
    return toInt(rounded(line_width * zoomOf(CaptureGeometry{0, 0, zoom})));
}

std::string SignatureInputState::value(int width, int height, const ScreenGrabber& grab) const
{
    if (points.empty())
        return std::string();
    switch (output_mode) {
    case OUTPUT_PNG:
        return write_signature_png(render(width, height));
    case OUTPUT_TIFF:
        return write_signature_tiff(render(width, height));
    case OUTPUT_SCREENSHOT: {
        // Calling an empty std::function would throw; a missing grabber gives a grab with ok false
        // instead and ends in the log line below.
        const ScreenGrab shot = grab ? grab() : ScreenGrab();
        if (!shot.ok) {
            qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError,
                            "Couldn't create screenshot image (%d,%d,%d,%d)!\n", shot.x, shot.y, shot.width,
                            shot.height);
            return std::string();
        }
        return write_signature_ppm(shot.rgb, shot.width, shot.height);
    }
    default:
        // "file" gives the list as "raw" does
        return points_json();
    }
}

} // namespace qorgui
