#include "gui/images/image_element.h"

#include "gui/images/animated_gif_image.h"
#include "gui/widgets/clip_stack.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

namespace qorgui {

namespace {

// A frame without a colour table has the delay -1: the timer then runs at once, as for 0.
double periodOf(const Animated_GIF_Image& picture)
{
    const int delay = picture.frame_delay();
    return delay > 0 ? delay / 1000.0 : 0.0;
}

} // namespace

int image_extent(int laidOut, int natural, float zoom)
{
    if (laidOut >= 0)
        return laidOut;
    const double extent = std::round(double(natural) * double(zoom));
    if (!(extent > double(INT_MIN)))
        return extent < 0 ? INT_MIN : 0; // NaN gives 0
    return extent < double(INT_MAX) ? int(extent) : INT_MAX;
}

bool scaled_copy_fits(int w, int h, int screenW, int screenH)
{
    return w > 0 && h > 0 && std::int64_t(screenW) * screenH * 2 >= std::int64_t(w) * h;
}

Animated_GIF_Image* animation_of(Fl_Image* picture)
{
    auto* animation = dynamic_cast<Animated_GIF_Image*>(picture);
    return animation && animation->frame_count() > 1 ? animation : nullptr;
}

double start_animation(Animated_GIF_Image& picture)
{
    picture.select_frame(0);
    return periodOf(picture);
}

FrameStep next_frame(Animated_GIF_Image& picture, int frame)
{
    FrameStep step;
    step.frame = frame + 1;
    if (step.frame >= picture.frame_count()) {
        const int loops = picture.loop_count();
        if (loops == 1) {
            // the last pass has run: stay on the last frame, no redraw, no timer
            step.frame = picture.frame_count() - 1;
            return step;
        }
        step.frame = 0;
        // on the picture itself, so that every element showing it counts the same passes
        if (loops >= 2)
            picture.set_loop_count(loops - 1);
    }
    step.rearm = step.frame != frame;
    step.seconds = periodOf(picture);
    return step;
}

void draw_picture(Fl_Image& picture, int frame, int x, int y, int w, int h)
{
    // Only the part in view goes to the toolkit: its regions hold 16-bit coordinates, so a far
    // edge of a large scaled copy would wrap around and hide the part that is in view.
    ClipRect part{x, y, w, h};
    ClipRect clip;
    if (clip_in_force(clip))
        part = intersect(part, clip);
    part = clamp_to_toolkit(part);
    if (part.empty())
        return;
    const int px = int(part.x), py = int(part.y), pw = int(part.w), ph = int(part.h);
    // inside the element, so the offsets are below its width and height
    const int cx = int(part.x - x), cy = int(part.y - y);
    if (Animated_GIF_Image* animation = animation_of(&picture))
        animation->select_frame(frame);
    if (w == picture.w() && h == picture.h()) {
        picture.draw(px, py, pw, ph, cx, cy);
        return;
    }
    if (!scaled_copy_fits(w, h, Fl::w(), Fl::h()))
        return;
    try {
        const std::unique_ptr<Fl_Image> scaled(picture.copy(w, h));
        if (!scaled)
            return;
        if (auto* rgb = dynamic_cast<Fl_RGB_Image*>(scaled.get()); rgb && rgb->array) {
            // The toolkit uploads a whole picture as one pixmap, which the server refuses beyond
            // 32767 pixels a side: a copy this long is handed over as a view of its part in view.
            const std::size_t depth = std::size_t(rgb->d());
            const std::size_t line = rgb->ld() ? std::size_t(rgb->ld()) : std::size_t(w) * depth;
            Fl_RGB_Image view(rgb->array + std::size_t(cy) * line + std::size_t(cx) * depth, pw, ph,
                              int(depth), int(line));
            view.draw(px, py);
            return;
        }
        scaled->draw(px, py, pw, ph, cx, cy);
    } catch (const std::exception&) {
        // no memory for the scaled copy: the element stays blank this time
    }
}

} // namespace qorgui
