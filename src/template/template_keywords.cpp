#include "common/base/encoding.h"
#include "common/base/html_escape.h"
#include "common/base/string_helpers.h"
#include "common/catalog.h"
#include "common/fs/path.h"
#include "ipc/json.h"
#include "template/ext_context.h"
#include "template/handler_registry.h"
#include "template/html_substitute.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qorhtml {

namespace {

using Values = std::map<std::string, std::string>;

// What opening one included file counts against the work allowance, besides its length.
constexpr size_t kIncludeWork = 4096;

// Blank and the bytes 0x09 to 0x0D.
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The variant text a handler was registered with; "" for none.
const char* variant(void* data)
{
    return data ? static_cast<const char*>(data) : "";
}

const std::string* findValue(const Values& values, const std::string& name)
{
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

std::string valueOrEmpty(const Values& values, const std::string& name)
{
    const std::string* value = findValue(values, name);
    return value ? *value : std::string();
}

// Reads the tokens of an argument text one after another: a token runs to the next white space, the
// next one starts at the first byte after it that is not white space.
class Tokens {
public:
    explicit Tokens(const std::string& text) : text_(text) {}

    std::string next()
    {
        size_t end = pos_;
        while (end < text_.size() && !isSpace(text_[end]))
            ++end;
        std::string token = text_.substr(pos_, end - pos_);
        pos_ = end;
        while (pos_ < text_.size() && isSpace(text_[pos_]))
            ++pos_;
        return token;
    }
    // What follows the last token read.
    std::string rest() const { return text_.substr(pos_); }

private:
    const std::string& text_;
    size_t pos_ = 0;
};

// A backslash keeps the next byte as it is; other parentheses become angle brackets, so that
// "(?var x?)" is an instruction of the next pass.
std::string fragment(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            if (++i < text.size())
                out += text[i];
        } else if (c == '(') {
            out += '<';
        } else if (c == ')') {
            out += '>';
        } else {
            out += c;
        }
    }
    return out;
}

// The default text of "text" and "textvar": parentheses become angle brackets, backslashes stay.
std::string defaultText(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (c == '(')
            c = '<';
        else if (c == ')')
            c = '>';
    }
    return out;
}

// The integer of a text as C's atoi reads it (white space, sign, digits), saturated to 32 bits as
// on the terminal, and without reading digits once the result is saturated.
int32_t toInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t magnitude = 0;
    const int64_t cap = negative ? -int64_t(INT32_MIN) : int64_t(INT32_MAX);
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude >= cap) {
            magnitude = cap;
            break;
        }
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// Where "text" and "textvar" split key and default: the first blank, tab, carriage return or line feed.
size_t defaultSeparator(const std::string& args)
{
    return args.find_first_of(" \t\r\n");
}

const Catalog& catalogOf(void* data)
{
    // Callers always hand a catalog; a missing one reads as a catalog with nothing loaded.
    static Catalog* const none = new Catalog;
    return data ? *static_cast<Catalog*>(data) : *none;
}

bool keywordVar(void*, const std::string& args, Values& values, std::string& out, std::string&, std::string&,
                const ExtContext*)
{
    if (const std::string* value = findValue(values, args)) {
        out = *value;
        html_escape(out);
    }
    return true;
}

bool keywordVarHtml(void*, const std::string& args, Values& values, std::string& out, std::string&,
                    std::string&, const ExtContext* ctx)
{
    if (ctx && ctx->isAppMode && ctx->isAppMode(ctx->user))
        return true;
    out = valueOrEmpty(values, args);
    return true;
}

bool keywordText(void* data, const std::string& args, Values&, std::string& out, std::string&, std::string&,
                 const ExtContext*)
{
    const Catalog& catalog = catalogOf(data);
    const size_t p = defaultSeparator(args);
    if (p == std::string::npos)
        out = catalog.get(args);
    else
        out = catalog.get2(args.substr(0, p), defaultText(args.substr(p)));
    return true;
}

bool keywordTextVar(void* data, const std::string& args, Values& values, std::string& out, std::string& err,
                    std::string&, const ExtContext*)
{
    const Catalog& catalog = catalogOf(data);
    const size_t p = defaultSeparator(args);
    if (p == std::string::npos) {
        if (const std::string* key = findValue(values, args)) {
            if (!chargeSubstitutionWork(key->size())) {
                err = kSubstitutionWorkError;
                return false;
            }
            out = catalog.get(*key);
        }
        return true;
    }
    const std::string fallback = defaultText(args.substr(p));
    const std::string* key = findValue(values, args.substr(0, p));
    if (key && !chargeSubstitutionWork(key->size())) {
        err = kSubstitutionWorkError;
        return false;
    }
    out = key ? catalog.get2(*key, fallback) : fallback;
    return true;
}

