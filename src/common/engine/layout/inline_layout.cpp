#include "common/base/bidi_line.h"
#include "common/base/encoding.h"
#include "common/engine/html_core.h"
#include "common/engine/html_core_private.h"
#include "common/engine/layout/layout_arith.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace qorhtml {

// Inline content of a Block: its text and the boxes that flow with it, broken into lines. One working
// text of code points with a parallel array of owners (the Block each character comes from) is
// collapsed, split into paragraphs, reordered per paragraph for bidirectional text, and cut into
// lines, each the longest run of break candidates that fits; every line becomes pieces (SPACE and
// FRAGMENT records) kept in the text Blocks they were cut from.

namespace {

typedef HtmlCore::Block Block;

constexpr char32_t kNewline = 0x000A;
constexpr char32_t kSpace = 0x0020;
constexpr char32_t kBreakMarker = 0xE000;
constexpr char32_t kObject = 0xE001;
constexpr char32_t kSoftHyphen = 0x00AD;
constexpr char32_t kZeroWidthSpace = 0x200B;

// Openers beyond this depth are overflow for the bidi algorithm and have no effect: they are
// counted, not carried into the next paragraphs, so that a text of openers stays linear.
constexpr size_t kMaxBidiDepth = 125;

bool keepsSpaces(const Block* owner)
{
    return owner && (owner->wrap_flags & 1) != 0;
}

// Hidden and absolutely or fixed positioned children have no part in the working text.
bool inWorkingText(const Block* child)
{
    return !(child->type == Block::HIDDEN || child->position == 2 || child->position == 3);
}

bool collapsible(char32_t c, const Block* owner)
{
    return c == kSpace && !keepsSpaces(owner);
}

int orZero(int value)
{
    return value == INT_MIN ? 0 : value;
}

bool isOpener(char32_t c)
{
    return c == 0x202A || c == 0x202B || c == 0x202D || c == 0x202E || c == 0x2066 || c == 0x2067 ||
           c == 0x2068;
}

bool isCloser(char32_t c)
{
    return c == 0x202C || c == 0x2069;
}

char32_t closerOf(char32_t opener)
{
    return opener >= 0x2066 ? char32_t(0x2069) : char32_t(0x202C);
}

// Drops the pieces of the last layout: the records in the text Blocks, and any SPACE or FRAGMENT
// Block put among the children by hand.
void removeFragments(std::vector<boost::shared_ptr<Block>>& children)
{
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](const boost::shared_ptr<Block>& c) {
                                      return c->type == Block::SPACE || c->type == Block::FRAGMENT;
                                  }),
                   children.end());
    for (auto& child : children) {
        if (child->type != Block::TEXT)
            continue;
        child->pieces.clear();
    }
}

// The break candidates of one line, made as the fit search asks for them, so that a line costs
// what it looks at rather than the rest of its paragraph.
class Candidates {
public:
    Candidates(const std::u32string& text, const std::vector<Block*>& owners, int start)
        : text_(text), owners_(owners), next_(start + 1)
    {
    }

    // Whether candidate i exists; makes the candidates up to it.
    bool has(size_t i)
    {
        while (list_.size() <= i && !done_)
            advance();
        return i < list_.size();
    }
    int at(size_t i) const { return list_[i]; }
    // The number of candidates, once all are made.
    size_t count()
    {
        while (!done_)
            advance();
        return list_.size();
    }

private:
    void advance()
    {
        const int length = static_cast<int>(text_.size());
        while (next_ < length) {
            const int m = next_++;
            const char32_t c = text_[m];
            const char32_t p = text_[m - 1];
            const Block* owner = owners_[m];
            const int f = owner ? owner->wrap_flags : 0;
            const bool opportunity_before = c == kSpace || c == U'/' || c == kZeroWidthSpace || c == kObject;
            const bool opportunity_after = p == U'-' || p == kSoftHyphen || p == kObject;
            if ((f & 8) != 0 || (first_word_ && (f & 4) != 0)) {
                if (first_word_)
                    first_word_ = !opportunity_before && !opportunity_after;
                list_.push_back(m);
                return;
            }
            if ((f & 2) != 0)
                continue;
            if (opportunity_before || opportunity_after) {
                first_word_ = false;
                list_.push_back(m);
                return;
            }
        }
        // the paragraph's end is always the last candidate
        list_.push_back(length);
        done_ = true;
    }

