/*
 * Turns HTML text into a tree of Block objects in one forward pass over its tokens, then has the
 * tree laid out. HtmlCore::load settles the style sheet first, because an element is matched
 * against it as soon as its start tag is read. DocumentBuild then recurses: a block element opens
 * a Level that reads from the same tokenizer until its end, while an inline element changes the
 * current Level's style and saves the old one on a stack. A tag that implies the end of a level
 * goes back into the tokenizer for the enclosing level. Tables, selects and media are finished
 * after their content.
 */
#include "common/engine/html_core.h"
#include "common/engine/html_core_private.h"

#include "common/engine/block_types.h"
#include "common/engine/document/style_pool.h"

#include "common/base/string_helpers.h"
#include "common/css/css_color.h"
#include "common/css/style_keywords.h"
#include "common/engine/style/style_apply.h"
#include "common/geometry/css_box.h"
#include "common/html/entities.h"
#include "common/html/html_tokenizer.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>

namespace qorhtml {

namespace {

typedef HtmlCore::Block Block;
typedef HtmlCore::InheritedStyle InheritedStyle;

// Unicode bidi controls the inline elements add as text.
constexpr uint32_t kLRE = 0x202A, kRLE = 0x202B, kPDF = 0x202C, kLRO = 0x202D, kRLO = 0x202E;
// Isolates are closed by PDI, embeddings and overrides by PDF, so the closing control has to suit
// the one that opened.
constexpr uint32_t kLRI = 0x2066, kRLI = 0x2067, kFSI = 0x2068, kPDI = 0x2069;

// Start and end tags both go through this list: a tag named here pushes a saved style in
// buildInline and pops one in popInline, so the two sides stay in step.
bool isInlineFormatting(const std::string& tag)
{
    return tag == "font" || tag == "b" || tag == "strong" || tag == "u" || tag == "i" || tag == "em" ||
           tag == "span";
}

// The sum is formed in long long, where two ints cannot overflow, and then clamped: INT_MAX + 6
// gives INT_MAX.
int saturatingAdd(int a, int b)
{
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

// One element while it is built: its attributes, declarations and inline style sheet, which the
// declaration pointers refer to until the element's Block is finished.
struct Element {
    std::string tag;
    HtmlCore::Attributes attributes;
    // Set by readAttributes when the tag closes with "/>"; buildBlock then reads no content for
    // the element.
    bool self_closing = false;
    // Kept on the heap so that buildBlock can free the rows before it recurses into the element's
    // content.
    struct Table {
        HtmlCore::DeclarationTable rows;
    };
    std::unique_ptr<Table> table{new Table()};
    // Owns the strings that inline declarations in the rows point to, so it must live as long as
    // those rows are read.
    std::unique_ptr<CSS> inline_sheet;
    // the sheet the declarations point into, held even if the document sheet is replaced meanwhile
    boost::shared_ptr<CSS> sheet;

    // Not to be called once buildBlock has reset the table, as there is nothing left to refer to.
    HtmlCore::DeclarationTable& rows() { return table->rows; }
};

// What an inline element saved on the stack: the style before it, and whether it opened an embedding
// (which only its own end closes).
struct SavedStyle {
    // A full copy of the level's style from just before the element, which popInline puts back.
    InheritedStyle style;
    bool opened_embedding;
};

// True for the one rule a style attribute makes, "*" without id, classes or chain: it matches the
// element in every state.
bool universalRule(const CSS::Selector& rule)
{
    return rule.tag.empty() && rule.id.empty() && rule.classes.empty() && !rule.next;
}

// The style attribute's declarations, parsed as the rule "*{...}" and written into the element's
// rows after the sheet's, so that they override it. Its one universal rule matches in all five
// states: its declarations go straight into every row, in ascending property order as matching
// would write them. Text that makes other rules (a "}" closes the universal rule early) is matched
// as a sheet of its own.
void applyInlineStyle(Element& element, const std::string& style, const char* id, const char* classes)
{
    element.inline_sheet.reset(new CSS("*{" + style + "}", "."));
    const std::vector<CSS::Selector>& rules = element.inline_sheet->rules;
    // A style such as "color:red" leaves one universal rule and takes the short way below;
    // "color:red} p{top:0" makes more than one and goes through matching.
    if (rules.size() != 1 || !universalRule(rules[0]) || !rules[0].declarations) {
        element.inline_sheet->match(element.rows(), element.tag.c_str(), id, classes, nullptr);
        return;
    }
    // The rows receive pointers into the rule's own strings, not copies. Writing after the sheet's
    // match is what gives the style attribute its precedence.
    HtmlCore::DeclarationTable& rows = element.rows();
    for (const auto& declaration : *rules[0].declarations)
        for (int state = 0; state < CSS::kStateCount; ++state)
            rows[state][declaration.first] = declaration.second.c_str();
}

// The Block that a new element with these attributes will replace in named_blocks, or null.
Block* namedBefore(const HtmlCore& core, const HtmlCore::Attributes& attributes)
{
    // Callers ask this before they construct the new Block, because afterwards the entry under
    // that name is no longer the earlier one.
    auto name = attributes.find("name");
    if (name == attributes.end())
        return nullptr;
    auto entry = core.named_blocks.find(name->second);
    return entry == core.named_blocks.end() ? nullptr : entry->second;
}

// A declined control took its name entry with it; the earlier Block of that name, still in the tree,
// is found under it again.
void restoreName(HtmlCore& core, const HtmlCore::Attributes& attributes, Block* previous)
{
    auto name = attributes.find("name");
    // An entry that exists by now belongs to another Block and is left alone; the earlier Block
    // returns only to a vacant name.
    if (previous && name != attributes.end() && core.named_blocks.count(name->second) == 0)
        core.named_blocks[name->second] = previous;
}

} // namespace

// The recursive builder behind HtmlCore::load; a friend for the engine's working state.
class DocumentBuild {
public:
    // The state of one open block element, or of the root. It lives in buildLevel's frame and
    // refers to the core, parent and tokenizer of its caller, but has its own copy of the style,
    // so what inline elements change here ends with the level.
    struct Level {
        HtmlCore& core;
        Block* parent;
        HtmlTokenizer& tokenizer;
        InheritedStyle style;
        // The tag whose end tag closes this level. It is empty for the root of a full document,
        // which runs to the end of the input.
        std::string tag;
        // While false, tokens are read but build nothing. It starts true for a level with a tag,
        // and otherwise waits for the body start tag.
        bool accepting;
        // One entry for each inline element still open in this level. Entries left over at the end
        // of the level are dropped with it, since the enclosing level has a style of its own.
        std::deque<SavedStyle> inline_stack;
        // block elements met at the depth cap, built without a level: their end tags are absorbed here
        std::vector<std::string> flattened;
    };

