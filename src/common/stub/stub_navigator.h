#pragma once

#include "common/css/css.h"

#include <string>

namespace qorhtml {

// A node of a fixed test document, linked to its parent.
struct StubNode {
    const char* tag;
    const char* classes;
    const char* id;
    const StubNode* parent;
};

// Walks up a tree of StubNodes for selector matching; the first to_parent() keeps the
// starting node, as the engine's own navigator does.
class StubNavigator : public CSS::NodeNavigator {
public:
    explicit StubNavigator(const StubNode* start) : node_(start) {}
    NodeNavigator* clone() const override;
    bool valid() const override { return node_ != nullptr; }
    bool to_parent() override;
    std::string tag() const override;
    std::string class_name() const override;
    std::string id() const override;

private:
    const StubNode* node_;
    bool first_ = true;
};

} // namespace qorhtml
