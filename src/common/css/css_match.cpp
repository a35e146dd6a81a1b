#include "common/css/css_match.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace qorhtml {

namespace {

enum Combinator : int32_t { kDescendant = 0, kChild = 1 };

// The element's class entries in one state: its class attribute plus the state's pseudo-classes.
std::set<std::string> class_set(const std::string& class_text, int state) {
    std::set<std::string> set;
    CSS::parse_class_list(class_text, set);
    add_state_pseudo_classes(set, state);
    return set;
}

// An ancestor is tested as if it were in the element's interaction state.
bool compound_matches(const CSS::Selector& compound, const CSS::NodeNavigator& node, int state) {
    if (!compound.id.empty() && compound.id != node.id())
        return false;
    if (!compound.tag.empty() && compound.tag != node.tag())
        return false;
    if (compound.classes.empty())
        return true;
    return classes_subset(compound.classes, class_set(node.class_name(), state));
}

// Follows the chain left of the subject up the tree. Greedy: a descendant step settles on the
// nearest matching ancestor and is never retried farther up.
bool chain_matches(const CSS::Selector& subject, const CSS::NodeNavigator& navigator, int state) {
    std::unique_ptr<CSS::NodeNavigator> node(navigator.clone());
    if (!node)
        return false;
    for (const CSS::CombinedSelector* link = subject.next.get(); link != nullptr;
         link = link->selector.next.get()) {
        if (link->combinator == kChild) {
            if (!node->to_parent() || !compound_matches(link->selector, *node, state))
                return false;
        } else if (link->combinator == kDescendant) {
            bool found = false;
            while (!found && node->to_parent())
                found = compound_matches(link->selector, *node, state);
            if (!found)
                return false;
        } else {
            // The adjacent-sibling combinator is parsed but never matches.
            return false;
        }
    }
    return true;
}

}  // namespace

void add_state_pseudo_classes(std::set<std::string>& set, int state) {
    switch (state) {
    case 1:
        set.insert(":active");
        break;
    case 2:
        set.insert(":focus");
        break;
    case 3:
        set.insert(":active");
        set.insert(":focus");
        break;
    case 4:
        set.insert(":disabled");
        break;
    default:
        break;
    }
}

int64_t selector_specificity(const CSS::Selector& selector) {
    int64_t sum = 0;
    for (const CSS::Selector* compound = &selector; compound != nullptr;
         compound = compound->next ? &compound->next->selector : nullptr) {
        if (!compound->id.empty())
            sum += 65536;
        sum += 256 * static_cast<int64_t>(compound->classes.size());
        if (!compound->tag.empty())
            sum += 1;
    }
    return sum;
}

bool specificity_less(const CSS::Selector* a, const CSS::Selector* b) {
    return selector_specificity(*a) < selector_specificity(*b);
}

bool classes_subset(const std::set<std::string>& required, const std::set<std::string>& present) {
    for (const std::string& entry : required) {
        if (present.find(entry) == present.end())
            return false;
    }
    return true;
}

void CSS::collect_matches(std::vector<const Selector*>& result, const char* tag, const char* id,
                          const char* classes, int state, NodeNavigator* navigator) const {
    result.clear();
    const std::string element_tag = tag != nullptr ? tag : "";
    const std::string element_id = id != nullptr ? id : "";
    const std::set<std::string> element_classes =
        class_set(classes != nullptr ? classes : "", state);

    // Each match with its specificity, computed once rather than at every comparison.
    std::vector<std::pair<int64_t, const Selector*>> matched;
    for (const Selector& rule : rules) {
        // The element's tag and id compare byte for byte with the lower-cased selector.
        if (!rule.tag.empty() && rule.tag != element_tag)
            continue;
        if (!rule.id.empty() && rule.id != element_id)
            continue;
        if (!classes_subset(rule.classes, element_classes))
            continue;
        if (rule.next) {
            // Without a navigator (an element's own style attribute) no ancestor can be tested.
            if (navigator == nullptr || !chain_matches(rule, *navigator, state))
                continue;
        }
        matched.emplace_back(selector_specificity(rule), &rule);
    }

    // Stable: among equal specificities the later rule in the sheet comes later and so wins.
    std::stable_sort(matched.begin(), matched.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    result.reserve(matched.size());
    for (const auto& entry : matched)
        result.push_back(entry.second);
}

void CSS::match(DeclarationTable table, const char* tag, const char* id,
                const char* classes, NodeNavigator* navigator) const {
    if (table == nullptr)
        return;
    std::vector<const Selector*> matched;
    for (int state = 0; state < kStateCount; ++state) {
        collect_matches(matched, tag, id, classes, state, navigator);
        // Lowest specificity first: later assignments override earlier ones.
        for (const Selector* rule : matched) {
            if (!rule->declarations)
                continue;
            for (const auto& declaration : *rule->declarations) {
                const int property = declaration.first;
                if (property >= 0 && property < kPropertyCount)
                    table[state][property] = declaration.second.c_str();
            }
        }
    }
}

}  // namespace qorhtml