    const std::u32string& text_;
    const std::vector<Block*>& owners_;
    std::vector<int> list_;
    int next_;
    bool first_word_ = true;
    bool done_ = false;
};

struct PassState {
    int64_t y = 0;
    int shift = 0;
    int widest = 0;
    int last_descent = INT_MIN;
    std::vector<char32_t> bidi_stack;
    size_t bidi_overflow = 0;
};

} // namespace

// One pass over the working text: every paragraph broken into lines and emitted.
static void inlinePass(HtmlCore& core, Block* b, const std::u32string& text,
                       const std::vector<Block*>& owners, int available, int align_width, PassState& st)
{
    const int total = static_cast<int>(text.size());
    int ps = 0;
    while (ps <= total) {
        int pe = ps;
        while (pe < total && text[pe] != kNewline)
            ++pe;
        const bool ends_with_newline = pe < total;
        if (ps == total && !ends_with_newline)
            break; // an empty final paragraph adds nothing
        // 1. trim
        int s0 = ps;
        while (s0 < pe && collapsible(text[s0], owners[s0]))
            ++s0;
        if (s0 == pe) {
            if (ends_with_newline) {
                // an empty line: the height of the line break's font
                Block* owner = owners[pe];
                LineMetrics m;
                m.ascent = m.descent = INT_MIN;
                if (owner) {
                    core.set_font(*owner->font);
                    owner->font->line_height.resolve_percent(SizeRequest{2, owner->font->size});
                    m = core.measure_text(std::string(), owner->font->line_height);
                }
                const int A = orZero(m.ascent);
                const int T = std::max(m.ascent, m.font_ascent);
                if (st.shift + st.y + A < T)
                    st.shift = clampToInt(int64_t(T) - A);
                st.y += int64_t(orZero(m.ascent)) + orZero(m.descent);
                if (m.descent != INT_MIN)
                    st.last_descent = m.descent;
            }
            ps = pe + 1;
            continue;
        }
        int e0 = pe;
        if (text[pe - 1] == kSpace && !keepsSpaces(owners[s0]))
            while (e0 > s0 && text[e0 - 1] == kSpace)
                --e0;
        // 2. the embeddings still open from earlier paragraphs wrap this one
        std::u32string para;
        std::vector<Block*> para_owners;
        const std::vector<char32_t> open = st.bidi_stack;
        para.reserve(static_cast<size_t>(e0 - s0) + 2 * open.size());
        para.append(open.begin(), open.end());
        para_owners.assign(open.size(), nullptr);
        for (int i = s0; i < e0; ++i) {
            const char32_t c = text[i];
            if (isOpener(c)) {
                if (st.bidi_stack.size() < kMaxBidiDepth)
                    st.bidi_stack.push_back(c);
                else
                    ++st.bidi_overflow;
            } else if (isCloser(c)) {
                if (st.bidi_overflow > 0)
                    --st.bidi_overflow;
                else if (!st.bidi_stack.empty())
                    st.bidi_stack.pop_back();
            }
            para.push_back(c);
            para_owners.push_back(owners[i]);
        }
        for (char32_t opener : open) {
            para.push_back(closerOf(opener));
            para_owners.push_back(nullptr);
        }
        // 3. bidi levels and shaping; the owners follow the kept characters
        BidiLine bidi(para, b->direction == 2);
        std::u32string line_text = bidi.text;
        std::vector<Block*> line_owners(line_text.size());
        for (size_t i = 0; i < line_text.size(); ++i)
            line_owners[i] = para_owners[static_cast<size_t>(bidi.index_map[i])];
        const int length = static_cast<int>(line_text.size());
        int s = 0;
        while (s < length) {
            while (s < length && collapsible(line_text[s], line_owners[s]))
                ++s;
            if (s >= length)
                break;
            // 4, 5. the longest run of candidates that fits: exponential search, then bisection
            Candidates candidates(line_text, line_owners, s);
            int64_t lo = 0;
            int64_t hi = -1;
            bool bounded = false;
            std::u32string run;
            std::vector<int> map;
            std::vector<Block*> run_owners;
            while (!bounded || lo <= hi) {
                int64_t mid;
                if (!bounded) {
                    mid = 2 * lo + 1;
                    if (!candidates.has(static_cast<size_t>(mid))) {
                        hi = mid = static_cast<int64_t>(candidates.count()) - 1;
                        bounded = true;
                    }
                } else {
                    mid = (lo + hi) / 2;
                }
                const int end = candidates.at(static_cast<size_t>(mid));
                bidi.visual_range(run, map, s, end - s);
                run_owners.resize(map.size());
                for (size_t i = 0; i < map.size(); ++i)
                    run_owners[i] = line_owners[static_cast<size_t>(map[i])];
                const LineMetrics m = core.measure_run(run, run_owners);
                const int64_t extent = int64_t(m.left) + m.width + m.right;
                if (extent > available) {
                    hi = mid - 1;
                    bounded = true;
                } else {
                    lo = mid + 1;
                }
            }
            int j = candidates.at(static_cast<size_t>(std::max<int64_t>(hi, 0)));
            // 6. zero-width objects at the break stay on this line
            if (j < length && line_text[j] == kObject && line_owners[j] && line_owners[j]->width == 0)
                while (j < length && line_text[j] == kObject && line_owners[j] && line_owners[j]->width == 0)
                    ++j;
            int e = j;
            while (e > s && collapsible(line_text[e - 1], line_owners[e - 1]))
                --e;
            // 7. the line in visual order
            bidi.visual_range(run, map, s, e - s);
            run_owners.resize(map.size());
            for (size_t i = 0; i < map.size(); ++i)
                run_owners[i] = line_owners[static_cast<size_t>(map[i])];
            const LineMetrics m =
                core.emit_line(b->children, clampToInt(st.y), run, run_owners, align_width, j == length);
            const int A = orZero(m.ascent);
            const int T = std::max(m.ascent, m.font_ascent);
            if (st.shift + st.y + A < T)
                st.shift = clampToInt(int64_t(T) - A);
            // an empty line adds no height and leaves the last descent alone
            st.y += int64_t(orZero(m.ascent)) + orZero(m.descent);
            st.widest = std::max<int64_t>(st.widest, clampToInt(int64_t(m.left) + m.width + m.right));
            if (m.descent != INT_MIN)
                st.last_descent = m.descent;
            s = j;
        }
        ps = pe + 1;
    }
}