bool keywordBarcodeVar(void*, const std::string& args, Values& values, std::string& out, std::string&,
                       std::string&, const ExtContext*)
{
    std::vector<std::string> words;
    splitWords(words, args);
    if (words.size() < 2)
        return false;
    const std::string* value = findValue(values, words[1]);
    if (!value)
        return true;
    out = "<?barcode " + words[0] + " " + encodeURIComponent(*value);
    for (size_t i = 2; i < words.size(); ++i)
        out += " " + words[i];
    out += "?>";
    return true;
}

bool keywordIfExist(void* data, const std::string& args, Values& values, std::string& out, std::string&,
                    std::string&, const ExtContext*)
{
    Tokens tokens(args);
    const bool exists = findValue(values, tokens.next()) != nullptr;
    const bool wantMissing = variant(data)[0] == '1';
    if (exists != wantMissing)
        out = fragment(tokens.rest());
    return true;
}

bool keywordIfEmpty(void* data, const std::string& args, Values& values, std::string& out, std::string&,
                    std::string&, const ExtContext*)
{
    Tokens tokens(args);
    const std::string* value = findValue(values, tokens.next());
    const bool empty = !value || value->empty();
    const bool wantFilled = variant(data)[0] == '1';
    if (empty != wantFilled)
        out = fragment(tokens.rest());
    return true;
}

bool keywordCompare(void* data, const std::string& args, Values& values, std::string& out, std::string&,
                    std::string&, const ExtContext*)
{
    Tokens tokens(args);
    const std::string* value = findValue(values, tokens.next());
    const std::string comparand = percentDecode(tokens.next());
    // Byte strings, never numbers: unsigned bytes up to the shorter length, then the lengths.
    static const std::string missing;
    const int order = (value ? *value : missing).compare(comparand);
    const char* relation = variant(data);
    bool holds;
    if (relation[0] == '<')
        holds = relation[1] == '=' ? order <= 0 : order < 0;
    else if (relation[0] == '>')
        holds = relation[1] == '=' ? order >= 0 : order > 0;
    else if (relation[0] == '!' && relation[1] == '=')
        holds = order != 0;
    else
        holds = order == 0;
    if (holds)
        out = fragment(tokens.rest());
    return true;
}

bool keywordIfIn(void* data, const std::string& args, Values& values, std::string& out, std::string& err,
                 std::string&, const ExtContext*)
{
    Tokens tokens(args);
    const std::string* value = findValue(values, tokens.next());
    const int32_t low = toInt(tokens.next());
    const int32_t high = toInt(tokens.next());
    if (value && !chargeSubstitutionWork(value->size())) {
        err = kSubstitutionWorkError;
        return false;
    }
    bool inside = false;
    if (value) {
        const int32_t n = toInt(*value);
        inside = n >= std::min(low, high) && n <= std::max(low, high);
    }
    const bool wantOutside = variant(data)[0] == '!';
    if (inside != wantOutside)
        out = fragment(tokens.rest());
    return true;
}

// The item of a repetition, split once: literal pieces and placeholders ("[]" or "[key]"), each
// distinct placeholder with a slot of its own, so that a row looks each one up once.
struct RepetitionItem {
    struct Piece {
        std::string literal;
        int slot = -1; // the placeholder's slot, -1 for a literal
    };
    std::vector<Piece> pieces;
    std::vector<std::string> keys; // per slot: the bytes between the brackets ("" for the whole element)
    size_t size = 0;               // the item's length, what a row is charged besides its output
};

// Placeholders are found from left to right: the next "[", then the next "]" after it.
RepetitionItem splitItem(const std::string& item)
{
    RepetitionItem split;
    split.size = item.size();
    std::map<std::string, int> slots;
    size_t pos = 0;
    for (;;) {
        const size_t open = item.find('[', pos);
        const size_t close = open == std::string::npos ? open : item.find(']', open);
        if (close == std::string::npos)
            break;
        if (open > pos)
            split.pieces.push_back({item.substr(pos, open - pos), -1});
        // the bytes between the brackets, zero bytes included
        const auto known = slots.emplace(item.substr(open + 1, close - open - 1), int(split.keys.size()));
        if (known.second)
            split.keys.push_back(known.first->first);
        split.pieces.push_back({std::string(), known.first->second});
        pos = close + 1;
    }
    if (pos < item.size())
        split.pieces.push_back({item.substr(pos), -1});
    return split;
}

// What one row costs against the work allowance besides its item and the bytes it adds: a list of
// empty elements adds nothing, yet each row walks the whole item.
constexpr size_t kRowWork = 16;

