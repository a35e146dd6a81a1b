/*
 * Moves a selector matcher up a parent chain, reading each node's texts as empty strings once it
 * has passed the root.
 */
#include "common/stub/stub_navigator.h"

namespace qorhtml {

CSS::NodeNavigator* StubNavigator::clone() const
{
    return new StubNavigator(*this);
}

bool StubNavigator::to_parent()
{
    // Started at b with parent a, successive calls stand on b, a, then null, which returns false.
    if (first_)
        first_ = false;
    else if (node_ != nullptr)
        node_ = node_->parent;
    return node_ != nullptr;
}

std::string StubNavigator::tag() const
{
    return node_ ? node_->tag : "";
}

std::string StubNavigator::class_name() const
{
    return node_ ? node_->classes : "";
}

std::string StubNavigator::id() const
{
    return node_ ? node_->id : "";
}

} // namespace qorhtml
