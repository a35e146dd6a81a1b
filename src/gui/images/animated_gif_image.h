#pragma once

#include "common/image/gif_animation.h"

#include <FL/Fl_RGB_Image.H>

namespace qorgui {

// A GIF picture with all its frames, decoded in the constructor; the base shows the canvas on
// which the selected frame is composed (depth 3, or 4 when the first frame is transparent or does
// not cover the logical screen). The canvas pixels stay at one address for the life of the image.
// A file giflib cannot read through, without a picture, or beyond the size limits (4096 x 4096
// pixels for the screen and each frame, 64 M pixels for all frames) leaves the image empty.
class Animated_GIF_Image : public Fl_RGB_Image {
public:
    explicit Animated_GIF_Image(const char* filename);
    // The block is read during the constructor only; a size of 0 gives the empty image.
    Animated_GIF_Image(const unsigned char* data, int size);
    Animated_GIF_Image(const Animated_GIF_Image&) = delete;
    Animated_GIF_Image& operator=(const Animated_GIF_Image&) = delete;

    // Makes the canvas show frame n: stepping forward composes the frames between by their
    // disposal methods, stepping back starts again from frame 0. Nothing for a single frame, an
    // n outside the frames or the current frame.
    void select_frame(int n);
    // The number of frames; 1 for a single frame.
    int frame_count() const { return animation_.frameCount(); }
    // The frame the canvas shows.
    int current_frame() const { return animation_.currentFrame(); }
    // Milliseconds of the frame the canvas shows; 0 for a single frame.
    int frame_delay() const { return animation_.frameDelay(); }
    // Passes still to play: 0 endless, 1 without a loop extension. Elements showing the picture
    // count it down here, so all of them share one count.
    int loop_count() const { return animation_.loopCount(); }
    void set_loop_count(int count) { animation_.setLoopCount(count); }
    // Whether the canvas has an alpha channel (4 bytes a pixel).
    bool has_alpha() const { return animation_.hasAlpha(); }

private:
    void load(qorhtml::GifImage&& gif);

    qorhtml::GifAnimation animation_;
};

} // namespace qorgui