    // One level of the document build: reads tokens into `parent` until the level's end.
    static void buildLevel(HtmlCore& core, Block* parent, HtmlTokenizer& tokenizer, InheritedStyle style,
                           std::string parent_tag);
    static void run(Level& level);

private:
    // kEndLevel makes run return, which hands the tokenizer back to the buildBlock call that
    // opened the level, or to load for the root.
    enum class Flow { kContinue, kEndLevel };

    static Flow startTag(Level& level, const HtmlToken& token);
    static Flow endTag(Level& level, const HtmlToken& token);
    static void readAttributes(HtmlTokenizer& tokenizer, Element& element);
    static void addText(Level& level, const HtmlToken& token);
    static void addControl(Level& level, uint32_t code_point, bool new_block);
    static void popInline(Level& level);
    static void endLevel(Level& level, bool trim);

    static void buildBreak(Level& level, Element& element);
    static void buildRule(Level& level, Element& element);
    static void buildInline(Level& level, Element& element);
    static void buildIsolate(Level& level, Element& element);
    static void buildImage(Level& level, Element& element);
    static void buildSource(Level& level, Element& element);
    static void buildInput(Level& level, Element& element);
    static void buildBlock(Level& level, Element& element, int type);

    // Shares the new Block's box and font with its grandparent or previous sibling, or any equal one.
    static void share(Level& level, Block& block);

