#pragma once

#include "common/engine/block.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qorhtml {

// The drawing walk's passes over a tree of several z levels, made in one walk of the tree: every
// Block that may paint (not hidden, not below a hidden Block; a text Block only when its lines have
// pieces) is listed by its z level. A pass marks the Blocks of its level and their ancestors, and
// answers for each element which of its children lead to a Block of the level: the walk visits those
// alone. Every other child would be visited only to paint nothing (its subtree holds nothing of the
// level), so the calls the back end receives are the same as a walk of the whole tree on every pass,
// and all passes together cost about one walk of the tree instead of one per level.
class ZPasses {
public:
    using Block = HtmlBackend::Block;

    explicit ZPasses(Block& root);

    // Marks the Blocks of level z and the ancestors they draw through.
    void begin(int z);
    // A child of an element that leads to a Block of the current level: its index among the
    // element's children and the Block the plan found there.
    struct Child {
        uint32_t parent;
        uint32_t index;
        Block* block;

        bool operator<(const Child& other) const
        {
            return parent != other.parent ? parent < other.parent : index < other.index;
        }
    };

    // The children of `element` that lead to a Block of the current level, in ascending index;
    // false when the element is not known to this plan (then every child is visited).
    bool children(const Block& element, const Child*& first, const Child*& last) const;
    // Whether the child at `index` of `element` leads to a Block of the current level.
    bool leads(const Block& element, uint32_t index) const;

private:
    struct Node {
        Block* block;
        uint32_t parent; // kNone for the root
        uint32_t index;  // among the parent's children
        int z;
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    std::vector<Node> nodes_; // document order
    std::unordered_map<const Block*, uint32_t> node_of_;
    std::vector<uint32_t> painting_; // nodes that may paint, by level, then in document order
    std::vector<uint32_t> mark_;     // the pass that last marked each node
    uint32_t pass_ = 0;
    std::vector<Child> marked_; // the marked children of this pass, sorted
};

} // namespace qorhtml
