#include "common/css/css_match.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qorhtml {

// How matching sees the sheet: every record's compounds copied into a form that is cheap to test, and
// the records listed under their subject's id, first class or tag (or as universal), so that an
// element tries only the records whose subject it can match.
struct CSS::MatchIndex {
    // One compound selector. `plain` holds the class names, `pseudo` the ":name" entries.
    struct Compound {
        std::string id;
        std::string tag;
        std::vector<std::string> plain;
        std::vector<std::string> pseudo;
        int32_t combinator = 0;     // towards the compound on the right (chain links only)
        std::vector<uint64_t> keys; // hashes of id, tag and class names: what an ancestor must carry
    };
    struct Rule {
        uint32_t position = 0; // in `rules`
        int64_t specificity = 0;
        bool never = false;    // a combinator that never matches stands in the chain
        bool stateful = false; // some compound names a pseudo-class
        Compound subject;
        std::vector<Compound> chain; // nearest compound first
    };
    // What the index was made from; a difference means `rules` changed.
    struct Stamp {
        const void* declarations;
        const void* next;
        size_t id_size, tag_size, class_count;
    };

    std::vector<Stamp> stamps;
    std::vector<Rule> records;
    std::unordered_map<std::string, std::vector<uint32_t>> by_id, by_class, by_tag;
    std::vector<uint32_t> universal;
    // The keys some chain link requires: the only ones worth looking for among ancestors.
    std::unordered_set<uint64_t> chain_keys;
    uint64_t serial = 0; // tells indexes apart, also one made where a freed one was
};

namespace {

using Index = CSS::MatchIndex;
constexpr uint8_t kAllStates = 0x1F;

enum Combinator : int32_t { kDescendant = 0, kChild = 1 };
enum KeyKind : char { kIdKey = '#', kTagKey = '<', kClassKey = '.' };

uint64_t key_hash(char kind, const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    mix(static_cast<unsigned char>(kind));
    for (char c : text)
        mix(static_cast<unsigned char>(c));
    return hash;
}

// A class attribute's entries, sorted and unique, with their keys for the ancestor lookup.
struct ClassList {
    std::vector<std::string> names;
    std::vector<uint64_t> keys;
    // The keys that chain links of the index with this serial require (the list is the thread's own).
    mutable uint64_t relevant_serial = 0;
    mutable std::vector<uint64_t> relevant;
};

bool contains(const ClassList& list, const std::string& entry)
{
    return std::binary_search(list.names.begin(), list.names.end(), entry);
}

// The interaction states whose own pseudo-classes include `entry`.
uint8_t states_carrying(const std::string& entry)
{
    if (entry == ":active")
        return (1u << 1) | (1u << 3);
    if (entry == ":focus")
        return (1u << 2) | (1u << 3);
    if (entry == ":disabled")
        return 1u << 4;
    return 0;
}

Index::Compound make_compound(const CSS::Selector& selector, int32_t combinator)
{
    Index::Compound compound;
    compound.id = selector.id;
    compound.tag = selector.tag;
    compound.combinator = combinator;
    for (const std::string& entry : selector.classes) {
        if (!entry.empty() && entry[0] == ':')
            compound.pseudo.push_back(entry);
        else
            compound.plain.push_back(entry);
    }
    if (!compound.id.empty())
        compound.keys.push_back(key_hash(kIdKey, compound.id));
    if (!compound.tag.empty())
        compound.keys.push_back(key_hash(kTagKey, compound.tag));
    for (const std::string& name : compound.plain)
        compound.keys.push_back(key_hash(kClassKey, name));
    return compound;
}

std::shared_ptr<const Index> build_index(const std::vector<CSS::Selector>& rules)
{
    static std::atomic<uint64_t> serials{0};
    auto index = std::make_shared<Index>();
    index->serial = ++serials;
    index->stamps.reserve(rules.size());
    index->records.reserve(rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        const CSS::Selector& selector = rules[i];
        index->stamps.push_back({selector.declarations.get(), selector.next.get(), selector.id.size(),
                                 selector.tag.size(), selector.classes.size()});
        Index::Rule rule;
        rule.position = static_cast<uint32_t>(i);
        rule.specificity = selector_specificity(selector);
        rule.subject = make_compound(selector, kDescendant);
        rule.stateful = !rule.subject.pseudo.empty();
        for (const CSS::CombinedSelector* link = selector.next.get(); link != nullptr;
             link = link->selector.next.get()) {
            // the adjacent-sibling combinator is parsed but never matches
            if (link->combinator != kDescendant && link->combinator != kChild)
                rule.never = true;
            rule.chain.push_back(make_compound(link->selector, link->combinator));
            index->chain_keys.insert(rule.chain.back().keys.begin(), rule.chain.back().keys.end());
            rule.stateful = rule.stateful || !rule.chain.back().pseudo.empty();
        }
        const uint32_t slot = static_cast<uint32_t>(index->records.size());
        const Index::Compound& subject = rule.subject;
        if (!subject.id.empty())
            index->by_id[subject.id].push_back(slot);
        else if (!subject.plain.empty())
            index->by_class[subject.plain.front()].push_back(slot);
        else if (!subject.tag.empty())
            index->by_tag[subject.tag].push_back(slot);
        else
            index->universal.push_back(slot);
        index->records.push_back(std::move(rule));
    }
    return index;
}

bool index_is_current(const Index& index, const std::vector<CSS::Selector>& rules)
{
    // the records are compared, not their storage: a copy of the sheet shares the index
    if (index.stamps.size() != rules.size())
        return false;
    for (size_t i = 0; i < rules.size(); ++i) {
        const Index::Stamp& stamp = index.stamps[i];
        const CSS::Selector& selector = rules[i];
        if (stamp.declarations != selector.declarations.get() || stamp.next != selector.next.get() ||
            stamp.id_size != selector.id.size() || stamp.tag_size != selector.tag.size() ||
            stamp.class_count != selector.classes.size())
            return false;
    }
    return true;
}

// Class attributes parsed once: ancestors are met again by every element below them. The memo
// belongs to the thread and is bounded; a very long attribute is parsed without being kept.
class ClassMemo {
public:
    std::shared_ptr<const ClassList> get(const std::string& text)
    {
        if (text.size() > kMaxKeptText)
            return parse(text);
        auto found = memo_.find(text);
        if (found != memo_.end())
            return found->second;
        if (kept_bytes_ > kMaxKeptBytes) {
            memo_.clear();
            kept_bytes_ = 0;
        }
        auto list = parse(text);
        kept_bytes_ += text.size() + 64;
        memo_.emplace(text, list);
        return list;
    }

private:
    static constexpr size_t kMaxKeptText = 4096;
    static constexpr size_t kMaxKeptBytes = 1 << 20;