void HtmlCore::layout_inline(Block* b, SizeRequest& w, SizeRequest& h, int pass)
{
    work_->note_layout();
    // 1, 2
    normaliseRequest(w);
    normaliseRequest(h);
    removeFragments(b->children);
    // 3. the boxes first: their sizes are measured with the text
    for (size_t i = 0; i < b->children.size(); ++i) {
        Block* child = b->children[i].get();
        if (child->type == Block::TEXT)
            continue;
        SizeRequest wc = w;
        SizeRequest hc = h;
        layout(child, wc, hc, pass);
    }
    // 4. the working text, its room taken at once (a text's bytes bound its code points): doubling
    // would hold two copies of a long paragraph's text at once
    size_t room = 0;
    for (size_t i = 0; i < b->children.size(); ++i) {
        const Block* child = b->children[i].get();
        if (!inWorkingText(child))
            continue;
        room += (i > 0 && child->break_before ? 1 : 0) +
                (child->type == Block::TEXT ? child->text.size() : 1) + (child->break_after ? 1 : 0);
    }
    std::u32string text;
    std::vector<Block*> owners;
    text.reserve(room);
    owners.reserve(room);
    for (size_t i = 0; i < b->children.size(); ++i) {
        Block* child = b->children[i].get();
        if (!inWorkingText(child))
            continue;
        if (i > 0 && child->break_before) {
            text.push_back(kBreakMarker);
            owners.push_back(b->children[i - 1].get());
        }
        if (child->type == Block::TEXT) {
            const std::u32string points = utf8ToUcs4(child->text);
            text += points;
            owners.insert(owners.end(), points.size(), child);
        } else {
            if (child->type == Block::BR)
                while (!text.empty() && collapsible(text.back(), owners.back())) {
                    text.pop_back();
                    owners.pop_back();
                }
            text.push_back(kObject);
            owners.push_back(child);
        }
        if (child->break_after) {
            text.push_back(kNewline);
            owners.push_back(child);
        }
    }
    // 5. collapse spaces, each compared with the character before it in the text as built; in
    // place (a character is only ever written at or before its own index)
    size_t kept = 0;
    char32_t before = 0;
    Block* before_owner = nullptr;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        Block* const owner = owners[i];
        const bool drop =
            i > 0 && c == kSpace && before == kSpace && !keepsSpaces(owner) && !keepsSpaces(before_owner);
        before = c;
        before_owner = owner;
        if (drop)
            continue;
        text[kept] = c;
        owners[kept] = owner;
        ++kept;
    }
    // 6. break markers: a line break unless one is already there (in place again: the kept text
    // never outgrows what has been read)
    const size_t collapsed_size = kept;
    kept = 0;
    for (size_t i = 0; i < collapsed_size; ++i) {
        const char32_t c = text[i];
        Block* const owner = owners[i];
        if (c != kBreakMarker) {
            text[kept] = c;
            owners[kept] = owner;
            ++kept;
            continue;
        }
        while (kept > 0 && collapsible(text[kept - 1], owners[kept - 1]))
            --kept;
        if (kept == 0 || text[kept - 1] == kNewline)
            continue;
        text[kept] = kNewline;
        owners[kept] = owner;
        ++kept;
    }
    text.resize(kept);
    owners.resize(kept);
    // a long paragraph's working text lives through the whole pass: give back what doubling left over
    if (owners.capacity() - owners.size() > 4096) {
        text.shrink_to_fit();
        owners.shrink_to_fit();
    }
    // 7. shrink to the widest line, or align within the offered width
    const bool shrink_always = w.mode == 0 || (b->display == 3 && b->width_value.unit == 0);
    bool shrink = shrink_always || w.mode == 1;
    int align_width = shrink ? 0 : w.px;
    const int available = w.mode != 0 ? w.px : 0;
    // 8, 9. the pass
    PassState st;
    if (!text.empty())
        inlinePass(*this, b, text, owners, available, align_width, st);
    // 10. a second pass aligns the lines within the widest one
    if (shrink && st.widest != 0) {
        align_width = b->type == Block::BUTTON ? st.widest : std::min(available, st.widest);
        removeFragments(b->children);
        st = PassState();
        inlinePass(*this, b, text, owners, available, align_width, st);
    }
    b->width = st.widest;
    b->height = clampToInt(st.y);
    // 11. glyphs that would rise above the Block move every line down
    if (st.shift != 0) {
        b->height = clampToInt(st.y + st.shift);
        for (auto& child : b->children) {
            if (child->type != Block::TEXT)
                child->y = addSat(child->y, st.shift);
            for (Block::LinePiece& piece : child->pieces)
                piece.y = addSat(piece.y, st.shift);
        }
    }
    // 12. baseline, content
    b->baseline = st.last_descent == INT_MIN ? clampToInt(st.y) : clampToInt(st.y - st.last_descent);
    int64_t content_width = st.widest;
    int64_t content_height = b->height;
    for (auto& child : b->children) {
        for (const Block::LinePiece& piece : child->pieces) {
            content_width = std::max<int64_t>(content_width, int64_t(piece.x) + piece.extent_width);
            content_height = std::max<int64_t>(content_height, int64_t(piece.y) + piece.height);
        }
        if (child->type == Block::TEXT || child->type == Block::HIDDEN)
            continue;
        content_width = std::max<int64_t>(content_width, int64_t(child->x) + child->extent_width);
        content_height = std::max<int64_t>(content_height, int64_t(child->y) + child->extent_height);
    }
    b->content_width = clampToInt(content_width);
    b->content_height = clampToInt(content_height);
}

