/*
 * Walks from a Block up its chain of parents and reports the tag, class and id text of the Block
 * it stands on, or empty strings once it has climbed past the last parent.
 */
#include "common/engine/html_core.h"

#include "common/engine/block_types.h"

#include <string>

namespace qorhtml {

namespace {

std::string attributeOf(const HtmlCore::Block* block, const char* name)
{
    if (!block)
        return std::string();
    auto it = block->attributes.find(name);
    return it == block->attributes.end() ? std::string() : it->second;
}

} // namespace

CSS::NodeNavigator* HtmlCore::Navigator::clone() const
{
    auto* copy = new Navigator(current);
    copy->at_start = at_start;
    return copy;
}

bool HtmlCore::Navigator::valid() const
{
    return current != nullptr;
}

// While at_start is set, a call only clears it and stays put, so the starting Block is itself the
// first one visited.
bool HtmlCore::Navigator::to_parent()
{
    if (!current)
        return false;
    if (at_start) {
        at_start = 0;
        return true;
    }
    current = current->parent;
    return current != nullptr;
}

std::string HtmlCore::Navigator::tag() const
{
    return current ? blockTypeTag(current->type) : "";
}

std::string HtmlCore::Navigator::class_name() const
{
    return attributeOf(current, "class");
}

std::string HtmlCore::Navigator::id() const
{
    return attributeOf(current, "id");
}

} // namespace qorhtml
