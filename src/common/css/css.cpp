// A style sheet's records, and reading a style file's text (parsing is in css_parser.cpp).
#include "common/css/css.h"

#include <cstdio>

namespace qorhtml {

namespace {

constexpr size_t kMaxSheetBytes = 0x7FFFFFFF;

} // namespace

void CSS::Selector::swap(Selector& other)
{
    id.swap(other.id);
    classes.swap(other.classes);
    tag.swap(other.tag);
    declarations.swap(other.declarations);
    next.swap(other.next);
}

CSS::CSS() = default;

CSS::~CSS() = default;

bool CSS::read_text(const std::string& path, std::string& text)
{
    text.clear();
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char chunk[4096];
    size_t got;
    // Scanner offsets are 32-bit: a longer text could never parse to its end, so reading stops
    // there (a device such as /dev/zero must not fill the memory).
    bool tooLong = false;
    while (!tooLong && (got = fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, got);
        tooLong = text.size() > kMaxSheetBytes;
    }
    // A path that opens but cannot be read (a directory) is no style sheet.
    bool unreadable = tooLong || ferror(file) != 0;
    fclose(file);
    return !unreadable;
}

} // namespace qorhtml
