/*
 * Answers questions about a type code from one constant table whose index is the code itself.
 * Names and tags are read by index after a range check, while the way back from tag to code is a
 * linear search.
 */
#include "common/engine/block_types.h"

#include "common/engine/block.h"

#include <iterator>

namespace qorhtml {

namespace {

typedef HtmlBackend::Block Block;

// The kind separates name from tag: kNoElement entries have a name for dumps but an empty tag, and
// just the kBlockElement entries can be found by tag.
enum class Kind { kNoElement, kElement, kBlockElement };

struct BlockType {
    const char* name;
    Kind kind;
};

// Indexed by type code.
constexpr BlockType kTypes[] = {
    {"text", Kind::kNoElement},      {"space", Kind::kNoElement},     {"fragment", Kind::kNoElement},
    {"br", Kind::kElement},          {"hr", Kind::kElement},          {"img", Kind::kElement},
    {"input", Kind::kElement},       {"source", Kind::kElement},      {"hidden", Kind::kNoElement},
    {"root", Kind::kNoElement},      {"p", Kind::kBlockElement},      {"h1", Kind::kBlockElement},
    {"h2", Kind::kBlockElement},     {"h3", Kind::kBlockElement},     {"h4", Kind::kBlockElement},
    {"h5", Kind::kBlockElement},     {"h6", Kind::kBlockElement},     {"pre", Kind::kBlockElement},
    {"div", Kind::kBlockElement},    {"span", Kind::kElement},        {"center", Kind::kBlockElement},
    {"ul", Kind::kBlockElement},     {"ol", Kind::kBlockElement},     {"li", Kind::kBlockElement},
    {"table", Kind::kBlockElement},  {"tr", Kind::kBlockElement},     {"th", Kind::kBlockElement},
    {"td", Kind::kBlockElement},     {"button", Kind::kBlockElement}, {"select", Kind::kBlockElement},
    {"option", Kind::kBlockElement}, {"video", Kind::kBlockElement},  {"audio", Kind::kBlockElement}};

// Catches a missing or extra row but not two rows swapped; their order must follow Block::Type by
// hand.
static_assert(std::size(kTypes) == Block::AUDIO + 1, "one entry per Block type");

const BlockType* find(int type)
{
    return type >= 0 && type < static_cast<int>(std::size(kTypes)) ? &kTypes[type] : nullptr;
}

} // namespace

const char* blockTypeName(int type)
{
    const BlockType* t = find(type);
    return t ? t->name : "?";
}

const char* blockTypeTag(int type)
{
    const BlockType* t = find(type);
    return t && t->kind != Kind::kNoElement ? t->name : "";
}

int blockElementType(const std::string& tag)
{
    // The index found is the type code: "h2" gives 12, one past H1, while "span" gives -1 because
    // its kind is kElement.
    for (int type = 0; type < static_cast<int>(std::size(kTypes)); ++type)
        if (kTypes[type].kind == Kind::kBlockElement && tag == kTypes[type].name)
            return type;
    return -1;
}

} // namespace qorhtml