LineMetrics HtmlCore::measure_text(const std::string& text, const CSSValue& line_height)
{
    LineMetrics m;
    if (!text.empty()) {
        const int length = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
        const int advance = text_width(text.data(), length);
        int dx = 0, dy = 0, iw = 0, ih = 0;
        text_extents(text.data(), length, dx, dy, iw, ih);
        m.left = std::max(0, -dx);
        m.right = std::max(0, subSat(addSat(dx, iw), advance));
        m.width = advance;
    }
    const int H = font_height();
    const int D = font_descent();
    const int A = subSat(H, D);
    if (line_height.unit == 0 || H == 0) {
        m.ascent = A;
        m.descent = D;
        m.font_ascent = A;
        return m;
    }
    const int L = line_height.level != 0 || line_height.unit != 2 ? line_height.pixels : 0;
    const double ratio = static_cast<double>(L) / H;
    if (ratio < 1.0) {
        // a line lower than the font: the ink top of capitals and ascenders sets the ascent
        int tx = 0, ty = 0, tw = 0, th = 0;
        text_extents("Tl", tx, ty, tw, th);
        m.ascent = -ty;
        m.font_ascent = -ty;
        m.descent = addSat(L, ty);
    } else {
        const double descent = std::round(D * ratio);
        m.descent = descent >= INT_MAX   ? INT_MAX
                    : descent <= INT_MIN ? INT_MIN + 1
                                         : static_cast<int>(descent);
        m.ascent = subSat(L, m.descent);
        m.font_ascent = A;
    }
    return m;
}

