#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace qorhtml {

// The byte source of the Netpbm readers: a file or a memory block, read forwards.
// The text readers below take one byte at a time through `read`; the end is
// reached when `read` delivers no byte.
class PAM_IO {
public:
    // Size of the buffers the text readers fill (a field or line of 255 bytes does not fit).
    static constexpr int kFieldSize = 256;

    virtual ~PAM_IO() = default;
    // Copies up to count bytes into buffer; the number delivered, -1 without a source.
    virtual int read(void* buffer, int count) = 0;
    // Moves to offset from the start (origin 0), the current place (1) or the end (2); 0, or -1.
    virtual int seek(long offset, int origin) = 0;
    // True once a read asked for more than was left (or without a source).
    virtual bool eof() const = 0;
    // Bytes left to read, or -1 when the source cannot tell; readers check it before they
    // allocate a raster, so a short input cannot make them allocate for a large one.
    virtual std::int64_t available() const = 0;

    // The next byte with comments removed ("#" up to and including the next newline); -1 at the end.
    int getc();
    // The next white-space separated field with comments removed, NUL-terminated in `field`
    // (kFieldSize bytes); the white space after it is consumed. Its length; -1 when the end
    // comes first; 0 when the field reaches 255 bytes (it is then cut there).
    int token(char* field);
    // token without comment removal.
    int raw_token(char* field);
    // The next byte that is not white space (no comment removal); -1 at the end.
    int getc_nonspace();
    // One line without its newline (nor a carriage return right before it), NUL-terminated
    // in `line` (kFieldSize bytes). Its length; -1 when the end comes before any byte; 0 for
    // an empty line and when 255 bytes come without a newline (the rest stays unread).
    int getline(char* line);

private:
    int next_byte();
    int read_field(char* out, bool comments);
};

// A file opened with mode "rb", closed with the object.
class PAM_File : public PAM_IO {
public:
    explicit PAM_File(const std::string& path);
    ~PAM_File() override;
    PAM_File(const PAM_File&) = delete;
    PAM_File& operator=(const PAM_File&) = delete;

    bool is_open() const { return file_ != nullptr; }
    int read(void* buffer, int count) override;
    int seek(long offset, int origin) override;
    bool eof() const override;
    std::int64_t available() const override;

private:
    std::FILE* file_ = nullptr;
};

// A memory block the caller keeps alive; nothing is copied. Reading exactly up to the last
// byte leaves eof() false; asking for more than is left sets it.
class PAM_Memory : public PAM_IO {
public:
    PAM_Memory(const void* data, std::size_t size);

    int read(void* buffer, int count) override;
    int seek(long offset, int origin) override;
    bool eof() const override { return atEnd_; }
    std::int64_t available() const override { return end_ - current_; }

private:
    const unsigned char* begin_;
    const unsigned char* current_;
    const unsigned char* end_;
    bool atEnd_ = false;
};

} // namespace qorhtml
