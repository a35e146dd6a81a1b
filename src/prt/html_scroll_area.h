#pragma once

#include "common/engine/html_backend.h"

namespace qorhtml {
class HtmlCore;
}

namespace qorprt {

// A scrollable block on paper: nothing scrolls; the block is drawn with its content cut to the
// area's inner box (its box less the border widths). Made by the back end's create_scroll_area.
class HtmlScrollArea : public qorhtml::HtmlBackend::ScrollArea {
public:
    // `mode` is the overflow code the engine hands to create_scroll_area; `owner` the engine
    // whose drawing operations (the print back end's) draw the block.
    HtmlScrollArea(qorhtml::HtmlCore& owner, int mode);

    void end() override {}
    // Stores the area's box in band coordinates; zoom is not used.
    void set_geometry(int x, int y, int w, int h, float zoom) override;
    // Places and draws the block's children inside the area: over the block's border image, in
    // the block's rounded border shape, or plainly clipped, with its background behind them.
    void attach_block(qorhtml::HtmlBackend::Block* block) override;

    qorhtml::HtmlCore* owner;
    int x = 0, y = 0, w = 0, h = 0;
};

} // namespace qorprt
