#pragma once

class Fl_Image;

namespace qorgui {

class Animated_GIF_Image;

// The rules of an image element that do not need the dialog widget: its laid-out size, its frame
// timer and its drawing. The element keeps its own frame index; the picture, and so the frame it
// shows and its loop count, may be shared with other elements.

// A laid-out extent; a negative one is the picture's natural extent times the zoom, rounded half
// away from zero (limited to the int range).
int image_extent(int laidOut, int natural, float zoom);

// Whether a scaled copy of w x h pixels may be made for a screen of screenW x screenH pixels: both
// sides above 0 and at most twice the screen's area, in 64 bits.
bool scaled_copy_fits(int w, int h, int screenW, int screenH);

// The picture as an animation: an Animated_GIF_Image of more than one frame; null for the rest,
// which never arm a timer.
Animated_GIF_Image* animation_of(Fl_Image* picture);

// What one expiry of the frame timer decides.
struct FrameStep {
    int frame = 0;      // the element's frame from now on
    bool rearm = false; // the frame changed: damage the element and arm the timer again
    double seconds = 0; // the next period: the delay of the frame the picture shows, the last drawn
};

// Starts an animation: shows frame 0 and gives the first period in seconds.
double start_animation(Animated_GIF_Image& picture);

// One expiry for an element on `frame`: the next frame; after the last, frame 0 again while the
// picture's loop count allows (a count of 2 or more goes down by one, 0 is endless), or with a
// count of 1 the last frame for good (no rearm).
FrameStep next_frame(Animated_GIF_Image& picture, int frame);

// Draws the picture at (x, y) in w x h pixels, only the part inside the clip in force and the
// toolkit's coordinate range (nothing when no part is): an animation first shows `frame`; the picture itself
// when the sizes agree, else a scaled copy when scaled_copy_fits the toolkit's screen, else nothing.
void draw_picture(Fl_Image& picture, int frame, int x, int y, int w, int h);

} // namespace qorgui
