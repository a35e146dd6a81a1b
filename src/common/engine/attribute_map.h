#pragma once

#include <map>
#include <memory>
#include <string>

namespace qorhtml {

// A Block's attributes, name to value, made when the first one is added: a text Block has none and
// pays one pointer. Reads see an empty map until then; it converts to the map the back ends take.
class AttributeMap {
public:
    typedef std::map<std::string, std::string> Map;

    AttributeMap() = default;
    explicit AttributeMap(const Map& attributes);
    AttributeMap(const AttributeMap& other);
    AttributeMap& operator=(const AttributeMap&) = delete;

    const Map& map() const { return map_ ? *map_ : kEmpty; }
    operator const Map&() const { return map(); }
    Map::const_iterator find(const std::string& name) const { return map().find(name); }
    Map::const_iterator begin() const { return map().begin(); }
    Map::const_iterator end() const { return map().end(); }
    size_t count(const std::string& name) const { return map().count(name); }
    bool empty() const { return map().empty(); }
    size_t size() const { return map().size(); }
    // The value of `name`, an empty one inserted when there was none (as std::map does).
    std::string& operator[](const std::string& name);
    void clear() { map_.reset(); }

private:
    static const Map kEmpty;
    std::unique_ptr<Map> map_;
};

} // namespace qorhtml
