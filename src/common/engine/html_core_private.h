#pragma once

#include "common/engine/block.h"
#include "common/engine/html_core.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace qorhtml {

class StylePool;

// The engine's working state between and during its steps; none of it is part of the contract with
// a back end, so it lives here and not in html_core.h. Only the engine's own sources include this.
struct HtmlCore::HtmlCorePrivate {
    // Nesting depth of the build: deeper block elements are built without a level of their own.
    static constexpr int kMaxBuildDepth = 200;
    // Nesting depth of the drawing walk: Blocks deeper than the build can nest them are not painted.
    static constexpr int kMaxDrawDepth = kMaxBuildDepth + 8;

    // ---- load ----
    // The sheet a load starts from: the last CSS file, what was appended outside a load, or a sheet
    // a back end put into `css` itself.
    boost::shared_ptr<CSS> base_css;
    // The sheet the last load ended with (the base plus that document's head style).
    boost::shared_ptr<CSS> loaded_css;
    bool in_load = false;
    // Set while ~HtmlCore runs: the back end is gone, so Blocks must not call its operations.
    bool backend_gone = false;
    int build_depth = 0;
    // Equal boxes and fonts met so far, while a load builds the tree.
    StylePool* style_pool = nullptr;

    // ---- inline layout ----
    // Where emit_line last found a text Block among the children: the next line's text Block is
    // almost always there, which spares a search past every piece of the lines before.
    size_t emit_hint = 0;
    // While layout_inline runs a pass, emit_line hands the pieces it makes for these children to
    // this list (owner, piece) instead of inserting each one: the pass puts them in place at once.
    const std::vector<boost::shared_ptr<Block>>* pieces_for = nullptr;
    std::vector<std::pair<Block*, boost::shared_ptr<Block>>> pending_pieces;

    // ---- drawing ----
    int draw_depth = 0;
};

} // namespace qorhtml