    static std::shared_ptr<const ClassList> parse(const std::string& text)
    {
        std::set<std::string> set;
        CSS::parse_class_list(text, set);
        auto list = std::make_shared<ClassList>();
        list->names.assign(set.begin(), set.end());
        for (const std::string& name : list->names)
            list->keys.push_back(key_hash(kClassKey, name));
        return list;
    }

    std::unordered_map<std::string, std::shared_ptr<const ClassList>> memo_;
    size_t kept_bytes_ = 0;
};

ClassMemo& class_memo()
{
    thread_local ClassMemo memo;
    return memo;
}

struct Node {
    std::string tag;
    std::string id;
    std::shared_ptr<const ClassList> classes;
};

// The states (bit per state) in which `compound` matches a node: an ancestor is tested as if it were
// in the element's interaction state, and its class attribute may itself name a pseudo-class.
uint8_t compound_states(const Index::Compound& compound, const Node& node)
{
    if (!compound.id.empty() && compound.id != node.id)
        return 0;
    if (!compound.tag.empty() && compound.tag != node.tag)
        return 0;
    for (const std::string& name : compound.plain) {
        if (!contains(*node.classes, name))
            return 0;
    }
    uint8_t states = kAllStates;
    for (const std::string& entry : compound.pseudo) {
        if (!contains(*node.classes, entry))
            states &= states_carrying(entry);
    }
    return states;
}

// The ancestors the navigator reaches, nearest first, with a hash table of the ids, tags and class
// names they carry that some chain link requires: whether any ancestor carries a key, and which ones
// from the nearest up, is a lookup rather than a walk. It is the element's filter of its ancestors,
// made in one walk up the tree.
class Ancestors {
public:
    Ancestors(const Index& index, const CSS::NodeNavigator& navigator)
    {
        std::unique_ptr<CSS::NodeNavigator> walker(navigator.clone());
        if (!walker)
            return;
        size_t count = 0;
        while (walker->to_parent()) {
            nodes_.push_back(Node{walker->tag(), walker->id(), class_memo().get(walker->class_name())});
            const ClassList& classes = *nodes_.back().classes;
            // an ancestor's class attribute is met again below it: its filtering is kept with it
            if (classes.relevant_serial != index.serial) {
                classes.relevant.clear();
                for (uint64_t key : classes.keys) {
                    if (index.chain_keys.count(key))
                        classes.relevant.push_back(key);
                }
                classes.relevant_serial = index.serial;
            }
            count += 2 + classes.relevant.size();
        }
        size_t buckets = 64;
        while (buckets < 2 * count)
            buckets *= 2;
        mask_ = buckets - 1;
        head_.assign(buckets, 0);
        entries_.reserve(count);
        // farthest first, each entry put before the others of its bucket: every chain runs from
        // the nearest ancestor up
        for (size_t at = nodes_.size(); at-- > 0;) {
            const Node& node = nodes_[at];
            if (!node.id.empty())
                add_relevant(index, key_hash(kIdKey, node.id), at);
            if (!node.tag.empty())
                add_relevant(index, key_hash(kTagKey, node.tag), at);
            for (uint64_t key : node.classes->relevant)
                add(key, at);
        }
    }