// Appends one row of a repetition: the item with every placeholder replaced by the element's text
// for its key (the whole element for "[]"; a missing member, or an element that is not an object,
// "null"), HTML-escaped. The row is charged to the work allowance; false, with err set, when the
// allowance or the size limit runs out. `texts` holds the row's placeholder texts, one per slot.
bool appendRow(std::string& out, const RepetitionItem& item, const qoripc::JSObject& element,
               std::vector<std::string>& texts, std::string& err)
{
    size_t work = kRowWork + item.size;
    texts.resize(item.keys.size());
    for (size_t slot = 0; slot < item.keys.size(); ++slot) {
        std::string& text = texts[slot];
        const std::string& key = item.keys[slot];
        if (key.empty()) {
            text = element.getString();
        } else if (element.getKind() == qoripc::JSObject::kObject) {
            auto member = element.members.find(key);
            text = member == element.members.end() ? "null" : member->second.getString();
        } else {
            text = "null";
        }
        html_escape(text);
        work += text.size();
    }
    if (!chargeSubstitutionWork(work)) {
        err = kSubstitutionWorkError;
        return false;
    }
    for (const RepetitionItem::Piece& piece : item.pieces) {
        out += piece.slot < 0 ? piece.literal : texts[size_t(piece.slot)];
        if (out.size() > kMaxSubstitutionGrowth) {
            err = kSubstitutionSizeError;
            return false;
        }
    }
    return true;
}

bool keywordForEach(void*, const std::string& args, Values& values, std::string& out, std::string& err,
                    std::string&, const ExtContext*)
{
    std::vector<std::string> parts;
    split(parts, args, '|', false);
    if (parts.size() != 4 && parts.size() != 5)
        return false;
    qoripc::JSObject list;
    if (const std::string* value = findValue(values, trim(parts[0]))) {
        if (!chargeSubstitutionWork(value->size())) {
            err = kSubstitutionWorkError;
            return false;
        }
        list.parse(value->c_str()); // what the parse leaves counts, not its result
    }
    if (list.getKind() != qoripc::JSObject::kArray || list.elements.empty()) {
        if (parts.size() == 5)
            out = fragment(parts[4]);
        return true;
    }
    const RepetitionItem item = splitItem(fragment(parts[2]));
    std::vector<std::string> texts;
    out = fragment(parts[1]);
    for (const qoripc::JSObject& element : list.elements) {
        if (!appendRow(out, item, element, texts, err)) {
            out.clear();
            return false;
        }
    }
    out += fragment(parts[3]);
    return true;
}

bool keywordInclude(void*, const std::string& args, Values&, std::string& out, std::string& err, std::string&,
                    const ExtContext* ctx)
{
    const std::string base =
        ctx && ctx->version > 3 && ctx->getConfigDir ? ctx->getConfigDir(ctx->user) : currentDir();
    const std::string path = joinPath(base, args);
    err = "URL not found: " + path;
    if (base.empty() || args.find('\0') != std::string::npos)
        return false;
    if (!chargeSubstitutionWork(kIncludeWork)) {
        err = kSubstitutionWorkError;
        return false;
    }
    // Only files inside the configuration directory: the joined name is normalised, its symbolic
    // links resolved, and what then lies outside (compared by whole path parts) is not found.
    const std::string root = realPath(base);
    const std::string file = realPath(path);
    if (root.empty() || file.empty() || !isWithin(file, root))
        return false;
    // Not blocking on a pipe, and only plain files: a device or a pipe could deliver without end.
    // The resolved name has no link left; one put in its place meanwhile is not followed.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    err.clear();
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0 && !chargeSubstitutionWork(static_cast<size_t>(n))) {
            out.clear();
            err = kSubstitutionWorkError;
            ::close(fd);
            return false;
        }
        if (n > 0)
            out.append(chunk, static_cast<size_t>(n));
        if (out.size() > kMaxSubstitutionGrowth) {
            out.clear();
            err = kSubstitutionSizeError;
            ::close(fd);
            return false;
        }
        if (n < static_cast<ssize_t>(sizeof chunk))
            break;
    }
    ::close(fd);
    return true;
}

struct Builtin {
    const char* name;
    ScriptHandler handler;
    const char* data;
    bool useCallerData;
};

const Builtin kBuiltins[] = {
    {"var", keywordVar, nullptr, false},
    {"varhtml", keywordVarHtml, nullptr, false},
    {"text", keywordText, nullptr, true},
    {"textvar", keywordTextVar, nullptr, true},
    {"barcodevar", keywordBarcodeVar, nullptr, false},
    {"ifexist", keywordIfExist, nullptr, false},
    {"ifnexist", keywordIfExist, "1", false},
    {"iflt", keywordCompare, "<", false},
    {"ifle", keywordCompare, "<=", false},
    {"ifeq", keywordCompare, "=", false},
    {"ifge", keywordCompare, ">=", false},
    {"ifgt", keywordCompare, ">", false},
    {"ifneq", keywordCompare, "!=", false},
    {"ifz", keywordIfEmpty, nullptr, false},
    {"ifn", keywordIfEmpty, "1", false},
    {"ifin", keywordIfIn, "", false},
    {"ifnotin", keywordIfIn, "!", false},
    {"foreach", keywordForEach, nullptr, false},
    {"include", keywordInclude, nullptr, false},
};

} // namespace

void addBuiltinKeywords(HandlerMap& handlers)
{
    for (const Builtin& b : kBuiltins) {
        ScriptHandlerEntry& entry = handlers[b.name];
        entry.handler = b.handler;
        entry.data = const_cast<char*>(b.data);
        entry.useCallerData = b.useCallerData;
    }
}

} // namespace qorhtml
