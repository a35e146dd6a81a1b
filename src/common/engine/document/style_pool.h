#pragma once

#include "common/engine/html_core.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qorhtml {

class CSSBox;

// The boxes and fonts of one document build, by value: a Block whose box or font equals one met
// before (anywhere in the tree, not only at its parent or previous sibling) takes that object. Only
// objects identical in every field are shared, and never one holding a percentage (which layout
// resolves in place per Block). Sharing changes memory use only, never what is laid out.
class StylePool {
public:
    // Replaces the Block's box and font by pooled equal ones, or pools them.
    void share(HtmlCore::Block& block);
    // The same for the box alone (after a table has given its cells their own boxes).
    void share_box(HtmlCore::Block& block);

private:
    // A document of distinct styles stops pooling here, so the pool stays a fraction of the tree.
    static constexpr std::size_t kMaxEntries = 1 << 16;

    std::unordered_map<uint64_t, std::vector<boost::shared_ptr<CSSBox>>> boxes_;
    std::unordered_map<uint64_t, std::vector<boost::shared_ptr<HtmlCore::FontStyle>>> fonts_;
    // the objects in the pool, by address: a Block holding one has nothing to look up
    std::unordered_set<const void*> pooled_;
    std::size_t entries_ = 0;
};

} // namespace qorhtml
