#pragma once

#include "common/css/image_values.h"
#include "gui/htmlwidget.h"
#include "gui/widgets/clip_stack.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <vector>

class Fl_Image;
class Fl_RGB_Image;

namespace qorgui {

// The background of a box on screen: a picture (sized, positioned and repeated as the engine's
// placement values say) or a linear gradient painted line by line. Both paint only what lies in
// the clip.
class HtmlWidget::HtmlBGImage : public BGImage {
public:
    // A picture from the image cache; repeated in both directions until the engine says otherwise.
    explicit HtmlBGImage(boost::shared_ptr<Fl_Image> picture);
    explicit HtmlBGImage(const qorhtml::LinearGradient& gradient);
    HtmlBGImage(const HtmlBGImage&) = delete;
    HtmlBGImage& operator=(const HtmlBGImage&) = delete;
    ~HtmlBGImage() override;

    // Paints into (x, y, w, h), which is also the clip; the placement box is the one set_geometry stored.
    void draw(int x, int y, int w, int h) override;
    // A repeated picture covers the box unless it has alpha; anything else needs the colour under it.
    bool needs_fill() const override;
    int image_width() const override;  // natural, 0 for a gradient
    int image_height() const override; // natural, 0 for a gradient

    boost::shared_ptr<Fl_Image> picture; // null for a gradient
    std::vector<qorhtml::GradientStop> stops;
    int angle = 0;

private:
    // Both paint only within `view`, the clip in force within the toolkit's range.
    void draw_picture(const ClipRect& view);
    void draw_gradient(const ClipRect& view);

    std::unique_ptr<Fl_RGB_Image> pixels_; // the picture's pixels in RGB, made at the first scaled draw
};

} // namespace qorgui