    static void createScrollArea(HtmlCore& core, Block* block, HtmlCore::DeclarationTable rows);
    static void prepareButton(Level& level, Block* block, InheritedStyle& record,
                              HtmlCore::DeclarationTable rows);
    static void readOption(HtmlTokenizer& tokenizer, Block* option);
    static void finishSelect(HtmlCore& core, const boost::shared_ptr<Block>& select,
                             const InheritedStyle& record, HtmlCore::DeclarationTable rows);
    static void finishMedia(HtmlCore& core, Block* block);
};

// Replaces the current document. With body_only the text counts as body content: the head is not
// scanned for a style element, and the root level accepts tokens from the start.
void HtmlCore::load(const std::string& html, const std::string& base, bool body_only)
{
    clear();
    work_->in_load = true;
    // every document starts from the base sheet, so rules of earlier documents do not pile up; a sheet
    // put into `css` since the last load (by any means) is the new base
    if (css != work_->loaded_css)
        work_->base_css = css;
    css = work_->base_css;

    const char* begin = html.data();
    const char* end = html.data() + html.size();
    if (!body_only) {
        // A separate tokenizer runs ahead over the same text, because the sheet must be complete
        // before the body is matched and the first element is built.
        HtmlTokenizer scan(begin, end);
        HtmlToken token;
        bool in_head = false;
        bool in_style = false;
        // The style text is cut out of the input by pointers, from the end of the start tag to the
        // "</" of the end tag, so that its characters reach the sheet as written.
        const char* style_start = nullptr;
        while (scan.next(token)) {
            if (token.kind == HtmlToken::kStartTag) {
                if (equalsNoCase(token.text(), "head"))
                    in_head = true;
                else if (in_head && equalsNoCase(token.text(), "style"))
                    in_style = true;
            } else if (token.kind == HtmlToken::kTagEnd) {
                if (in_style)
                    style_start = token.end;
            } else if (token.kind == HtmlToken::kEndTag) {
                if (equalsNoCase(token.text(), "head")) {
                    in_head = false;
                } else if (in_head && in_style && equalsNoCase(token.text(), "style")) {
                    // In "<style>p{}</style>" the token starts at the name in the end tag, so two
                    // bytes back is the position just after "p{}".
                    const char* style_end = token.start - 2; // the "</" of the end tag
                    // Stays empty if no tag end was seen after the style start tag, in which case
                    // style_start is still null; the sheet is then built from empty text.
                    std::string text;
                    if (style_start && style_start <= style_end)
                        text.assign(style_start, style_end);
                    build_style_sheet(text, ".");
                    // The first style element closed within the head ends the scan; later ones are
                    // not looked at here.
                    break;
                }
            }
        }
    }

    // The root takes its font and background from the rules for a body with no id and no class,
    // matched before the builder has read a token.
    Element body;
    body.sheet = css;
    css->match(body.rows(), "body", "", "", nullptr);
    FontStyle font = rootFont(*this, body.rows());

    root.clear();
    root.display = 2;
    root.font = boost::make_shared<FontStyle>(font);
    root.direction = 1;
    base_dir = base;
    z_levels.insert(0);

    HtmlTokenizer tokenizer(begin, end);
    {
        StylePool pool;
        // The pool is a local of this scope. The guard is destroyed before it and clears the
        // pointer even when an exception leaves the build, so that work_ does not keep the address
        // of a dead pool.
        struct PoolGuard {
            StylePool*& slot;
            ~PoolGuard() { slot = nullptr; }
        } guard{work_->style_pool};
        work_->style_pool = &pool;
        // With an empty tag the root waits for the body start tag; with "body" it accepts at once,
        // and a "</body>" at the root ends the build.
        DocumentBuild::buildLevel(*this, &root, tokenizer, InheritedStyle(font), body_only ? "body" : "");
    }

    // The rows of the first state alone decide the root's background, which is then used for all
    // the states; without a declared colour it is white.
    const char* const* row = body.rows()[0];
    uint32_t background = row[CSS::BACKGROUND_COLOR] ? parse_color(row[CSS::BACKGROUND_COLOR]) : 0xFFFFFFFFu;
    root.background_color.fill(background);
    const char* image = row[CSS::BACKGROUND_IMAGE];
    if (image && !isKeyword(image, "none") && !isKeyword(image, "initial")) {
        // The result may be null. It is stored for all states either way, but the size can be set
        // on a real image only.
        boost::shared_ptr<BGImage> bg = create_bg_image(image);
        for (int s = 0; s < CSS::kStateCount; ++s)
            root.edit_objects().bg_image.set(s, bg);
        if (bg)
            bg->set_size(row[CSS::BACKGROUND_SIZE]);
    }
    work_->in_load = false;
    // Lets the next load tell the two cases apart: if css is still this sheet, the document's
    // rules are dropped in favour of the base; if it is another one, that sheet becomes the new
    // base.
    work_->loaded_css = css;

    SizeRequest w = {2, width};
    SizeRequest h = {2, height};
    layout_viewport(w, h, doc_width, doc_height);
}

// The depth counts the open levels, the root being the first, and the guard lowers it on each way
// out, exceptions included. startTag and buildBlock compare it with the cap, which bounds the
// recursion.
void DocumentBuild::buildLevel(HtmlCore& core, Block* parent, HtmlTokenizer& tokenizer, InheritedStyle style,
                               std::string parent_tag)
{
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(core.work_->build_depth);
    // Has to be read before the next statement, which moves parent_tag away.
    bool accepting = !parent_tag.empty();
    Level level{core, parent, tokenizer, std::move(style), std::move(parent_tag), accepting, {}, {}};
    run(level);
}

// Feeds the level from the shared tokenizer. On return the tokenizer stands after the tag that
// ended the level, or at that tag again if it was put back for the enclosing level.
void DocumentBuild::run(Level& level)
{
    HtmlToken token;
    while (level.tokenizer.next(token)) {
        switch (token.kind) {
        case HtmlToken::kText:
            if (level.accepting)
                addText(level, token);
            break;
        case HtmlToken::kStartTag:
            if (startTag(level, token) == Flow::kEndLevel)
                return;
            break;
        case HtmlToken::kSelfClose:
        case HtmlToken::kEndTag:
            if (endTag(level, token) == Flow::kEndLevel)
                return;
            break;
        default:
            break;
        }
    }
    // the input ended inside this level: no trimming, only trailing SPACE children go
    auto& children = level.parent->children;
    while (!children.empty() && children.back()->type == Block::SPACE)
        children.pop_back();
}

// Trailing space is left in place when the lowest bit of the parent's wrap_flags is set.
void DocumentBuild::endLevel(Level& level, bool trim)
{
    if (trim && !(level.parent->wrap_flags & 1))
        level.parent->trim_trailing_space();
}

// Handles a start tag in three steps: end the level if the tag implies it, collect attributes and
// declarations, then pass the element to its builder. Attributes are read and consumed even where
// nothing is built, so that the next token run sees is content.
DocumentBuild::Flow DocumentBuild::startTag(Level& level, const HtmlToken& token)
{
    HtmlCore& core = level.core;
    std::string name = toLower(std::string(token.text()));
    const std::string& parent_tag = level.tag;

    // HTML lets these end tags be left out. In "<tr><td>a<tr>" the second row's tag ends the
    // cell's level, is put back, ends the first row's level, is put back again, and then opens a
    // row in the table. Just the level's own tag is compared, so a table nested in a cell is not
    // closed by its own rows.
    bool cell = name == "td" || name == "th";
    if ((parent_tag == "tr" && name == "tr") ||
        ((parent_tag == "td" || parent_tag == "th") && (cell || name == "tr")) ||
        (parent_tag == "li" && name == "li")) {
        // Put back before its attributes are read, so that the enclosing level gets the whole tag.
        level.tokenizer.unget(token);
        endLevel(level, true);
        return Flow::kEndLevel;
    }

    Element element;
    // A cell directly in a table gets a row; the cell is read again inside it. Only where the row can be
    // built and open a level, or the same token would come back for ever.
    bool can_open_level = core.work_->build_depth < HtmlCorePrivate::kMaxBuildDepth;
    if (parent_tag == "table" && cell && level.accepting && can_open_level) {
        level.tokenizer.unget(token);
        // The added row has no attributes, but it is matched against the sheet like a written one.
        // For "<table><td>x" its level then reads the td token as its first.
        element.tag = "tr";
    } else {
        element.tag = name;
        readAttributes(level.tokenizer, element);
    }

    auto id = element.attributes.find("id");
    auto cls = element.attributes.find("class");
    const char* id_text = id != element.attributes.end() ? id->second.c_str() : "";
    const char* class_text = cls != element.attributes.end() ? cls->second.c_str() : "";
    {
        // The element has no Block yet, so the navigator starts from the parent it will be put
        // under.
        HtmlCore::Navigator navigator(level.parent);
        element.sheet = core.css;
        element.sheet->match(element.rows(), element.tag.c_str(), id_text, class_text, &navigator);
    }
    // The style attribute overrides the sheet; an empty one has nothing to add. Looking it up makes
    // an empty entry where there was none, so that every element's attributes hold "style".
    const std::string& style = element.attributes["style"];
    if (!style.empty())
        applyInlineStyle(element, style, id_text, class_text);

    const std::string& tag = element.tag;
    // Set before the test below, so that the body tag itself is not turned away. A body tag after
    // "</body>" switches building on again.
    if (tag == "body")
        level.accepting = true;
    if (!level.accepting)
        return Flow::kContinue;

    // An element that none of these branches takes gets no Block and opens no level, so its
    // content is built into the current level as if the tag were not there.
    if (tag == "br")
        buildBreak(level, element);
    else if (tag == "hr")
        buildRule(level, element);
    else if (isInlineFormatting(tag))
        buildInline(level, element);
    else if (tag == "img")
        buildImage(level, element);
    else if (tag == "source")
        buildSource(level, element);
    else if (tag == "input")
        buildInput(level, element);
    else if (tag == "bdi" || tag == "bdo")
        buildIsolate(level, element);
    else if (int type = blockElementType(tag); type >= 0)
        buildBlock(level, element, type);
    return Flow::kContinue;
}

// Reads up to and including the end of the tag. Names are lower-cased, so lookups elsewhere use
// lower case, and when an attribute is repeated the last value stays.
void DocumentBuild::readAttributes(HtmlTokenizer& tokenizer, Element& element)
{
    HtmlToken token;
    while (tokenizer.next(token)) {
        if (token.kind != HtmlToken::kAttribute) {
            element.self_closing = token.kind == HtmlToken::kSelfClose;
            return;
        }
        std::string name = toLower(std::string(token.text()));
        std::string value;
        // An attribute without a value, such as noshade or selected, still gets an entry with an
        // empty string, which is what the count() tests rely on.
        if (token.valueStart) {
            // Entities are decoded for these two alone. Classes are lower-cased, and other values
            // stay as written, so code that compares them has to deal with case itself.
            if (name == "value" || name == "allowed_chars")
                value = token.valueStart == token.valueEnd
                            ? std::string()
                            : decode_entities(token.valueStart, token.valueEnd);
            else if (name == "class")
                value = toLower(std::string(token.value()));
            else
                value = std::string(token.value());
        }
        element.attributes[name] = value;
    }
}

// Decides whether an end tag closes this level. Where an inner end tag was left out, the name is
// replaced by the level's own, and the token goes back if an outer level needs it too.
DocumentBuild::Flow DocumentBuild::endTag(Level& level, const HtmlToken& token)
{
    std::string name = token.kind == HtmlToken::kSelfClose ? "/>" : toLower(std::string(token.text()));
    // At the cap "<div><p>x</p></div>" leaves div and p in the list, and their end tags take them
    // off again. Without this "</div>" could close an enclosing div whose content goes on.
    if (!level.flattened.empty() && name == level.flattened.back()) {
        level.flattened.pop_back();
        return Flow::kContinue;
    }
    const std::string& parent_tag = level.tag;
    bool in_cell = parent_tag == "td" || parent_tag == "th";
    // "</table>" inside a cell ends the cell's level, then the row's, and reaches the table's
    // level on its third reading.
    if ((in_cell || parent_tag == "tr") && name == "table") {
        level.tokenizer.unget(token);
        name = parent_tag;
    } else if ((parent_tag == "th" && name == "td") || (parent_tag == "td" && name == "th")) {
        // A cell opened as th may be closed by "</td>" and the other way round. The token is used
        // up, as no outer level waits for it.
        name = parent_tag;
    } else if (parent_tag == "li" && (name == "ol" || name == "ul")) {
        level.tokenizer.unget(token);
        name = parent_tag;
    }
    if (name == parent_tag) {
        endLevel(level, true);
        return Flow::kEndLevel;
    }
    if (name == "body") {
        // Text and elements that follow in this level are read but dropped.
        level.accepting = false;
    } else if (isInlineFormatting(name)) {
        popInline(level);
    } else if (name == "bdi") {
        // The control goes in before popInline, while the isolate's own style is still in force.
        // The saved entry has no embedding flag, so popInline does not add a second closing
        // control.
        addControl(level, kPDI, false);
        popInline(level);
    } else if (name == "bdo") {
        addControl(level, kPDF, false);
        popInline(level);
    }
    return Flow::kContinue;
}

// Closes the innermost inline element whatever its name. In "<b><i>x</b>y</i>" the "</b>" brings
// back the style inside b, so y is bold but not italic. A stray end tag with an empty stack does
// nothing.
void DocumentBuild::popInline(Level& level)
{
    if (level.inline_stack.empty())
        return;
    SavedStyle saved = std::move(level.inline_stack.back());
    level.inline_stack.pop_back();
    // The PDF is added before the old style returns, so its Block still has the style of the
    // element that is closing.
    if (saved.opened_embedding)
        addControl(level, kPDF, true);
    level.style = std::move(saved.style);
}

// Makes one TEXT Block per text token. Runs of spaces are not collapsed here; line feeds and tabs
// are turned into what the current white_space value asks for.
void DocumentBuild::addText(Level& level, const HtmlToken& token)
{
    // Decoding comes first, so a line feed or tab that an entity yields is treated like a typed
    // one.
    std::string decoded = decode_entities(token.start, token.end);
    int ws = level.style.white_space;
    // Values 2, 3 and 4 keep line feeds, and 3 and 4 also expand tabs; buildBlock sets 4 for the
    // content of a PRE.
    bool keep_lines = ws == 2 || ws == 3 || ws == 4;
    bool expand_tabs = ws == 3 || ws == 4;
    std::string text;
    text.reserve(decoded.size());
    size_t column = 0;
    for (char c : decoded) {
        // Dropped so that a line ending of carriage return and line feed counts as one break.
        if (c == '\r')
            continue;
        if (c == '\n' && keep_lines) {
            text += '\n';
            column = 0;
        } else if (c == '\n') {
            text += ' ';
            ++column;
        } else if (c == '\t' && expand_tabs) {
            // Fills up to the next multiple of eight: after "ab" the column is 2, so six spaces
            // are added and the column becomes 8. A tab at column 8 adds a full eight.
            size_t n = 8 - column % 8;
            text.append(n, ' ');
            column += n;
        } else if (c == '\t') {
            text += ' ';
            ++column;
        } else {
            text += c;
            ++column;
        }
    }
    auto block = boost::make_shared<Block>(&level.core, level.parent, Block::TEXT, text, level.style,
                                           HtmlCore::Attributes());
    block->background_color.assign(level.style.background_color);
    block->text_align = level.style.font.text_align;
    level.parent->children.push_back(block);
    share(level, *block);
}

// Writes a bidi control as text. Unless new_block is set, it joins a TEXT Block at the end of the
// parent and takes on that Block's style; otherwise it gets a Block with the current style.
void DocumentBuild::addControl(Level& level, uint32_t code_point, bool new_block)
{
    std::string bytes = CSS::encode_utf8(code_point);
    auto& children = level.parent->children;
    if (!new_block && !children.empty() && children.back()->type == Block::TEXT) {
        children.back()->text += bytes;
        return;
    }
    auto block = boost::make_shared<Block>(&level.core, level.parent, Block::TEXT, bytes, level.style,
                                           HtmlCore::Attributes());
    children.push_back(block);
    share(level, *block);
}

void DocumentBuild::buildBreak(Level& level, Element& element)
{
    auto block = boost::make_shared<Block>(&level.core, level.parent, Block::BR, std::string(), level.style,
                                           element.attributes);
    block->break_after = 1;
    // The page break is recorded as an attribute of the Block, and the break then also counts
    // before the element, not just after it.
    if (isKeyword(element.rows()[0][CSS::PAGE_BREAK_AFTER], "always")) {
        block->attributes["formfeed"] = "1";
        block->break_before = 1;
    }
    level.parent->children.push_back(block);
    share(level, *block);
}

void DocumentBuild::buildRule(Level& level, Element& element)
{
    HtmlCore::DeclarationTable& rows = element.rows();
    auto block = boost::make_shared<Block>(&level.core, level.parent, Block::HR, std::string(), level.style,
                                           element.attributes);
    block->break_before = block->break_after = 1;
    block->text_align = 2;
    if (rows[0][CSS::WIDTH])
        block->width_value.parse(rows[0][CSS::WIDTH], 1);
    if (rows[0][CSS::HEIGHT])
        block->height_value.parse(rows[0][CSS::HEIGHT], 1);
    // The font is changed in place, so this must come before share(), after which other Blocks may
    // use the same font. A state without a declared colour gets opaque black.
    for (int s = 0; s < CSS::kStateCount; ++s)
        block->font->color[s] = rows[s][CSS::COLOR] ? parse_color(rows[s][CSS::COLOR]) : 0x000000FFu;
    // A rule has no text of its own, so the field serves as the mark for noshade.
    if (block->attributes.count("noshade"))
        block->text = "1";
    level.parent->children.push_back(block);
    share(level, *block);
}

// The element gets no Block: it changes the level's style for all that follows until popInline
// restores the copy pushed first.
void DocumentBuild::buildInline(Level& level, Element& element)
{
    HtmlCore& core = level.core;
    level.inline_stack.push_back(SavedStyle{level.style, false});
    InheritedStyle& style = level.style;
    // the flag belongs to the element that opened the embedding, not to what it contains
    style.embedding_open = 0;
    const std::string& tag = element.tag;
    auto& attributes = element.attributes;
    if (tag == "font") {
        auto size = attributes.find("size");
        if (size != attributes.end()) {
            // Text that is no number reads as 0 and is raised to 1 below. atof also accepts "nan",
            // which would pass through both min and max unchanged, hence the separate test.
            double n = std::atof(size->second.c_str());
            if (std::isnan(n))
                n = 1; // not a number
            n = std::min(std::max(n, 1.0), 7.0);
            // Size 3 is the default size and each step is a factor of 1.2: with a default of 20,
            // size 5 gives 1.44 * 20 = 28.8, cut to 28. The clamp keeps the conversion to int
            // defined.
            double px = std::pow(1.2, n - 3) * core.default_font_size;
            style.font.size = static_cast<int>(std::clamp(px, double(INT_MIN), double(INT_MAX)));
        }
        auto face = attributes.find("face");
        if (face != attributes.end())
            style.font.family = toLower(face->second);
        auto color = attributes.find("color");
        if (color != attributes.end()) {
            uint32_t c = parse_color(color->second);
            for (auto& slot : style.font.color)
                slot = c;
        }
    } else if (tag == "b" || tag == "strong") {
        // Bits 8 to 11 hold the weight, so they are cleared before 7 is put in: 0x401 becomes
        // 0x701, and the italic bit survives.
        style.font.flags = (style.font.flags & ~0xF00) | (7 << 8);
    } else if (tag == "u") {
        // Replaces the whole three-bit field, so an earlier setting in those bits does not combine
        // with the underline.
        style.font.flags = (style.font.flags & ~0xE) | 2;
    } else if (tag == "i" || tag == "em") {
        style.font.flags |= 1;
    } else if (tag == "span") {
        applySpanStyle(style, element.rows());
    }
    // The value is compared as written, in lower case. The stack entry is marked so that the
    // matching popInline writes the PDF: "<span dir=rtl>ab</span>" yields RLE, "ab", PDF.
    auto dir = attributes.find("dir");
    if (dir != attributes.end() && (dir->second == "rtl" || dir->second == "ltr")) {
        bool rtl = dir->second == "rtl";
        style.direction = rtl ? 2 : 1;
        style.embedding_open = 1;
        level.inline_stack.back().opened_embedding = true;
        addControl(level, rtl ? kRLE : kLRE, false);
    }
}

// A bdi opens an isolate even without dir, where FSI leaves the direction to the content. A bdo
// writes its override control just when dir is "rtl" or "ltr".
void DocumentBuild::buildIsolate(Level& level, Element& element)
{
    // The flag stays false because endTag writes the closing control for these two elements
    // itself; with true, popInline would write another.
    level.inline_stack.push_back(SavedStyle{level.style, false});
    level.style.embedding_open = 0;
    auto dir = element.attributes.find("dir");
    std::string value = dir != element.attributes.end() ? dir->second : std::string();
    bool isolate = element.tag == "bdi";
    if (value == "rtl") {
        level.style.direction = 2;
        addControl(level, isolate ? kRLI : kRLO, false);
    } else if (value == "ltr") {
        level.style.direction = 1;
        addControl(level, isolate ? kLRI : kLRO, false);
    } else if (isolate) {
        addControl(level, kFSI, false);
    }
}

void DocumentBuild::buildImage(Level& level, Element& element)
{
    HtmlCore& core = level.core;
    HtmlCore::DeclarationTable& rows = element.rows();
    auto block = boost::make_shared<Block>(&core, level.parent, Block::IMG, std::string(), level.style,
                                           element.attributes);
    // The image is requested first, as the result decides whether the Block stays an IMG or
    // becomes text. Looking up src leaves an empty entry if there was none.
    block->edit_objects().image = core.create_image(block.get(), block->attributes["src"]);
    if (!block->objects().image) {
        // the picture cannot be shown: its alt text stands in its place
        block->type = Block::TEXT;
        block->text = block->attributes["alt"];
    } else {
        // Values are applied from weak to strong: the align attribute with 3 as its default, then
        // a vertical-align declaration if valignCode knows it. Below, declared width and height
        // likewise follow the size attributes and override them.
        auto align = block->attributes.find("align");
        std::string a = align != block->attributes.end() ? toLower(align->second) : std::string();
        block->vertical_align = a == "middle" ? 2 : a == "top" ? 1 : 3;
        if (int code = valignCode(rows[0][CSS::VERTICAL_ALIGN]))
            block->vertical_align = code;
        block->text_align = level.style.font.text_align;
        applySizeAttributes(block.get());
        if (rows[0][CSS::WIDTH])
            block->width_value.parse(rows[0][CSS::WIDTH], 1);
        if (rows[0][CSS::HEIGHT])
            block->height_value.parse(rows[0][CSS::HEIGHT], 1);
    }
    applyPosition(core, block.get(), rows, nullptr);
    attachBlock(core, block, level.parent);
    share(level, *block);
}

// The address is kept as the Block's text, where finishMedia looks for it when the enclosing video
// or audio has no src of its own.
void DocumentBuild::buildSource(Level& level, Element& element)
{
    std::string src = element.attributes["src"];
    auto block = boost::make_shared<Block>(&level.core, level.parent, Block::SOURCE, src, level.style,
                                           element.attributes);
    level.parent->children.push_back(block);
    share(level, *block);
}

namespace {

// Input kind codes from the lower-cased type attribute; unknown types are text entries.
int inputKind(const std::string& type)
{
    // Codes 11 and 12 are missing here because prepareButton passes them for buttons, and 14 and
    // 15 because finishSelect passes them for selects.
    static const struct {
        const char* type;
        int kind;
    } kKinds[] = {{"timeout", 0}, {"idletimeout", 1}, {"videoend", 2}, {"audioend", 3}, {"text", 4},
                  {"number", 5},  {"mask", 6},        {"password", 7}, {"pin", 8},      {"checkbox", 9},
                  {"radio", 10},  {"signature", 16},  {"plugin", 17},  {"range", 18}};
    for (const auto& k : kKinds)
        if (type == k.type)
            return k.kind;
    return 4;
}

// Kinds for which "visibility: hidden" turns the input into a plain hidden value. The timeouts,
// the media end inputs, pin and plugin are not among them and are still created.
bool hidesWhenInvisible(int kind)
{
    return kind == 4 || kind == 5 || kind == 6 || kind == 7 || kind == 9 || kind == 10 || kind == 16 ||
           kind == 18;
}

} // namespace

// Builds the Block completely before asking for the control, and attaches it to the tree only once
// the control exists, so a declined input needs no removal from its parent.
void DocumentBuild::buildInput(Level& level, Element& element)
{
    HtmlCore& core = level.core;
    HtmlCore::DeclarationTable& rows = element.rows();
    auto& attributes = element.attributes;
    auto type_attr = attributes.find("type");
    std::string type = type_attr != attributes.end() ? toLower(type_attr->second) : std::string();
    int kind = inputKind(type);
    // "hidden" has no kind code and would count as a text entry, so it is tested by name. Such an
    // input leaves its name and value with the core and gets no Block.
    if (type == "hidden" || (isKeyword(rows[0][CSS::VISIBILITY], "hidden") && hidesWhenInvisible(kind))) {
        core.set_hidden_value(attributes["name"], attributes["value"]);
        return;
    }

    // A copy, so that the control's own font does not leak into the text after it.
    InheritedStyle style = level.style;
    style.font.parse(rows);
    Block* shadowed = namedBefore(core, attributes);
    auto block =
        boost::make_shared<Block>(&core, level.parent, Block::INPUT, std::string(), style, attributes);
    for (int s = 0; s < CSS::kStateCount; ++s)
        block->background_color[s] =
            rows[s][CSS::BACKGROUND_COLOR] ? parse_color(rows[s][CSS::BACKGROUND_COLOR]) : 0xFFFFFFFFu;
    block->box->parse_border(rows);
    block->box_sizing = boxSizingCode(rows[0][CSS::BOX_SIZING], block->box_sizing);
    // Checkboxes and radio buttons keep just the borders that were declared.
    if (kind != 9 && kind != 10)
        applyControlBorders(*block->box);
    // Changes the style that create_input receives; the Block was constructed above with the
    // direction of its surroundings.
    auto dir = attributes.find("dir");
    if (dir != attributes.end() && dir->second == "rtl")
        style.direction = 2;
    else if (dir != attributes.end() && dir->second == "ltr")
        style.direction = 1;

    block->edit_objects().input = core.create_input(block.get(), kind, style, block->attributes, rows);
    if (!block->objects().input) {
        // declined: the element leaves nothing, its name entry included
        block.reset();
        // The Block must be gone before this call, since a name that still has an entry is not
        // restored.
        restoreName(core, attributes, shadowed);
        return;
    }
    block->text_align = level.style.font.text_align;
    if (rows[0][CSS::WIDTH])
        block->width_value.parse(rows[0][CSS::WIDTH], 1);
    if (rows[0][CSS::HEIGHT])
        block->height_value.parse(rows[0][CSS::HEIGHT], 1);
    applyBorderImages(core, block.get(), rows);
    applyPosition(core, block.get(), rows, nullptr);
    if (int code = valignCode(rows[0][CSS::VERTICAL_ALIGN]))
        block->vertical_align = code;
    attachBlock(core, block, level.parent);
    share(level, *block);
}

// Builds a block element with its content. The Block is styled first, since its content inherits
// from record; the content is then read by a nested level, and whatever depends on the children is
// done last.
void DocumentBuild::buildBlock(Level& level, Element& element, int type)
{
    HtmlCore& core = level.core;
    if (core.work_->build_depth >= HtmlCorePrivate::kMaxBuildDepth) {
        // at the nesting cap the element gets no Block and no level: its content is built here
        if (!element.self_closing)
            level.flattened.push_back(element.tag);
        return;
    }
    HtmlCore::DeclarationTable& rows = element.rows();

    // The style that the content starts from. Being a copy, it leaves the level's own style as it
    // was for the siblings that follow.
    InheritedStyle record = level.style;
    record.valign = 0;
    record.embedding_open = 0;
    if (type >= Block::H1 && type <= Block::H6) {
        // Replaces all flags, so an italic or underline from outside does not carry into a
        // heading.
        record.font.flags = 7 << 8;
        // H1 adds 6 and H6 adds 1: an H2 inside text of size 20 gets 20 + 7 - 2 = 25. Relies on H1
        // to H6 having consecutive values.
        record.font.size = saturatingAdd(record.font.size, 7 - (type - Block::H1 + 1));
    } else if (type == Block::PRE) {
        record.white_space = 4;
    }

    // A select is the one element built here that may be taken back afterwards, so the earlier
    // holder of its name is noted before the Block is constructed.
    Block* shadowed = type == Block::SELECT ? namedBefore(core, element.attributes) : nullptr;
    auto block =
        boost::make_shared<Block>(&core, level.parent, type, std::string(), record, element.attributes);
    applyBlockStyle(core, block, record, rows, level.parent);
    applyElementPresentation(block.get(), record, rows);

    // The test is a range over the type values, so a type placed between P and DIV would get a
    // scroll area as well.
    if (type >= Block::P && type <= Block::DIV && block->overflow != 0)
        createScrollArea(core, block.get(), rows);
    if (type == Block::BUTTON)
        prepareButton(level, block.get(), record, rows);
    if (type == Block::VIDEO || type == Block::AUDIO) {
        applySizeAttributes(block.get());
        block->vertical_align = 3;
    }

    // From here on the rows reference above is valid for a table and a select alone; code added
    // below for other types must not touch it or the attributes. The tag is kept, as the nested
    // level needs it.
    if (type != Block::TABLE && type != Block::SELECT) {
        // Only a table and a select read their declarations again once their content is built: for
        // the rest they go now, so that a deep nesting does not hold a table per open element.
        element.table.reset();
        element.inline_sheet.reset();
        element.attributes.clear();
    }
    if (!element.self_closing) {
        if (type == Block::OPTION)
            readOption(level.tokenizer, block.get());
        else
            buildLevel(core, block.get(), level.tokenizer, record, element.tag);
    }

    if (block->objects().scroll_area && !element.self_closing)
        block->objects().scroll_area->end();
    if (type == Block::TABLE) {
        // Text between the tags, even plain white space, has made Blocks too. Removing all but
        // rows, and all but cells within them, leaves finishTable a regular grid.
        auto& rows_of = block->children;
        rows_of.erase(std::remove_if(rows_of.begin(), rows_of.end(),
                                     [](const boost::shared_ptr<Block>& b) { return b->type != Block::TR; }),
                      rows_of.end());
        for (auto& row : rows_of) {
            auto& cells = row->children;
            cells.erase(std::remove_if(cells.begin(), cells.end(),
                                       [](const boost::shared_ptr<Block>& b) {
                                           return b->type != Block::TH && b->type != Block::TD;
                                       }),
                        cells.end());
        }
        finishTable(block.get(), rows);
        // the cells' boxes are their own now: pool them again
        if (core.work_->style_pool)
            for (auto& row : rows_of)
                for (auto& cell : row->children)
                    core.work_->style_pool->share_box(*cell);
    } else if (type == Block::SELECT) {
        finishSelect(core, block, record, rows);
        if (!block->objects().input) {
            // taken off its parent with its options
            block.reset();
            // The attributes are still there to look up the name, because a select is excluded
            // from the early clearing above.
            restoreName(core, element.attributes, shadowed);
            return;
        }
    } else if (type == Block::VIDEO || type == Block::AUDIO) {
        finishMedia(core, block.get());
    } else if (type == Block::PRE) {
        // A line feed right after the start tag is not content: "<pre>" followed by a line feed
        // and "ab" shows "ab". One is removed; a second stays as an empty line.
        if (!block->children.empty()) {
            Block* first = block->children.front().get();
            if (first->type == Block::TEXT && !first->text.empty() && first->text[0] == '\n')
                first->text.erase(0, 1);
        }
    }
    share(level, *block);
}

// Called last for a Block. Afterwards its box and font may be in use by other Blocks, so a later
// change needs a copy first, as finishSelect makes.
void DocumentBuild::share(Level& level, Block& block)
{
    block.share_styles();
    if (level.core.work_->style_pool)
        level.core.work_->style_pool->share(block);
}

// Creates the scroll area, then looks for a number behind the overflow keyword in the declaration.
// Without an area, a declaration or a known keyword, no mode is set.
void DocumentBuild::createScrollArea(HtmlCore& core, Block* block, HtmlCore::DeclarationTable rows)
{
    block->edit_objects().scroll_area =
        core.create_scroll_area(block, block->overflow - 1, block->attributes["name"]);
    if (!block->objects().scroll_area)
        return;
    const char* value = rows[0][CSS::OVERFLOW];
    if (!value)
        return;
    int code = block->overflow;
    const char* keyword = overflowKeyword(code);
    if (!keyword)
        return;
    // The number is found by position, which relies on the value beginning with this keyword. With
    // a keyword of seven letters, value[7] is the separator and the number starts at value + 8; a
    // value that ends there has no number.
    size_t n = std::strlen(keyword);
    if (code <= 7) {
        // a ticker's number follows one white-space byte
        if (value[n] != 0)
            block->objects().scroll_area->set_mode(atoiSaturated(value + n + 1));
    } else {
        block->objects().scroll_area->set_mode(atoiSaturated(value + n));
    }
}

// Takes record by reference because buildBlock goes on to build the button's content from it, so
// an alignment set here reaches the content.
void DocumentBuild::prepareButton(Level& level, Block* block, InheritedStyle& record,
                                  HtmlCore::DeclarationTable rows)
{
    HtmlCore& core = level.core;
    CSSBox& box = *block->box;
    // One border style per state: the inset ones make the button look pressed in the second and
    // fourth states.
    static const uint32_t kStyles[CSS::kStateCount] = {CSSBox::kOutset, CSSBox::kInset, CSSBox::kOutset,
                                                       CSSBox::kInset, CSSBox::kSolid};
    applyDefaultBorders(box, 2, kStyles, 0xC0C0C0FF);
    // A box sizing other than 0 is left alone.
    if (block->box_sizing == 0)
        block->box_sizing = 2;

    if (isKeyword(rows[0][CSS::VISIBILITY], "hidden")) {
        // The Block's type changes, but buildBlock goes on with its own type value, so the content
        // is still read up to the button's end tag.
        block->type = Block::HIDDEN;
        block->edit_objects().input = core.create_input(block, 12, record, block->attributes, rows);
        return;
    }
    block->edit_objects().input = core.create_input(block, 11, record, block->attributes, rows);
    if (!block->objects().input) {
        // no push button: an inline block showing the content with the button's borders
        block->type = Block::DIV;
        block->display = 3;
    }
    block->content_valign = 2;
    // The button itself is aligned like the text around it; what it contains gets alignment 2
    // unless the declarations say otherwise.
    block->text_align = level.style.font.text_align;
    if (!rows[0][CSS::TEXT_ALIGN])
        record.font.text_align = 2;
}

// An option opens no level: its tokens are read right here and nothing but the text is kept, so
// "a<b>b</b>c" gives the label "abc".
void DocumentBuild::readOption(HtmlTokenizer& tokenizer, Block* option)
{
    std::string label;
    HtmlToken token;
    while (tokenizer.next(token)) {
        if (token.kind == HtmlToken::kText) {
            label += decode_entities(token.start, token.end);
        } else if (token.kind == HtmlToken::kEndTag) {
            std::string name = toLower(std::string(token.text()));
            if (name == "option" || name == "select")
                break;
        }
    }
    option->text = label;
}

// Runs after the content is built, when the options are known. It leaves the select without an
// input object if the control is declined, which is how buildBlock learns to discard it.
void DocumentBuild::finishSelect(HtmlCore& core, const boost::shared_ptr<Block>& select,
                                 const InheritedStyle& record, HtmlCore::DeclarationTable rows)
{
    auto size_attr = select->attributes.find("size");
    int size = size_attr != select->attributes.end() ? atoiSaturated(size_attr->second.c_str()) : 0;
    // A missing size counts as 0 and gives kind 15, as does size 1; size 4 gives kind 14, which
    // gets its own font, background and borders below.
    int kind = size <= 1 ? 15 : 14;
    if (kind == 14) {
        // the font and box may already be shared with content: change copies
        select->font = boost::make_shared<HtmlCore::FontStyle>(*select->font);
        select->font->parse(rows);
        for (int s = 0; s < CSS::kStateCount; ++s)
            select->background_color[s] =
                rows[s][CSS::BACKGROUND_COLOR] ? parse_color(rows[s][CSS::BACKGROUND_COLOR]) : 0xFFFFFFFFu;
        select->box = boost::make_shared<CSSBox>(*select->box);
        applyControlBorders(*select->box);
    }
    select->edit_objects().input = core.create_input(select.get(), kind, record, select->attributes, rows);
    if (!select->objects().input) {
        // the select was attached before its content, so it stands at or near the end: look from there,
        // or a page of declined selects (every select on the printer) costs time quadratic in its length
        auto& siblings = select->parent->children;
        auto it = std::find(siblings.rbegin(), siblings.rend(), select);
        // The base of a reverse iterator is one place behind the element it refers to. With the
        // select last, it.base() is the end, and one step further gives the select's own position.
        if (it != siblings.rend())
            siblings.erase(std::next(it).base());
        return;
    }
    // everything but the options goes, in one pass: text between options can be a long list
    auto& children = select->children;
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](const boost::shared_ptr<Block>& b) { return b->type != Block::OPTION; }),
                   children.end());
    // Counted after the other children are gone, so the index agrees with the order of the
    // add_option calls.
    int index = 0;
    int selected = -1;
    for (auto& option : children) {
        Block* child = option.get();
        select->objects().input->add_option(child->text, child->attributes["value"],
                                            child->attributes["action"]);
        // If several options are marked, the last one wins. If none is, selected stays -1 and the
        // control's own choice is left as it is.
        if (child->attributes.count("selected"))
            selected = index;
        ++index;
    }
    if (selected >= 0)
        select->objects().input->select_option(selected);
}

