/*
 * Flattens the Block tree once into an indexed node list, then tells for one z level at a time
 * which children lead to something painted there. The constructor copies z levels and child
 * indices, so the tree must not change while the plan is in use. Each begin stamps the nodes of
 * its level and their ancestors and rebuilds the sorted list that children searches, so pointers
 * obtained from children hold only until the next begin.
 */
#include "common/engine/draw/z_passes.h"

#include <algorithm>

namespace qorhtml {

ZPasses::ZPasses(Block& root)
{
    // pre-order, so that nodes stand in document order and a parent before its children
    struct Visit {
        Block* block;
        uint32_t parent;
        uint32_t index;
    };
    std::vector<Visit> stack = {{&root, kNone, 0}};
    while (!stack.empty()) {
        const Visit v = stack.back();
        stack.pop_back();
        const uint32_t k = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back(Node{v.block, v.parent, v.index, v.block->z_level});
        node_of_[v.block] = k;
        // a hidden Block stops the walk: nothing below it is painted
        if (v.block->type == Block::HIDDEN)
            continue;
        if (v.block->type != Block::TEXT || !v.block->pieces.empty())
            painting_.push_back(k);
        // Pushed last to first, so that the first child is popped next and nodes_ keeps document
        // order.
        for (size_t i = v.block->children.size(); i-- > 0;)
            stack.push_back(Visit{v.block->children[i].get(), k, static_cast<uint32_t>(i)});
    }
    // The stable sort keeps document order within a level.
    std::stable_sort(painting_.begin(), painting_.end(),
                     [this](uint32_t a, uint32_t b) { return nodes_[a].z < nodes_[b].z; });
    mark_.assign(nodes_.size(), 0);
}

void ZPasses::begin(int z)
{
    // A new pass number makes all earlier marks stale without clearing mark_.
    ++pass_;
    marked_.clear();
    auto first = std::lower_bound(painting_.begin(), painting_.end(), z,
                                  [this](uint32_t k, int level) { return nodes_[k].z < level; });
    for (auto it = first; it != painting_.end() && nodes_[*it].z == z; ++it) {
        // up to the first Block this pass marked already: the rest of the way is marked
        for (uint32_t k = *it; k != kNone && mark_[k] != pass_; k = nodes_[k].parent) {
            mark_[k] = pass_;
            // The root is marked too, but has no parent to be listed under.
            if (nodes_[k].parent != kNone)
                marked_.push_back(Child{nodes_[k].parent, nodes_[k].index, nodes_[k].block});
        }
    }
    std::sort(marked_.begin(), marked_.end());
}

bool ZPasses::children(const Block& element, const Child*& first, const Child*& last) const
{
    const auto node = node_of_.find(&element);
    if (node == node_of_.end())
        return false;
    const uint32_t parent = node->second;
    const auto lo = std::lower_bound(marked_.begin(), marked_.end(), Child{parent, 0, nullptr});
    // Child{parent + 1, 0} sorts after every entry of this parent: for parent 4 the range runs
    // from (4, 0) up to (5, 0), and is empty when no child leads to the level.
    const auto hi = std::lower_bound(lo, marked_.end(), Child{parent + 1, 0, nullptr});
    first = marked_.data() + (lo - marked_.begin());
    last = marked_.data() + (hi - marked_.begin());
    return true;
}

bool ZPasses::leads(const Block& element, uint32_t index) const
{
    const auto node = node_of_.find(&element);
    // Unknown elements and indices answer true, so the caller skips nothing the plan cannot judge.
    if (node == node_of_.end() || index >= element.children.size())
        return true;
    const auto child = node_of_.find(element.children[index].get());
    return child == node_of_.end() || mark_[child->second] == pass_;
}

} // namespace qorhtml
