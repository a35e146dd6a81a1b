/*
 * Parses header text out of a byte source that is either a stdio file or a memory block. The text
 * readers pull single bytes through the virtual read, so both sources parse alike and nothing is
 * buffered ahead here. A caller can therefore go from header fields straight to a bulk read of the
 * raster on the same object.
 */
#include "common/image/pam_io.h"

#include "common/base/string_helpers.h"

#include <cstring>
#include <sys/stat.h>

namespace qorhtml {

namespace {

// isspace in the "C" locale; -1 (the end) is none
bool isSpace(int c)
{
    return c >= 0 && isCSpace(static_cast<char>(c));
}

} // namespace

int PAM_IO::next_byte()
{
    // Unsigned, so that a 0xFF byte comes back as 255 and not as the -1 of the end.
    unsigned char c = 0;
    return read(&c, 1) == 1 ? c : -1;
}

int PAM_IO::getc()
{
    int c = next_byte();
    // a comment does not separate what stands on both sides of it
    while (c == '#') {
        do
            c = next_byte();
        while (c != -1 && c != '\n');
        if (c == -1)
            return -1;
        // The newline goes with the comment: "12#a\n34" yields 1, 2, 3, 4, one field for token.
        // The outer loop takes comments that follow each other directly.
        c = next_byte();
    }
    return c;
}

int PAM_IO::read_field(char* out, bool comments)
{
    int c;
    do
        c = comments ? getc() : next_byte();
    while (isSpace(c));
    if (c == -1) {
        out[0] = '\0';
        return -1;
    }
    int n = 0;
    while (c != -1 && !isSpace(c)) {
        out[n++] = static_cast<char>(c);
        // Leaves room for the NUL. A complete field has at least one byte, so 0 can only mean a
        // cut; the next call continues inside the same field.
        if (n == kFieldSize - 1) {
            out[n] = '\0';
            return 0;
        }
        c = comments ? getc() : next_byte();
    }
    out[n] = '\0';
    return n;
}

int PAM_IO::token(char* field)
{
    return read_field(field, true);
}

int PAM_IO::raw_token(char* field)
{
    return read_field(field, false);
}

int PAM_IO::getc_nonspace()
{
    int c;
    do
        c = next_byte();
    while (isSpace(c));
    return c;
}

int PAM_IO::getline(char* line)
{
    int n = 0;
    int c = next_byte();
    if (c == -1) {
        line[0] = '\0';
        return -1;
    }
    while (c != -1 && c != '\n') {
        line[n++] = static_cast<char>(c);
        if (n == kFieldSize - 1) {
            line[n] = '\0';
            return 0;
        }
        c = next_byte();
    }
    // A line of only "\r\n" thus has length 0; a carriage return at the end of the data stays.
    if (c == '\n' && n > 0 && line[n - 1] == '\r')
        --n;
    line[n] = '\0';
    return n;
}

PAM_File::PAM_File(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}

PAM_File::~PAM_File()
{
    if (file_)
        std::fclose(file_);
}

int PAM_File::read(void* buffer, int count)
{
    if (!file_)
        return -1;
    if (count <= 0)
        return 0;
    return static_cast<int>(std::fread(buffer, 1, std::size_t(count), file_));
}

int PAM_File::seek(long offset, int origin)
{
    if (!file_)
        return -1;
    return std::fseek(file_, offset, origin);
}

bool PAM_File::eof() const
{
    return !file_ || std::feof(file_);
}

std::int64_t PAM_File::available() const
{
    if (!file_)
        return 0;
    struct stat st;
    const long at = std::ftell(file_);
    // Pipes and the like have no meaningful size, hence -1.
    if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode) || at < 0)
        return -1;
    return st.st_size > at ? std::int64_t(st.st_size) - at : 0;
}

PAM_Memory::PAM_Memory(const void* data, std::size_t size)
    : begin_(static_cast<const unsigned char*>(data)), current_(begin_), end_(begin_ ? begin_ + size : begin_)
{
}

int PAM_Memory::read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    std::size_t n = std::size_t(count);
    const std::size_t left = std::size_t(end_ - current_);
    // With 4 bytes left, a request for 10 delivers 4 and sets the end flag; a request for 4 does
    // not.
    if (n > left) {
        n = left;
        atEnd_ = true;
    }
    if (n)
        std::memcpy(buffer, current_, n);
    current_ += n;
    return static_cast<int>(n);
}

int PAM_Memory::seek(long offset, int origin)
{
    const unsigned char* from;
    switch (origin) {
    case 0:
        from = begin_;
        break;
    case 1:
        from = current_;
        break;
    case 2:
        from = end_;
        break;
    default:
        return -1;
    }
    atEnd_ = false;
    // in offsets from the start, so that no pointer outside the block is formed
    const long long size = end_ - begin_;
    long long target = (from - begin_) + static_cast<long long>(offset);
    if (target < 0)
        target = 0;
    // In a 10-byte block at position 6, seek(7, 1) aims at 13, stops at 10 and still returns 0;
    // landing exactly on 10 leaves eof() false.
    if (target > size) {
        target = size;
        atEnd_ = true;
    }
    current_ = begin_ + target;
    return 0;
}

} // namespace qorhtml
