#include "engine_test_support.h"

namespace qortest {

namespace {

const char* name(int type)
{
    static const char* const kNames[] = {
        "text", "space", "fragment", "br",   "hr",    "img", "input",  "source", "hidden", "root",  "p",
        "h1",   "h2",    "h3",       "h4",   "h5",    "h6",  "pre",    "div",    "span",   "center", "ul",
        "ol",   "li",    "table",    "tr",   "th",    "td",  "button", "select", "option", "video",  "audio"};
    return type >= 0 && type <= 32 ? kNames[type] : "?";
}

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
            if (text.compare(i, 3, c.bytes) == 0) {
                out += c.name;
                i += 3;
                control = true;
                break;
            }
        }
        if (control)
            continue;
        out += text[i] == '\n' ? std::string("\\n") : std::string(1, text[i]);
        ++i;
    }
    return out;
}

}  // namespace

std::string shape(const qorhtml::HtmlCore::Block& block)
{
    std::string out = block.type == qorhtml::HtmlCore::Block::TEXT ? std::string() : name(block.type);
    if (!block.text.empty())
        out += "\"" + readable(block.text) + "\"";
    if (!block.children.empty()) {
        out += "(";
        for (size_t i = 0; i < block.children.size(); ++i)
            out += (i ? " " : "") + shape(*block.children[i]);
        out += ")";
    }
    return out;
}

std::string shape(const qorhtml::HtmlCore& core)
{
    std::string out;
    for (size_t i = 0; i < core.root.children.size(); ++i)
        out += (i ? " " : "") + shape(*core.root.children[i]);
    return out;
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

}  // namespace qortest