    // False when no ancestor carries some id, tag or class that a link of the chain requires.
    bool may_match(const Index::Rule& rule) const
    {
        for (const Index::Compound& link : rule.chain) {
            for (uint64_t key : link.keys) {
                if (first(key) == 0)
                    return false;
            }
        }
        return true;
    }

    // Follows the chain up the tree in one state. Greedy: a descendant step settles on the nearest
    // matching ancestor and is never retried farther up.
    bool chain_matches(const Index::Rule& rule, int state) const
    {
        const uint8_t bit = static_cast<uint8_t>(1u << state);
        size_t next = 0; // the node the next step of the navigator makes current
        for (const Index::Compound& link : rule.chain) {
            if (link.combinator == kChild) {
                if (next >= nodes_.size() || !(compound_states(link, nodes_[next]) & bit))
                    return false;
                ++next;
                continue;
            }
            const size_t found = nearest(link, next, bit);
            if (found >= nodes_.size())
                return false;
            next = found + 1;
        }
        return true;
    }

private:
    struct Entry {
        uint64_t key;
        uint32_t position;
        uint32_t next; // entry index + 1 in the same bucket, 0 at the end
    };

    void add_relevant(const Index& index, uint64_t key, size_t position)
    {
        if (index.chain_keys.count(key))
            add(key, position);
    }

    void add(uint64_t key, size_t position)
    {
        uint32_t& head = head_[key & mask_];
        entries_.push_back(Entry{key, static_cast<uint32_t>(position), head});
        head = static_cast<uint32_t>(entries_.size());
    }

    // The first entry (index + 1) with the key, nearest ancestor first; 0 when none.
    uint32_t first(uint64_t key) const
    {
        uint32_t at = head_[key & mask_];
        while (at != 0 && entries_[at - 1].key != key)
            at = entries_[at - 1].next;
        return at;
    }

    // The first position from `from` up whose node matches `link` in the state, or nodes_.size().
    size_t nearest(const Index::Compound& link, size_t from, uint8_t bit) const
    {
        if (link.keys.empty()) {
            for (size_t at = from; at < nodes_.size(); ++at) {
                if (compound_states(link, nodes_[at]) & bit)
                    return at;
            }
            return nodes_.size();
        }
        // only positions carrying the link's first key can match it
        const uint64_t key = link.keys.front();
        for (uint32_t at = first(key); at != 0; at = entries_[at - 1].next) {
            const Entry& entry = entries_[at - 1];
            if (entry.key == key && entry.position >= from &&
                (compound_states(link, nodes_[entry.position]) & bit))
                return entry.position;
        }
        return nodes_.size();
    }