namespace {

LineMetrics emptyMetrics()
{
    LineMetrics empty;
    empty.ascent = INT_MIN;
    empty.descent = INT_MIN;
    return empty;
}

LineMetrics measureOwned(HtmlCore& core, const std::u32string& run, Block* owner)
{
    core.set_font(*owner->font);
    owner->font->line_height.resolve_percent(SizeRequest{2, owner->font->size});
    return core.measure_text(ucs4ToUtf8(run), owner->font->line_height);
}

// Removes the soft hyphens from a line's text and from its parallel list of owners.
void dropSoftHyphens(std::u32string& text, std::vector<Block*>& owners)
{
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kSoftHyphen)
            continue;
        text[out] = text[i];
        owners[out] = owners[i];
        ++out;
    }
    text.resize(out);
    owners.resize(out);
}

// One thing standing on a line: a box, a text Block where one of its runs begins, or one of the
// text Block's pieces (`piece` its index in the text Block's records).
struct LineItem {
    Block* block;
    int piece = -1;

    Block::LinePiece* record() const
    {
        return piece < 0 ? nullptr : &block->pieces[static_cast<size_t>(piece)];
    }
    int type() const { return piece < 0 ? block->type : block->pieces[static_cast<size_t>(piece)].type; }
    // a text Block is never placed: its pieces are
    bool placed() const { return type() != Block::TEXT; }
    int& x() const { return piece < 0 ? block->x : record()->x; }
    int& y() const { return piece < 0 ? block->y : record()->y; }
    int& width() const { return piece < 0 ? block->width : record()->width; }
    int baseline() const { return piece < 0 ? block->baseline : record()->baseline; }
};

