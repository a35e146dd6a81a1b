/*
 * Renders Block trees as short strings that tests compare, and loads, searches and edits small
 * trees for them. shape and childShapes call each other down the tree, and one filter, linePiece,
 * decides for them and for dropLinePieces which children count as line pieces. dumpFields works on
 * text alone, matching the words of two dump lines by field name. The Block pointers handed out
 * are borrowed from the tree and last no longer than their place in it.
 */
#include "engine_test_support.h"

#include "common/engine/block_types.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <set>
#include <vector>

namespace qortest {

namespace {

// Makes direction controls and line feeds visible in a failed comparison: the bytes E2 80 AB
// become RLE in angle brackets, a line feed becomes a backslash and an n.
std::string readable(const std::string& text)
{
    static const struct {
        const char* bytes;
        const char* name;
    } kControls[] = {{"\xE2\x80\xAA", "<LRE>"}, {"\xE2\x80\xAB", "<RLE>"}, {"\xE2\x80\xAC", "<PDF>"},
                     {"\xE2\x80\xAD", "<LRO>"}, {"\xE2\x80\xAE", "<RLO>"}, {"\xE2\x81\xA6", "<LRI>"},
                     {"\xE2\x81\xA7", "<RLI>"}, {"\xE2\x81\xA8", "<FSI>"}, {"\xE2\x81\xA9", "<PDI>"}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool control = false;
        for (const auto& c : kControls) {
            // Near the end compare takes just the bytes that are left, so a cut-off sequence is
            // unequal and gets copied byte by byte below.
            if (text.compare(i, 3, c.bytes) == 0) {
                out += c.name;
                i += 3;
                control = true;
                break;
            }
        }
        // i has already moved past the control and may be at the end, so the loop condition must
        // run before text[i] is read.
        if (control)
            continue;
        out += text[i] == '\n' ? std::string("\\n") : std::string(1, text[i]);
        ++i;
    }
    return out;
}

} // namespace

namespace {

bool linePiece(const qorhtml::HtmlCore::Block& block)
{
    return block.type == qorhtml::HtmlCore::Block::SPACE || block.type == qorhtml::HtmlCore::Block::FRAGMENT;
}

} // namespace

// The shapes of a Block's children, without the pieces inline layout cut out of lines.
std::string childShapes(const qorhtml::HtmlCore::Block& block)
{
    std::string out;
    for (const auto& child : block.children)
        if (!linePiece(*child))
            out += (out.empty() ? "" : " ") + shape(*child);
    return out;
}

std::string shape(const qorhtml::HtmlCore::Block& block)
{
    std::string out =
        block.type == qorhtml::HtmlCore::Block::TEXT ? std::string() : qorhtml::blockTypeName(block.type);
    if (!block.text.empty())
        out += "\"" + readable(block.text) + "\"";
    // Parentheses need at least one child that passes the filter: a div whose children are all
    // line pieces prints as div, not div().
    bool built_children = false;
    for (const auto& child : block.children)
        built_children = built_children || !linePiece(*child);
    if (built_children)
        out += "(" + childShapes(block) + ")";
    return out;
}

std::string shape(const qorhtml::HtmlCore& core)
{
    return childShapes(core.root);
}

void dropLinePieces(qorhtml::HtmlCore::Block& block)
{
    auto& children = block.children;
    children.erase(
        std::remove_if(children.begin(), children.end(),
                       [](const boost::shared_ptr<qorhtml::HtmlCore::Block>& c) { return linePiece(*c); }),
        children.end());
    // Layout also keeps pieces in the Block's own list, outside children, so both places are
    // emptied.
    block.pieces.clear();
    for (auto& child : children)
        dropLinePieces(*child);
}

qorhtml::HtmlCore::Block* findType(qorhtml::HtmlCore::Block& from, int type)
{
    if (from.type == type)
        return &from;
    for (auto& child : from.children)
        if (auto* found = findType(*child, type))
            return found;
    return nullptr;
}

namespace {

// The words of a dump line; a double-quoted run (with its backslash escapes) stays inside its word.
std::vector<std::string> dumpWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' && !quoted) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            continue;
        }
        word += c;
        // Takes the escaped character without looking at it, so an escaped quote does not end the
        // quoted run.
        if (quoted && c == '\\' && i + 1 < line.size())
            word += line[++i];
        else if (c == '"')
            quoted = !quoted;
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// A field's name: the part before "=", the whole word for a flag, "\"" for the text.
std::string fieldName(const std::string& word)
{
    // Every text gets the same name, whatever it says; without this, "a=b" would be cut at its
    // equals sign and match no other text.
    if (!word.empty() && word[0] == '"')
        return "\"";
    return word.substr(0, word.find('='));
}

} // namespace

// Values come from line and just the names from want: for "div g1 g2 display=inline z=3" and want
// "div display=block" the result is "div display=inline", so a wrong value shows up when the
// caller compares. A wanted field that line lacks is left out.
std::string dumpFields(const std::string& line, const std::string& want)
{
    std::set<std::string> names;
    for (const std::string& word : dumpWords(want))
        names.insert(fieldName(word));
    std::vector<std::string> words = dumpWords(line);
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        // the type always; never the geometry (words 1 and 2)
        if (i == 0 || (i > 2 && names.count(fieldName(words[i]))))
            out += (out.empty() ? "" : " ") + words[i];
    }
    return out;
}

std::unique_ptr<qorhtml::StubBackend> loaded(const std::string& body, int width, int height)
{
    std::unique_ptr<qorhtml::StubBackend> engine(new qorhtml::StubBackend(width, height));
    // The constructor may take another zoom from the ZOOM variable, and load lays the page out, so
    // this must come first.
    engine->zoom = 1.0f;
    engine->load("<html><body>" + body + "</body></html>", ".", false);
    return engine;
}

qorhtml::HtmlCore::Block* named(qorhtml::StubBackend& engine, const std::string& name)
{
    auto it = engine.named_blocks.find(name);
    return it == engine.named_blocks.end() ? nullptr : it->second;
}

qorhtml::HtmlCore::Block* addPlaced(qorhtml::StubBackend& engine, qorhtml::HtmlCore::Block* parent, int type,
                                    int x, int y, int w, int h, const std::string& text)
{
    auto child = boost::make_shared<qorhtml::HtmlCore::Block>(
        &engine, parent, type, text, qorhtml::HtmlCore::InheritedStyle(), qorhtml::HtmlCore::Attributes());
    child->screen_x = x;
    child->screen_y = y;
    child->screen_w = child->width = child->extent_width = w;
    child->screen_h = child->height = child->extent_height = h;
    // parent shares ownership from here on, which keeps the returned pointer valid after the local
    // shared_ptr is gone.
    parent->children.push_back(child);
    return child.get();
}

} // namespace qortest
