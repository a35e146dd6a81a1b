#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qorhtml {
class MonoBitmap;
}

namespace qorgui {

// A point of a stroke in unzoomed content coordinates; {-1, -1} ends a stroke.
struct SigPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SigPoint& other) const { return x == other.x && y == other.y; }
    bool is_marker() const { return x < 0 || y < 0; }
};

// Where the widget's content starts on screen and its zoom.
struct CaptureGeometry {
    int ox = 0;        // widget x plus the left border width
    int oy = 0;        // widget y plus the top border width
    double zoom = 1.0; // not above 0, or not finite: 1
};

// A rectangle the widget damages so that the stroke is drawn.
struct DamageRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// A stroke segment on screen (64-bit: loaded points may lie far away; the widget clips).
struct ScreenLine {
    long long x1 = 0;
    long long y1 = 0;
    long long x2 = 0;
    long long y2 = 0;
};

// What a pointer event asks of the widget, in this order.
struct StrokeResult {
    int handled = 0;                // press, drag and release 1; other events go to the toolkit
    std::vector<DamageRect> damage; // rectangles to redraw
    bool changed = false;           // call changed_callback(changed_data) when installed
    bool fire_callback = false;     // the trigger stroke ended: do_callback last
};

// The inside of the box read from the screen as 8-bit RGB, rows top to bottom (the widget's job);
// `ok` false when the read failed (the rectangle is still given, for the log).
struct ScreenGrab {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool ok = false;
    std::vector<unsigned char> rgb;
};
using ScreenGrabber = std::function<ScreenGrab()>;

// The signature box without a display: captures strokes as points, simplifies straight runs, says
// what to redraw, and gives the element's value as a JSON point list or as the path of a PNG,
// G4 TIFF or PPM file written when the value is read (signature_files.h).
class SignatureInputState {
public:
    enum OutputMode {
        OUTPUT_RAW = 0,
        OUTPUT_SCREENSHOT = 1,
        OUTPUT_FILE = 2,
        OUTPUT_TIFF = 3,
        OUTPUT_PNG = 4
    };

    // The mode of an "output" attribute: "screenshot", "file", "tiff", "png"; anything else raw.
    static int output_mode_of(const std::string& attribute);

    // One toolkit event (FL_PUSH, FL_DRAG, FL_RELEASE; others are not taken) at pointer (px, py).
    StrokeResult handle(int event, int px, int py, const CaptureGeometry& geometry);
    // Replaces the points with a JSON array of {"x", "y"} objects when load_allowed is set (missing
    // members read 0, numbers beyond int clamp, a negative coordinate makes a marker); anything but
    // an array changes nothing. True when the points were replaced.
    bool load_points(const std::string& text);
    // The element's value: empty without points; raw and file the JSON list; png and tiff the
    // strokes drawn into a width x height bitmap and written to a file (its path); screenshot the
    // grab written as PPM (its path). Failures are logged and give "".
    std::string value(int width, int height, const ScreenGrabber& grab) const;

    // The points as a compact JSON array, markers included.
    std::string points_json() const;
    // The strokes in a width x height bitmap, line_width pixels wide (0 draws one pixel); empty when
    // a side is not in 1 .. kMaxBitmapSide.
    qorhtml::MonoBitmap render(int width, int height) const;
    // The segments to draw on screen (nothing when line_width is 0 or less).
    std::vector<ScreenLine> screen_lines(const CaptureGeometry& geometry) const;
    // The pen for the screen: round(line_width x zoom) with round caps when line_width > 1, else 0
    // (the default thin line).
    int pen_width(double zoom) const;

    // A signature file is at most this wide and tall (no screen is larger).
    static constexpr int kMaxBitmapSide = 16384;

    std::vector<SigPoint> points;
    int stroke_count = 0; // strokes ended by a release (loading does not count)
    int trigger = 0;      // the stroke count that fires the callback; 0 never
    int output_mode = OUTPUT_RAW;
    int line_width = 1;
    bool load_allowed = false; // the element has "loadsig"

private:
    void simplify(const CaptureGeometry& geometry, StrokeResult& result);
};

} // namespace qorgui
