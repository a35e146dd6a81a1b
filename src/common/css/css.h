#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qorhtml {

// A style sheet: rules in document order, each a selector chain sharing its rule set's declarations.
// Parsing never throws; a construct the grammar cannot take ends the parse and the rules before it stay.
class CSS {
public:
    // Property numbers; every property-indexed table has kPropertyCount entries (0 = unknown name).
    enum Property : int32_t {
        UNKNOWN_PROPERTY = 0,
        BACKGROUND_COLOR = 1,
        BACKGROUND_IMAGE = 2,
        BACKGROUND_POSITION = 3,
        BACKGROUND_REPEAT = 4,
        BACKGROUND_SIZE = 5,
        BORDER = 6,
        BORDER_BOTTOM = 7,
        BORDER_BOTTOM_COLOR = 8,
        BORDER_BOTTOM_LEFT_RADIUS = 9,
        BORDER_BOTTOM_RIGHT_RADIUS = 10,
        BORDER_BOTTOM_STYLE = 11,
        BORDER_BOTTOM_WIDTH = 12,
        BORDER_COLOR = 13,
        BORDER_IMAGE = 14,
        BORDER_IMAGE_SOURCE = 15,
        BORDER_IMAGE_SLICE = 16,
        BORDER_IMAGE_WIDTH = 17,
        BORDER_IMAGE_OUTSET = 18,
        BORDER_IMAGE_REPEAT = 19,
        BORDER_LEFT = 20,
        BORDER_LEFT_COLOR = 21,
        BORDER_LEFT_STYLE = 22,
        BORDER_LEFT_WIDTH = 23,
        BORDER_RADIUS = 24,
        BORDER_RIGHT = 25,
        BORDER_RIGHT_COLOR = 26,
        BORDER_RIGHT_STYLE = 27,
        BORDER_RIGHT_WIDTH = 28,
        BORDER_SPACING = 29,
        BORDER_STYLE = 30,
        BORDER_TOP = 31,
        BORDER_TOP_COLOR = 32,
        BORDER_TOP_LEFT_RADIUS = 33,
        BORDER_TOP_RIGHT_RADIUS = 34,
        BORDER_TOP_STYLE = 35,
        BORDER_TOP_WIDTH = 36,
        BORDER_WIDTH = 37,
        BOTTOM = 38,
        BOX_SIZING = 39,
        COLOR = 40,
        DISPLAY = 41,
        FONT = 42,
        FONT_FAMILY = 43,
        FONT_SIZE = 44,
        FONT_STRETCH = 45,
        FONT_STYLE = 46,
        FONT_WEIGHT = 47,
        HEIGHT = 48,
        LEFT = 49,
        LINE_HEIGHT = 50,
        MARGIN = 51,
        MARGIN_BOTTOM = 52,
        MARGIN_LEFT = 53,
        MARGIN_RIGHT = 54,
        MARGIN_TOP = 55,
        OVERFLOW = 56,
        PADDING = 57,
        PADDING_BOTTOM = 58,
        PADDING_LEFT = 59,
        PADDING_RIGHT = 60,
        PADDING_TOP = 61,
        PAGE_BREAK_AFTER = 62,
        POSITION = 63,
        RIGHT = 64,
        TABLE_LAYOUT = 65,
        TEXT_ALIGN = 66,
        TEXT_DECORATION = 67,
        TEXT_OVERFLOW = 68,
        TOP = 69,
        VERTICAL_ALIGN = 70,
        VISIBILITY = 71,
        WHITE_SPACE = 72,
        WIDTH = 73,
        WORD_BREAK = 74,
        WORD_WRAP = 75,
        Z_INDEX = 76,
    };
    static constexpr int kPropertyCount = 77;
    static constexpr int kStateCount = 5;
    // Declared value texts of one element: a row per interaction state (0 normal, 1 active, 2 focus,
    // 3 active and focus, 4 disabled), indexed by Property; null where nothing is declared.
    typedef const char* DeclarationTable[kStateCount][kPropertyCount];

    // Token kinds of the scanner (css_scanner.h); a byte that starts no token is its own kind (1..255).
    enum TokenKind : int32_t;
    struct Token;
    class Scanner;

