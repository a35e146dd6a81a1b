// The CSS grammar: a recursive-descent parser of style sheets over the scanner's tokens, and
// the sheet's entry points that parse.
#include "common/css/css.h"

#include "common/base/string_helpers.h"
#include "common/css/css_property.h"
#include "common/css/css_scanner.h"
#include "common/fs/path.h"

#include <cstdint>
#include <utility>

namespace qorhtml {

namespace {

// Selector chains and nested functions recurse while parsing (and chains again while being
// released), so author text must not be able to nest them without bound.
constexpr int kMaxCompounds = 256;
// Nesting is counted from 0 and a function is refused once it reaches this value, so 64 functions
// can stand inside each other and the 65th fails as a term.
constexpr int kMaxFunctionNesting = 64;
// Folds ASCII letters and nothing else, so bytes of multi-byte characters pass unchanged and the
// result doesn't depend on the locale.
std::string lowerCopy(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return text;
}

// A term after the first is quoted when its text holds a blank, a double quote or a control
// byte from tab to carriage return, so that consumers can split the value into words again.
std::string quoteTerm(const std::string& term)
{
    bool plain = true;
    // A backslash alone doesn't force quoting, but once quotes are added it is escaped along with
    // the double quote: the text a "b becomes "a \"b".
    for (char c : term) {
        if (c == ' ' || c == '"' || (c >= '\t' && c <= '\r')) {
            plain = false;
            break;
        }
    }
    if (plain)
        return term;
    std::string out = "\"";
    for (char c : term) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Recursive-descent parser over the scanner's tokens. Every production saves the offset and puts
// it back when it fails, so a failed production consumes nothing.
class Parser {
public:
    // Both arguments are kept as references, so the scanner and the directory string must outlive
    // the parser.
    Parser(CSS::Scanner& scanner, const std::string& baseDir) : sc_(scanner), baseDir_(baseDir) {}

    bool accept(uint32_t& off, int32_t kind) { return CSS::accept(sc_, off, kind); }
    bool accept(uint32_t& off, int32_t kind, std::string& out) { return CSS::accept(sc_, off, kind, out); }
    void skipSpace(uint32_t& off) { CSS::skip_space(sc_, off); }

    // Kind of the token at `off` without consuming it (0 for none).
    int32_t peek(uint32_t off)
    {
        const CSS::Token* token = sc_.next(off);
        return token ? token->kind : 0;
    }

    // Appends to `rules` without clearing it. Parsing ends at the first offset that no production
    // accepts. The rules gathered up to there stay, and false tells the caller that text was left
    // unread.
    bool stylesheet(uint32_t& off, std::vector<CSS::Selector>& rules)
    {
        off = 0;
        uint32_t save = off;
        if (accept(off, CSS::CHARSET_SYM)) {
            skipSpace(off);
            if (!accept(off, CSS::STRING) || !accept(off, ';'))
                off = save;
        }
        // Leading space has to be taken here. Further on each production eats its own trailing
        // space, so `skipMarkers` looks for space just after a marker.
        while (accept(off, CSS::S) || accept(off, CSS::CDO) || accept(off, CSS::CDC)) {
        }
        while (import(off))
            skipMarkers(off);
        for (;;) {
            // A fresh list for each pass. `ruleset` fills it on success alone, so it stays empty
            // when the pass matched an @media or @page block.
            std::vector<CSS::Selector> found;
            if (!ruleset(off, found) && !media(off) && !page(off))
                break;
            for (CSS::Selector& record : found)
                rules.push_back(std::move(record));
            skipMarkers(off);
        }
        return off >= sc_.text().size();
    }

    // [ CDO S* | CDC S* ]*
    void skipMarkers(uint32_t& off)
    {
        while (accept(off, CSS::CDO) || accept(off, CSS::CDC))
            skipSpace(off);
    }

    // An @import is checked for its form and stepped over; nothing is loaded and no rule results
    // from it.
    bool import(uint32_t& off)
    {
        uint32_t save = off;
        if (!accept(off, CSS::IMPORT_SYM))
            return false;
        skipSpace(off);
        if (!accept(off, CSS::STRING) && !accept(off, CSS::URI))
            return fail(off, save);
        skipSpace(off);
        // The result is ignored because the media list is optional. If it fails it consumes
        // nothing, and the ";" test decides.
        mediumList(off);
        if (!accept(off, ';'))
            return fail(off, save);
        skipSpace(off);
        return true;
    }

    // The rule sets inside the block are parsed to find its end and then thrown away, whatever
    // media are named, so none of them reaches the sheet's rules. Something other than a rule set
    // before the closing brace fails the whole block.
    bool media(uint32_t& off)
    {
        uint32_t save = off;
        if (!accept(off, CSS::MEDIA_SYM))
            return false;
        skipSpace(off);
        if (!mediumList(off) || !accept(off, '{'))
            return fail(off, save);
        skipSpace(off);
        std::vector<CSS::Selector> dropped;
        while (ruleset(off, dropped)) {
        }
        if (!accept(off, '}'))
            return fail(off, save);
        skipSpace(off);
        return true;
    }

    bool mediumList(uint32_t& off)
    {
        if (!medium(off))
            return false;
        for (;;) {
            uint32_t save = off;
            if (!accept(off, ','))
                return true;
            skipSpace(off);
            // A comma without a medium after it is put back. The list still succeeds, and the
            // caller then fails on the comma because it expects "{" or ";".
            if (!medium(off)) {
                off = save;
                return true;
            }
        }
    }

    bool medium(uint32_t& off)
    {
        if (!accept(off, CSS::IDENT))
            return false;
        skipSpace(off);
        return true;
    }

    // Declarations are parsed for their form and overwrite the same two locals, so a page block
    // leaves nothing behind. Unlike `ruleset` it has no recovery: a malformed declaration fails
    // the block.
    bool page(uint32_t& off)
    {
        uint32_t save = off;
        if (!accept(off, CSS::PAGE_SYM))
            return false;
        skipSpace(off);
        pseudoPage(off);
        if (!accept(off, '{'))
            return fail(off, save);
        skipSpace(off);
        CSS::Property property;
        std::string value;
        declaration(off, property, value);
        while (accept(off, ';')) {
            skipSpace(off);
            declaration(off, property, value);
        }
        if (!accept(off, '}'))
            return fail(off, save);
        skipSpace(off);
        return true;
    }

    bool pseudoPage(uint32_t& off)
    {
        uint32_t save = off;
        if (!accept(off, ':') || !accept(off, CSS::IDENT))
            return fail(off, save);
        skipSpace(off);
        return true;
    }

    // Produces one record per comma-separated selector, so "h1, h2 { ... }" gives two. `out` is
    // touched only after the closing brace has been found, which keeps a failed rule set from
    // leaving partial records.
    bool ruleset(uint32_t& off, std::vector<CSS::Selector>& out)
    {
        uint32_t save = off;
        std::vector<CSS::Selector> records;
        CSS::Selector record;
        if (!selector(off, record, 1))
            return false;
        records.push_back(record);
        for (;;) {
            uint32_t comma = off;
            if (!accept(off, ','))
                break;
            skipSpace(off);
            record = CSS::Selector();
            // Going back to the comma makes the "{" test below fail, so one bad selector rejects
            // the whole group rather than just itself.
            if (!selector(off, record, 1)) {
                off = comma;
                break;
            }
            records.push_back(record);
        }
        if (!accept(off, '{'))
            return fail(off, save);
        skipSpace(off);

        // One map serves the whole group: the records share ownership of it, so a change made
        // through one record shows in the others.
        auto declarations = boost::shared_ptr<CSS::Declarations>(new CSS::Declarations());
        CSS::Property property;
        std::string value;
        // A repeated property overwrites the earlier value. `value` can be reused after the move
        // because `expr` assigns it afresh before appending to it.
        if (declaration(off, property, value))
            (*declarations)[property] = std::move(value);
        for (;;) {
            if (accept(off, ';')) {
                skipSpace(off);
                if (declaration(off, property, value))
                    (*declarations)[property] = std::move(value);
                continue;
            }
            // Reached when no ";" follows. Anything but "}" here means that a declaration failed
            // and was rewound, or has unread tokens behind it.
            if (peek(off) == '}')
                break;
            // Recovery: skip flat up to the next ";" or "}" of any nesting.
            for (;;) {
                // The stopping token is left unread for the outer loop. In "top: 1px; foo bar;
                // left: 2px }" the declaration at foo fails, the skip ends before the second ";",
                // and left is still parsed.
                uint32_t before = off;
                const CSS::Token* token = sc_.next(off);
                // Without a closing brace before the end of the text the whole rule set is given
                // up, including the declarations already read.
                if (!token)
                    return fail(off, save);
                if (token->kind == ';' || token->kind == '}') {
                    off = before;
                    break;
                }
            }
        }
        // Can't fail, since the loop above is left only with "}" as the next token.
        accept(off, '}');
        skipSpace(off);
        for (CSS::Selector& r : records) {
            // Set last because `simpleSelector` resets this pointer while the selectors are being
            // parsed.
            r.declarations = declarations;
            out.push_back(std::move(r));
        }
        return true;
    }

    // The subject compound stays in `out`; the compounds to its left hang on its chain.
    bool selector(uint32_t& off, CSS::Selector& out, int depth)
    {
        uint32_t save = off;
        // A chain of 256 compounds is accepted. One more makes the innermost call fail; the text
        // left over then stops `ruleset` at its "{" test, so the rule set is rejected, not
        // shortened.
        if (depth > kMaxCompounds || !simpleSelector(off, out))
            return fail(off, save);
        uint32_t afterSimple = off;
        int32_t comb = 0;
        CSS::Selector rest;
        // Handles a combinator that touches the compound, as in "a>b"; the form with space before
        // it is handled below.
        if (combinator(off, comb)) {
            if (selector(off, rest, depth + 1)) {
                join(out, rest, comb);
                return true;
            }
            off = afterSimple;
        }
        if (accept(off, CSS::S)) {
            // Space may be a descendant combinator or just padding. In "h1 {" no compound follows,
            // so the offset stays behind the space, where `ruleset` expects the brace.
            uint32_t afterSpace = off;
            if (combinator(off, comb)) {
                if (selector(off, rest, depth + 1))
                    join(out, rest, comb);
                else
                    off = afterSimple;
                return true;
            }
            if (selector(off, rest, depth + 1))
                join(out, rest, 0);
            else
                off = afterSpace;
        }
        return true;
    }

    // `out` holds the left compound L and `rest` the parsed right part: after the swap `out` is the
    // right part and L is appended at the far end of its chain.
    static void join(CSS::Selector& out, CSS::Selector& rest, int32_t comb)
    {
        // After the swap `rest` holds the left compound. Its own chain is empty, since
        // `simpleSelector` reset it, so it can become the last link.
        out.swap(rest);
        auto link = boost::shared_ptr<CSS::CombinedSelector>(new CSS::CombinedSelector());
        link->combinator = comb;
        link->selector = std::move(rest);
        CSS::Selector* tail = &out;
        while (tail->next)
            tail = &tail->next->selector;
        tail->next = link;
    }

    // Yields 1 for ">" and 2 for "+"; `selector` itself uses 0 for plain space. `comb` is left as
    // it was when neither sign is found.
    bool combinator(uint32_t& off, int32_t& comb)
    {
        if (accept(off, '+'))
            comb = 2;
        else if (accept(off, '>'))
            comb = 1;
        else
            return false;
        skipSpace(off);
        return true;
    }

    // Names are lowercased, so "DIV#Main.Big:Hover" gives tag "div", id "main" and classes "big"
    // and ":hover". "*" and a missing tag both leave the tag empty. `out` is written only on
    // success.
    bool simpleSelector(uint32_t& off, CSS::Selector& out)
    {
        uint32_t save = off;
        std::string text;
        std::string tag;
        bool named = false;
        if (accept(off, CSS::IDENT, text)) {
            tag = lowerCopy(text);
            named = true;
        } else if (accept(off, '*')) {
            named = true;
        }
        std::string id;
        std::set<std::string> classes;
        int parts = 0;
        // Counts the parts so that a selector without a tag, such as ".a", is still valid. If
        // several ids appear, the last one is kept.
        for (;; ++parts) {
            if (accept(off, CSS::HASH, text))
                id = text;
            else if (className(off, text))
                classes.insert(lowerCopy(text));
            else if (attrib(off)) {
            } else if (pseudo(off, text))
                classes.insert(lowerCopy(text));
            else
                break;
        }
        if (!named && parts == 0)
            return fail(off, save);
        // The first byte of the HASH text is dropped, so the id is stored without its "#".
        out.id = id.empty() ? std::string() : lowerCopy(id.substr(1));
        out.classes.swap(classes);
        out.tag.swap(tag);
        out.declarations.reset();
        out.next.reset();
        return true;
    }

    bool className(uint32_t& off, std::string& name)
    {
        uint32_t save = off;
        if (!accept(off, '.') || !accept(off, CSS::IDENT, name))
            return fail(off, save);
        return true;
    }

    // Attribute selectors are taken for their form and otherwise ignored.
    bool attrib(uint32_t& off)
    {
        uint32_t save = off;
        if (!accept(off, '['))
            return false;
        skipSpace(off);
        if (!accept(off, CSS::IDENT))
            return fail(off, save);
        skipSpace(off);
        // When no identifier or string follows the operator, the offset goes back to the operator
        // and the skip to "]" passes over the rest.
        uint32_t beforeValue = off;
        if (accept(off, '=') || accept(off, CSS::INCLUDES) || accept(off, CSS::DASHMATCH)) {
            skipSpace(off);
            if (accept(off, CSS::IDENT) || accept(off, CSS::STRING))
                skipSpace(off);
            else
                off = beforeValue;
        }
        if (!skipTo(off, ']'))
            return fail(off, save);
        return true;
    }

    // ":" IDENT, or ":" FUNCTION S* [IDENT S*]? ... ")" kept as ":" + function + ident + ")".
    bool pseudo(uint32_t& off, std::string& out)
    {
        uint32_t save = off;
        if (!accept(off, ':'))
            return false;
        std::string text;
        if (accept(off, CSS::IDENT, text)) {
            out = ":" + text;
            return true;
        }
        if (!accept(off, CSS::FUNCTION, text))
            return fail(off, save);
        out = ":" + text;
        skipSpace(off);
        if (accept(off, CSS::IDENT, text)) {
            out += text;
            skipSpace(off);
        }
        if (!skipTo(off, ')'))
            return fail(off, save);
        out += ")";
        return true;
    }

    // Consumes tokens up to and including the first token of `kind`; false at the end of the text.
    bool skipTo(uint32_t& off, int32_t kind)
    {
        for (;;) {
            const CSS::Token* token = sc_.next(off);
            if (!token)
                return false;
            if (token->kind == kind)
                return true;
        }
    }

    // On failure `property` and `value` keep their old contents. An empty value, as in "color:;",
    // counts as a failure.
    bool declaration(uint32_t& off, CSS::Property& property, std::string& value)
    {
        uint32_t save = off;
        std::string name;
        if (!accept(off, CSS::IDENT, name))
            return false;
        skipSpace(off);
        if (!accept(off, ':'))
            return fail(off, save);
        skipSpace(off);
        if (!expr(off, value, 0))
            return fail(off, save);
        // The priority mark is accepted and dropped, so it leaves no trace in the stored value.
        if (accept(off, CSS::IMPORTANT_SYM))
            skipSpace(off);
        property = css_property(name);
        return true;
    }

    // Rebuilds the value with normalized spacing: one blank between terms and none around "/" or
    // ",". "Arial , serif" becomes "Arial,serif".
    bool expr(uint32_t& off, std::string& value, int nesting)
    {
        std::string text;
        if (!term(off, text, nesting))
            return false;
        value = std::move(text);
        // After an operator whose term failed, the next pass would try the same term at the same
        // offset again; with nested functions that doubles the work per level. A term's outcome
        // depends only on its offset, so the known failure is reused.
        uint32_t failedTerm = UINT32_MAX;
        for (;;) {
            uint32_t save = off;
            if (accept(off, '/') || accept(off, ',')) {
                // The operator is one byte long and starts at the saved offset, so it can be
                // copied straight from the text.
                value += sc_.text()[save];
                skipSpace(off);
                if (term(off, text, nesting))
                    value += quoteTerm(text);
                else
                    failedTerm = off;
                continue;
            }
            if (save == failedTerm || !term(off, text, nesting)) {
                off = save;
                return true;
            }
            value += ' ';
            value += quoteTerm(text);
        }
    }

    bool term(uint32_t& off, std::string& out, int nesting)
    {
        static const int32_t kNumberKinds[] = {CSS::NUMBER, CSS::PERCENTAGE, CSS::LENGTH, CSS::EMS,
                                               CSS::EXS,    CSS::ANGLE,      CSS::TIME,   CSS::FREQ};
        uint32_t save = off;
        std::string sign;
        // A sign belongs only to a number that directly follows it. Otherwise the offset is put
        // back before the sign, and the remaining alternatives are tried from there.
        if (accept(off, '-'))
            sign = "-";
        else if (accept(off, '+'))
            sign = "+";
        std::string text;
        for (int32_t kind : kNumberKinds) {
            if (accept(off, kind, text)) {
                out = sign + text;
                skipSpace(off);
                return true;
            }
        }
        off = save;
        if (accept(off, CSS::STRING, out) || accept(off, CSS::IDENT, out)) {
            skipSpace(off);
            return true;
        }
        if (accept(off, CSS::URI, text)) {
            out = resolveUrl(text);
            skipSpace(off);
            return true;
        }
        if (accept(off, CSS::HASH, out)) {
            skipSpace(off);
            return true;
        }
        return function(off, out, nesting);
    }

    // The arguments are rebuilt by `expr`, so "rgb(1, 2, 3)" becomes "rgb(1,2,3)". A function
    // without arguments fails, because `expr` needs at least one term.
    bool function(uint32_t& off, std::string& out, int nesting)
    {
        uint32_t save = off;
        std::string name;
        if (nesting >= kMaxFunctionNesting || !accept(off, CSS::FUNCTION, name))
            return false;
        skipSpace(off);
        std::string args;
        if (!expr(off, args, nesting + 1) || !accept(off, ')'))
            return fail(off, save);
        skipSpace(off);
        out = name + args + ")";
        return true;
    }

    // Relative URLs are joined to the sheet's directory; data URLs and empty ones stay as written.
    std::string resolveUrl(const std::string& token) const
    {
        // The shortest form handled is "url(" plus ")", five bytes. This also ensures that `end`
        // isn't below `begin` when both are set.
        if (token.size() < 5)
            return token;
        size_t begin = 4;
        size_t end = token.size() - 1;
        while (begin < end && isCSpace(token[begin]))
            ++begin;
        while (end > begin && isCSpace(token[end - 1]))
            --end;
        // Only a pair of quotes is stripped: a lone quote is a one-byte path, not an empty one.
        if (end - begin >= 2 && (token[begin] == '"' || token[begin] == '\'') &&
            token[end - 1] == token[begin]) {
            ++begin;
            --end;
        }
        if (begin == end)
            return token;
        std::string path = token.substr(begin, end - begin);
        for (char& c : path) {
            if (c == '\\')
                c = '/';
        }
        if (path.compare(0, 5, "data:") == 0)
            return token;
        // The text around the path is kept, quotes and blanks included: for url( "img\a.png" )
        // only img\a.png is replaced, by the directory joined with img/a.png.
        return token.substr(0, begin) + joinPath(baseDir_, path) + token.substr(end);
    }

    static bool fail(uint32_t& off, uint32_t save)
    {
        off = save;
        return false;
    }

private:
    CSS::Scanner& sc_;
    const std::string& baseDir_;
};

} // namespace

// `base_dir` must be set before parsing, because URLs are resolved while values are read. The
// parse result isn't reported here; a sheet that stops early keeps the rules read so far.
CSS::CSS(const std::string& text, const std::string& base_dir) : base_dir(base_dir)
{
    Scanner scanner(text);
    parse(scanner);
    expand_shorthands();
}

// Adds to the existing rules, so the stored match index is dropped first. Shorthands are left
// unexpanded; the callers here run `expand_shorthands` afterwards.
bool CSS::parse(Scanner& scanner)
{
    match_index_.store(nullptr);
    Parser parser(scanner, base_dir);
    uint32_t offset = 0;
    return parser.stylesheet(offset, rules);
}

// The old rules go first, so an unreadable file leaves the sheet empty with its previous
// `base_dir`. False can also mean that parsing stopped early, in which case the rules before that
// point are present.
bool CSS::read_file(const std::string& path)
{
    rules.clear();
    match_index_.store(nullptr);
    std::string text;
    if (!read_text(path, text))
        return false;
    base_dir = dirName(path);
    Scanner scanner(text);
    bool complete = parse(scanner);
    expand_shorthands();
    return complete;
}

void CSS::expand_shorthands()
{
    // Records of one rule set share their map and stand side by side: expand each map once.
    const Declarations* previous = nullptr;
    for (Selector& record : rules) {
        // Comparing with the previous map is enough because `ruleset` appends the records of a
        // group together. For "h1, h2" the second record is skipped.
        if (!record.declarations || record.declarations.get() == previous)
            continue;
        previous = record.declarations.get();
        expand_declarations(*record.declarations);
    }
}

// Replaces the contents of `set` with lowercased names: "Big :Hover" gives "big" and ":hover".
// Repeated names collapse, and tokens that fit neither form are skipped one at a time.
void CSS::parse_class_list(const std::string& text, std::set<std::string>& set)
{
    set.clear();
    Scanner scanner(text);
    uint32_t offset = 0;
    std::string name;
    while (offset < text.size()) {
        uint32_t before = offset;
        skip_space(scanner, offset);
        uint32_t colon = offset;
        if (accept(scanner, offset, ':') && accept(scanner, offset, IDENT, name)) {
            set.insert(":" + lowerCopy(name));
            continue;
        }
        // A colon without a name behind it is put back, then fails as an identifier too and is
        // stepped over by the plain `next` below.
        offset = colon;
        if (accept(scanner, offset, IDENT, name)) {
            set.insert(lowerCopy(name));
            continue;
        }
        scanner.next(offset);
        if (offset == before)
            break; // nothing more can be scanned
    }
}

bool CSS::accept(Scanner& scanner, uint32_t& offset, int32_t kind, std::string& out)
{
    // The scanner moves the offset even when the token is of another kind, so it has to be
    // restored on a mismatch.
    uint32_t save = offset;
    const Token* token = scanner.next(offset);
    if (!token || token->kind != kind) {
        offset = save;
        return false;
    }
    out = token->text;
    return true;
}

bool CSS::accept(Scanner& scanner, uint32_t& offset, int32_t kind)
{
    uint32_t save = offset;
    const Token* token = scanner.next(offset);
    if (!token || token->kind != kind) {
        offset = save;
        return false;
    }
    return true;
}

// Space is optional for the callers, so the result is true whether or not a token was taken. At
// most one S token is consumed.
bool CSS::skip_space(Scanner& scanner, uint32_t& offset)
{
    accept(scanner, offset, S);
    return true;
}

} // namespace qorhtml