// Picks the source, asks for a player, and turns the Block into a plain DIV if there is none. The
// children must be complete, as the source may be one of them.
void DocumentBuild::finishMedia(HtmlCore& core, Block* block)
{
    bool video = block->type == Block::VIDEO;
    // The back end is asked for every medium with a source, also when it reports no player: a
    // back end without players still has to see the element fail, so that the page's end input
    // (videoend, audioend) fires after the load instead of leaving the dialog waiting for good.
    std::string src = block->attributes["src"];
    // The element's own src goes first. Otherwise the first SOURCE child decides; later ones are
    // not tried, even if no player comes of it.
    if (src.empty()) {
        for (auto& child : block->children) {
            if (child->type == Block::SOURCE) {
                src = child->text;
                break;
            }
        }
    }
    if (!src.empty()) {
        if (video)
            block->edit_objects().video = core.create_video(src, block->attributes);
        else
            block->edit_objects().audio = core.create_audio(src, block->attributes);
    }
    if (block->objects().video || block->objects().audio)
        return;
    // no player: a grey box with the element's other content
    block->type = Block::DIV;
    block->background_color.fill(0xA0A0A0FFu);
    // The source Blocks hold an address as their text, so they are taken out and just the fallback
    // content remains in the box.
    auto& children = block->children;
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](const boost::shared_ptr<Block>& b) { return b->type == Block::SOURCE; }),
                   children.end());
}

} // namespace qorhtml
