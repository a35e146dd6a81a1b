#include "template_variables.h"

#include <cstdio>
#include <cstring>

namespace panelscope {

namespace {

// Instructions whose first word is a variable name; each ends with its blank.
constexpr const char* kReaders[] = {"var ",  "varhtml ", "textvar ", "foreach ", "ifexist ", "ifnexist ",
                                    "ifeq ", "ifneq ",   "ifgt ",    "ifge ",    "iflt ",    "ifle "};
constexpr const char* kBarcodeVar = "barcodevar ";

// A name attribute's value is scanned on its own; values inside values can nest only a few times
// (each level needs another quote), the bound keeps the recursion small whatever the input.
constexpr int kMaxNesting = 8;

bool startsWith(const char* p, const char* end, const char* word)
{
    const size_t n = std::strlen(word);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
}

const char* skipBlanks(const char* p, const char* end)
{
    while (p < end && *p == ' ')
        ++p;
    return p;
}

// The word up to the next blank or '?'.
const char* wordEnd(const char* p, const char* end)
{
    while (p < end && *p != ' ' && *p != '?')
        ++p;
    return p;
}

void addName(std::set<std::string>& names, const char* begin, const char* end)
{
    // an instruction without a name gives none: an empty row would be no variable
    if (end > begin)
        names.emplace(begin, end);
}

// After "<?": the variable of a reading instruction, and where scanning goes on.
const char* instruction(std::set<std::string>& names, const char* p, const char* end)
{
    const char* q = nullptr;
    if (startsWith(p, end, kBarcodeVar)) {
        q = skipBlanks(p + std::strlen(kBarcodeVar), end);
        q = skipBlanks(wordEnd(q, end), end); // the barcode type
    } else {
        for (const char* word : kReaders)
            if (startsWith(p, end, word)) {
                q = skipBlanks(p + std::strlen(word), end);
                break;
            }
    }
    if (!q)
        return p;
    const char* name = wordEnd(q, end);
    addName(names, q, name);
    return name;
}

// At a blank inside a tag: the end of " name" and optional blanks before '=', or null.
const char* nameAttribute(const char* p, const char* end)
{
    if (!startsWith(p, end, " name"))
        return nullptr;
    const char* q = skipBlanks(p + 5, end);
    return q < end && *q == '=' ? q + 1 : nullptr;
}

bool scan(std::set<std::string>& names, const char* p, const char* end, int nesting);

// The value after "name=": quoted or up to a blank or '>'. Returns where scanning goes on.
const char* attributeValue(std::set<std::string>& names, const char* p, const char* end, int nesting)
{
    const char* from = p;
    const char* to;
    const char* next;
    if (p < end && (*p == '"' || *p == '\'')) {
        from = p + 1;
        to = static_cast<const char*>(std::memchr(from, *p, static_cast<size_t>(end - from)));
        if (!to)
            to = end;
        next = to < end ? to + 1 : end;
    } else {
        to = p;
        while (to < end && *to != ' ' && *to != '>')
            ++to;
        next = to;
    }
    std::set<std::string> inner;
    if (nesting < kMaxNesting)
        scan(inner, from, to, nesting + 1);
    if (inner.empty())
        addName(names, from, to); // the name of an input
    else
        names.insert(inner.begin(), inner.end());
    return next;
}

bool scan(std::set<std::string>& names, const char* p, const char* end, int nesting)
{
    long depth = 0;
    while (p < end) {
        if (*p == '<') {
            ++depth;
            if (p + 1 < end && p[1] == '?') {
                p = instruction(names, p + 2, end);
                continue;
            }
        } else if (*p == '>') {
            --depth;
        } else if (depth == 1) {
            if (const char* value = nameAttribute(p, end)) {
                p = attributeValue(names, value, end, nesting);
                continue;
            }
        }
        ++p;
    }
    if (depth != 0)
        std::fputs("Unmatched '<'/'>'\n", stderr);
    return depth == 0;
}

} // namespace

bool scan_template_variables(std::set<std::string>& names, const char* begin, const char* end)
{
    if (!begin || end < begin)
        return true;
    return scan(names, begin, end, 0);
}

void import_template_variables(std::map<std::string, std::string>& variables, const std::string& dialog_text)
{
    std::string text = dialog_text;
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    std::set<std::string> names;
    scan_template_variables(names, text.data(), text.data() + text.size());
    for (const std::string& name : names)
        variables.emplace(name, std::string());
}

} // namespace panelscope