    std::vector<Node> nodes_;
    // (key, position) of every ancestor's id, tag and class names, chained per hash bucket
    std::vector<uint32_t> head_;
    std::vector<Entry> entries_;
    uint64_t mask_ = 0;
};

struct Matched {
    const Index::Rule* rule;
    uint8_t states;
};

// Every record matching the element, with the states it matches in, by ascending specificity and,
// among equal ones, in sheet order.
std::vector<Matched> match_all(const Index& index, const char* tag, const char* id, const char* classes,
                               CSS::NodeNavigator* navigator)
{
    Node element{tag != nullptr ? tag : "", id != nullptr ? id : "",
                 class_memo().get(classes != nullptr ? classes : "")};

    std::vector<uint32_t> candidates = index.universal;
    auto add_bucket = [&](const std::unordered_map<std::string, std::vector<uint32_t>>& map,
                          const std::string& key) {
        auto found = map.find(key);
        if (found != map.end())
            candidates.insert(candidates.end(), found->second.begin(), found->second.end());
    };
    if (!element.id.empty())
        add_bucket(index.by_id, element.id);
    if (!element.tag.empty())
        add_bucket(index.by_tag, element.tag);
    for (const std::string& name : element.classes->names)
        add_bucket(index.by_class, name);
    // each record sits in one bucket and each bucket is taken once: sorting restores sheet order
    std::sort(candidates.begin(), candidates.end());

    std::unique_ptr<Ancestors> ancestors;
    std::vector<Matched> matched;
    for (uint32_t slot : candidates) {
        const Index::Rule& rule = index.records[slot];
        if (rule.never)
            continue;
        uint8_t states = compound_states(rule.subject, element);
        if (states == 0)
            continue;
        if (!rule.chain.empty()) {
            // without a navigator (an element's own style attribute) no ancestor can be tested
            if (navigator == nullptr)
                continue;
            if (!ancestors)
                ancestors.reset(new Ancestors(index, *navigator));
            if (!ancestors->may_match(rule))
                continue;
            if (!rule.stateful) {
                // no compound names a state: the walk is the same in all five
                if (!ancestors->chain_matches(rule, 0))
                    continue;
            } else {
                for (int state = 0; state < CSS::kStateCount; ++state) {
                    if ((states & (1u << state)) && !ancestors->chain_matches(rule, state))
                        states = static_cast<uint8_t>(states & ~(1u << state));
                }
                if (states == 0)
                    continue;
            }
        }
        matched.push_back({&rule, states});
    }
    // stable: among equal specificities the later rule in the sheet comes later and so wins
    std::stable_sort(matched.begin(), matched.end(), [](const Matched& a, const Matched& b) {
        return a.rule->specificity < b.rule->specificity;
    });
    return matched;
}

} // namespace

void add_state_pseudo_classes(std::set<std::string>& set, int state)
{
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

int64_t selector_specificity(const CSS::Selector& selector)
{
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

bool specificity_less(const CSS::Selector* a, const CSS::Selector* b)
{
    return selector_specificity(*a) < selector_specificity(*b);
}

bool classes_subset(const std::set<std::string>& required, const std::set<std::string>& present)
{
    for (const std::string& entry : required) {
        if (present.find(entry) == present.end())
            return false;
    }
    return true;
}

CSS::MatchIndexSlot& CSS::MatchIndexSlot::operator=(const MatchIndexSlot&)
{
    store(nullptr);
    return *this;
}

std::shared_ptr<const CSS::MatchIndex> CSS::MatchIndexSlot::load() const
{
    return std::atomic_load(&index_);
}

void CSS::MatchIndexSlot::store(std::shared_ptr<const MatchIndex> index) const
{
    std::atomic_store(&index_, std::move(index));
}

std::shared_ptr<const CSS::MatchIndex> CSS::match_index() const
{
    std::shared_ptr<const MatchIndex> index = match_index_.load();
    if (!index || !index_is_current(*index, rules)) {
        // two threads may both build it; either result serves
        index = build_index(rules);
        match_index_.store(index);
    }
    return index;
}

void CSS::collect_matches(std::vector<const Selector*>& result, const char* tag, const char* id,
                          const char* classes, int state, NodeNavigator* navigator) const
{
    result.clear();
    // any other number carries no pseudo-class, as state 0
    const int row = state >= 0 && state < kStateCount ? state : 0;
    const std::shared_ptr<const MatchIndex> index = match_index();
    for (const Matched& entry : match_all(*index, tag, id, classes, navigator)) {
        if (entry.states & (1u << row))
            result.push_back(&rules[entry.rule->position]);
    }
}

void CSS::match(DeclarationTable table, const char* tag, const char* id, const char* classes,
                NodeNavigator* navigator) const
{
    if (table == nullptr || rules.empty())
        return;
    const std::shared_ptr<const MatchIndex> index = match_index();
    const std::vector<Matched> matched = match_all(*index, tag, id, classes, navigator);
    for (int state = 0; state < kStateCount; ++state) {
        // lowest specificity first: later assignments override earlier ones
        for (const Matched& entry : matched) {
            if (!(entry.states & (1u << state)))
                continue;
            const Selector& rule = rules[entry.rule->position];
            if (!rule.declarations)
                continue;
            for (const auto& declaration : *rule.declarations) {
                const int property = declaration.first;
                if (property >= 0 && property < kPropertyCount)
                    table[state][property] = declaration.second.c_str();
            }
        }
    }
}

} // namespace qorhtml
