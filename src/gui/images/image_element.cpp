#include "gui/images/image_element.h"

#include "gui/images/animated_gif_image.h"

#include <FL/Fl.H>

#include <climits>
#include <cmath>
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
    if (Animated_GIF_Image* animation = animation_of(&picture))
        animation->select_frame(frame);
    if (w == picture.w() && h == picture.h()) {
        picture.draw(x, y);
        return;
    }
    if (!scaled_copy_fits(w, h, Fl::w(), Fl::h()))
        return;
    try {
        const std::unique_ptr<Fl_Image> scaled(picture.copy(w, h));
        if (scaled)
            scaled->draw(x, y);
    } catch (const std::exception&) {
        // no memory for the scaled copy: the element stays blank this time
    }
}

} // namespace qorgui