// One line cut into what stands on it: its metrics, and the boxes, text Blocks and pieces in line
// order.
struct LineRuns {
    LineMetrics line = emptyMetrics();
    std::vector<LineItem> items;

    int64_t extent() const { return int64_t(line.left) + line.width + line.right; }
};

// A new piece of `owner`'s text: its record, with the text kept NUL-terminated in the text Block.
int addPiece(Block* owner, bool spaces, const std::u32string& run, const LineMetrics& m, int64_t line_extent)
{
    Block::LinePiece piece;
    piece.type = spaces ? Block::SPACE : Block::FRAGMENT;
    piece.ink_left = m.left;
    piece.width = piece.extent_width = clampToInt(int64_t(m.left) + m.width + m.right);
    piece.height = addSat(orZero(m.ascent), orZero(m.descent));
    piece.baseline = orZero(m.ascent);
    piece.x = clampToInt(line_extent - piece.width);
    const std::string text = ucs4ToUtf8(run);
    owner->pieces.push_back(piece, text.data(), text.size());
    return static_cast<int>(owner->pieces.size() - 1);
}

// 3. runs: an object alone, or characters of one owner that are all spaces or all not
LineRuns cutRuns(HtmlCore& core, const std::u32string& text, const std::vector<Block*>& owners,
                 bool justified)
{
    LineRuns runs;
    LineMetrics& line = runs.line;
    size_t i = 0;
    while (i < text.size()) {
        Block* owner = owners[i];
        if (!owner) {
            ++i;
            continue;
        }
        runs.items.push_back(LineItem{owner});
        if (text[i] == kObject) {
            LineMetrics m;
            m.width = owner->width;
            m.ascent = owner->baseline == -1 ? 0 : owner->baseline;
            m.descent = owner->baseline == -1 ? 0 : subSat(owner->height, owner->baseline);
            m.font_ascent = 0;
            line.merge(m);
            owner->x = clampToInt(runs.extent() - owner->width);
            ++i;
            continue;
        }
        const bool spaces = text[i] == kSpace;
        size_t end = i + 1;
        while (end < text.size() && owners[end] == owner && text[end] != kObject &&
               (text[end] == kSpace) == spaces)
            ++end;
        const std::u32string run = text.substr(i, end - i);
        i = end;
        if (owner->type != Block::TEXT)
            continue;
        const LineMetrics m = measureOwned(core, run, owner);
        line.merge(m);
        if (spaces && !justified && !core.query_flag() && (owner->font->flags & 0xE) == 0) {
            bool background = false;
            for (uint32_t c : owner->background_color)
                background = background || (c & 0xFF) != 0;
            if (!background)
                continue;
        }
        runs.items.push_back(LineItem{owner, addPiece(owner, spaces, run, m, runs.extent())});
    }
    return runs;
}

// 4, justified: the free room shared out over the line's spaces, the rightmost getting the first share
void justifyLine(const std::vector<LineItem>& items, int64_t free)
{
    int64_t n = 0;
    for (const LineItem& item : items)
        n += item.type() == Block::SPACE ? 1 : 0;
    if (n == 0)
        return;
    for (size_t k = items.size(); k-- > 0;) {
        const LineItem& item = items[k];
        if (!item.placed())
            continue;
        if (item.type() == Block::SPACE) {
            const int64_t share = free / n;
            item.width() = addSat(item.width(), share);
            free -= share;
            --n;
        }
        item.x() = addSat(item.x(), free);
    }
}

