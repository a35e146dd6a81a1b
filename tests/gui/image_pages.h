// What the image element suites share: small pictures as bytes and data URLs, and the image
// widgets of a dialog.
#pragma once

#include "common/image/gif_test_files.h"
#include "gui/htmlwidget_images.h"
#include "gui/images/picture_bytes.h"

#include <FL/Fl_Group.H>

#include <cstdint>
#include <string>
#include <vector>

namespace qortest {

// A binary PPM of one colour (0xRRGGBB).
inline std::string ppm(int w, int h, uint32_t rgb)
{
    std::string out = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int i = 0; i < w * h; ++i) {
        out += static_cast<char>(rgb >> 16);
        out += static_cast<char>(rgb >> 8);
        out += static_cast<char>(rgb);
    }
    return out;
}

inline std::string ppm_url(int w, int h, uint32_t rgb)
{
    return dataURL("image/x-portable-pixmap", ppm(w, h, rgb));
}

// A GIF of w x h pixels whose frame i is all colours[i] (0xRRGGBB), each shown `delay`
// hundredths of a second; a loop extension with `loops` unless it is negative.
inline std::string frames_gif(const std::vector<uint32_t>& colours, int delay, int loops, int w = 8,
                              int h = 8)
{
    std::vector<GifColour> map;
    std::vector<GifPicture> frames;
    for (size_t i = 0; i < colours.size(); ++i) {
        const uint32_t c = colours[i];
        map.push_back({static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                       static_cast<unsigned char>(c)});
        GifPicture p;
        p.width = w;
        p.height = h;
        p.pixels.assign(static_cast<size_t>(w) * h, static_cast<unsigned char>(i));
        p.extensions = graphicControl(1, delay);
        frames.push_back(p);
    }
    return gifFile(w, h, map, frames, 0, loops >= 0 ? loopExtension(loops) : std::string());
}

inline std::string gif_url(const std::string& gif)
{
    return dataURL("image/gif", gif);
}

// The image widgets below a group (its own children and those of groups inside), in child order.
inline std::vector<qorgui::HtmlWidget::AnimatedImage*> image_widgets(Fl_Group& group)
{
    std::vector<qorgui::HtmlWidget::AnimatedImage*> out;
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (auto* image = dynamic_cast<qorgui::HtmlWidget::AnimatedImage*>(child))
            out.push_back(image);
        else if (Fl_Group* inner = child->as_group()) {
            const auto more = image_widgets(*inner);
            out.insert(out.end(), more.begin(), more.end());
        }
    }
    return out;
}

} // namespace qortest