    // Declared value texts of one rule set, shared by all of its selectors.
    typedef std::map<Property, std::string> Declarations;

    struct CombinedSelector;

    // One compound selector; in `rules` it is the subject and `next` leads to the compound on its left.
    struct Selector {
        std::string id;                               // lower-cased, without '#'; empty for any
        std::set<std::string> classes;                // lower-cased class names and ":pseudo" entries
        std::string tag;                              // lower-cased element name; empty for any
        boost::shared_ptr<Declarations> declarations; // set on records of `rules` only
        boost::shared_ptr<CombinedSelector> next;     // compound to the left, or empty

        void swap(Selector& other);
    };

    struct CombinedSelector {
        int32_t combinator = 0; // 0 descendant, 1 child ('>'), 2 adjacent sibling ('+')
        Selector selector;
    };

    // Walks up the document tree for matching; the first to_parent() of a fresh navigator stays put.
    class NodeNavigator {
    public:
        virtual ~NodeNavigator() = default;
        virtual NodeNavigator* clone() const = 0; // caller owns the copy
        virtual bool valid() const = 0;
        virtual bool to_parent() = 0;
        virtual std::string tag() const = 0;
        virtual std::string class_name() const = 0;
        virtual std::string id() const = 0;
    };

    CSS();
    // Parses `text` (errors end the parse silently) and expands shorthands; url()s resolve against base_dir.
    CSS(const std::string& text, const std::string& base_dir);
    virtual ~CSS();

    // Appends the rules of the scanner's text; true when the parse reached the end of the text.
    bool parse(Scanner& scanner);
    // Replaces the sheet by the file's rules; true when the file was read and parsed to its end.
    bool read_file(const std::string& path);
    // The whole text of a style file; false when it cannot be opened or read, or is too long to parse.
    static bool read_text(const std::string& path, std::string& text);
    // Expands the shorthand declarations of every rule in place.
    void expand_shorthands();

    // Clears `set` and fills it with the lower-cased class names and ":pseudo" entries of a class attribute.
    static void parse_class_list(const std::string& text, std::set<std::string>& set);

    // Writes the declarations of matching rules into the five state rows of `table`, lowest specificity
    // first.
    void match(DeclarationTable table, const char* tag, const char* id, const char* classes,
               NodeNavigator* navigator) const;
    // Empties `result` and fills it with the records matching the element in `state`, by ascending
    // specificity.
    void collect_matches(std::vector<const Selector*>& result, const char* tag, const char* id,
                         const char* classes, int state, NodeNavigator* navigator) const;

    // Decodes the CSS escapes of a token text.
    static std::string unescape(const std::string& text);
    // UTF-8 bytes of one code point (one to six bytes, values up to 2^31 - 1).
    static std::string encode_utf8(uint32_t code_point);

    // Reads the next token; when it has `kind`, copies its text to `out` and keeps the new offset.
    static bool accept(Scanner& scanner, uint32_t& offset, int32_t kind, std::string& out);
    static bool accept(Scanner& scanner, uint32_t& offset, int32_t kind);
    // Consumes one white-space token if there is one; always true.
    static bool skip_space(Scanner& scanner, uint32_t& offset);

    std::string base_dir;
    std::vector<Selector> rules;

    // Matching's index of `rules` by subject (css_match.cpp).
    struct MatchIndex;

private:
    // Holds the index made by the first match after `rules` was parsed into or resized; a record
    // changed in place after the sheet has matched is not seen. A copied sheet starts with the index of
    // its original, which serves it as long as its rules are the same records.
    class MatchIndexSlot {
    public:
        MatchIndexSlot() = default;
        MatchIndexSlot(const MatchIndexSlot& other) : index_(other.load()) {}
        MatchIndexSlot& operator=(const MatchIndexSlot&);
        std::shared_ptr<const MatchIndex> load() const;
        void store(std::shared_ptr<const MatchIndex> index) const;

    private:
        mutable std::shared_ptr<const MatchIndex> index_; // read and written with the atomic shared_ptr calls
    };

    // The index for the current `rules`, made now when the held one is missing or out of date.
    std::shared_ptr<const MatchIndex> match_index() const;

    MatchIndexSlot match_index_;
};

} // namespace qorhtml