// 4. horizontal alignment in the room the line leaves. A text Block itself is never placed (its
// pieces are) and spans lines: moving it with every line would let its position drift from one
// layout to the next, so only the boxes and pieces of this line move. A piece aligns as its text
// Block says.
void alignLine(LineRuns& runs, int align_width, bool last_line)
{
    const int64_t line_extent = runs.extent();
    if (line_extent >= align_width || runs.items.empty())
        return;
    const int64_t free = align_width - line_extent;
    if (!last_line && runs.items.back().block->text_align == 4) {
        justifyLine(runs.items, free);
        return;
    }
    bool moved = false, centred = false;
    for (const LineItem& item : runs.items) {
        const Block* b = item.block;
        const bool rtl_parent = b->parent && b->parent->direction == 2;
        if (b->text_align == 2) {
            if (item.placed())
                item.x() = addSat(item.x(), free >> 1);
            centred = true;
        } else if (b->text_align == 3 || (b->text_align == 0 && rtl_parent)) {
            if (item.placed())
                item.x() = addSat(item.x(), free);
            moved = true;
        }
    }
    if (moved)
        runs.line.width = addSat(runs.line.width, free);
    else if (centred)
        runs.line.width = addSat(runs.line.width, free / 2);
}

// 5. boxes aligned to the top of the line
void alignTopBoxes(LineRuns& runs)
{
    LineMetrics& line = runs.line;
    for (const LineItem& it : runs.items) {
        Block* item = it.block;
        if (it.piece >= 0 || item->vertical_align != 1 ||
            (item->type != Block::IMG && item->type != Block::BUTTON && item->type != Block::VIDEO))
            continue;
        if (line.ascent == INT_MIN) {
            line.ascent = 0;
            item->baseline = 0;
        } else {
            item->baseline = line.ascent;
        }
        line.descent = std::max(line.descent, subSat(item->height, item->baseline));
        if (line.font_ascent < 0)
            line.font_ascent = 0;
    }
}

} // namespace

LineMetrics HtmlCore::measure_run(std::u32string& text, std::vector<Block*>& owners)
{
    LineMetrics line = emptyMetrics();
    Block* hyphen_owner = nullptr;
    const bool hyphen_end = !text.empty() && text.back() == kSoftHyphen;
    if (hyphen_end)
        hyphen_owner = owners.back();
    dropSoftHyphens(text, owners);
    size_t i = 0;
    while (i < text.size()) {
        Block* owner = owners[i];
        if (text[i] == kObject) {
            if (owner) {
                LineMetrics m;
                m.width = owner->width;
                m.ascent = owner->baseline;
                m.descent = subSat(owner->height, owner->baseline);
                m.font_ascent = owner->baseline;
                line.merge(m);
            }
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && owners[end] == owner && text[end] != kObject)
            ++end;
        if (owner && owner->type == Block::TEXT)
            line.merge(measureOwned(*this, text.substr(i, end - i), owner));
        i = end;
    }
    if (hyphen_end && hyphen_owner) {
        const LineMetrics h = measureOwned(*this, std::u32string(1, kSoftHyphen), hyphen_owner);
        line.right = addSat(h.width, h.right);
        line.font_ascent = 0;
        if (line.ascent == INT_MIN)
            line.ascent = 0;
        if (line.descent == INT_MIN)
            line.descent = 0;
    }
    return line;
}

LineMetrics HtmlCore::emit_line(std::vector<boost::shared_ptr<Block>>& children, int top,
                                std::u32string& text, std::vector<Block*>& owners, int align_width,
                                bool last_line)
{
    if (text.empty())
        return emptyMetrics();
    // 1. a soft hyphen that ends the line shows as a hyphen; the others disappear
    if (text.back() == kSoftHyphen)
        text.back() = U'-';
    dropSoftHyphens(text, owners);
    // 2.
    bool justified = false;
    for (Block* owner : owners)
        justified = justified || (owner && owner->text_align == 4);
    LineRuns runs = cutRuns(*this, text, owners, justified);
    alignLine(runs, align_width, last_line);
    alignTopBoxes(runs);
    // 6. every box and piece on the line's baseline
    for (const LineItem& item : runs.items)
        if (item.placed())
            item.y() = clampToInt(int64_t(top) + orZero(runs.line.ascent) - item.baseline());
    // 7. the pieces are in their text Blocks already, in line order: `children` itself is unchanged
    (void)children;
    return runs.line;
}

} // namespace qorhtml
