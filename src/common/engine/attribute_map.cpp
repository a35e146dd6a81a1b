/*
 * An empty source map allocates nothing, a copy owns a map of its own, and writing through
 * operator[] makes the map on first use.
 */
#include "common/engine/attribute_map.h"

namespace qorhtml {

const AttributeMap::Map AttributeMap::kEmpty;

AttributeMap::AttributeMap(const Map& attributes) : map_(attributes.empty() ? nullptr : new Map(attributes))
{
}

AttributeMap::AttributeMap(const AttributeMap& other) : map_(other.map_ ? new Map(*other.map_) : nullptr) {}

std::string& AttributeMap::operator[](const std::string& name)
{
    if (!map_)
        map_.reset(new Map());
    return (*map_)[name];
}

} // namespace qorhtml
