#pragma once

#include "gui/htmlwidget.h"

#include <FL/Fl_Widget.H>

#include <boost/shared_ptr.hpp>

class Fl_Image;

namespace qorgui {

// The widget of an image element: paints its picture at the laid-out size (a scaled copy when the
// sizes differ) and plays an animated GIF of more than one frame on a timer of the timer layer.
// The picture is shared with the dialog's cache and with every element that shows it, so the
// frame the picture shows and its loop count are shared too; the frame index is the element's.
class HtmlWidget::AnimatedImage : public Fl_Widget {
public:
    // At 0, 0 with size 0 x 0 and no label; an animation starts on frame 0 with its timer armed.
    explicit AnimatedImage(boost::shared_ptr<Fl_Image> picture);
    // Removes the frame timer: no call-back reaches a deleted element.
    ~AnimatedImage() override;
    AnimatedImage(const AnimatedImage&) = delete;
    AnimatedImage& operator=(const AnimatedImage&) = delete;

    // Nothing when hidden or fully clipped; else the picture on the element's frame.
    void draw() override;

    // One expiry of the frame timer; the datum is the widget.
    static void frame_timer(void* data);

    boost::shared_ptr<Fl_Image> image;
    int frame = 0; // the animation frame this element shows
};

// The engine's object for an image element on screen: owns its widget (deleting the adapter
// deletes the widget, which leaves its group).
class HtmlWidget::HtmlImage : public Image {
public:
    explicit HtmlImage(AnimatedImage* widget) : widget(widget) {}
    ~HtmlImage() override;
    HtmlImage(const HtmlImage&) = delete;
    HtmlImage& operator=(const HtmlImage&) = delete;

    // A negative w or h is the picture's natural extent times the zoom, rounded half away from zero.
    void set_size(int x, int y, int w, int h, float zoom) override;
    void attach(int x, int y) override;
    int width() const override;  // natural, 0 without a picture
    int height() const override; // natural, 0 without a picture
    void draw() override;

    AnimatedImage* widget;
};

} // namespace qorgui
