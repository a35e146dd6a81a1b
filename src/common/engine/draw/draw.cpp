#include "common/engine/html_core.h"

namespace qorhtml {

// The engine's drawing walk. Until its full form is in place drawing places the tree and paints nothing.

void HtmlCore::draw(int x, int y)
{
    place_block(&root, x, y);
    for (int z : z_levels) {
        current_z = z;
        draw_block(&root);
    }
}

void HtmlCore::draw_block(Block*) {}

void HtmlCore::draw_children(Block*) {}

} // namespace qorhtml
