// The Netpbm byte sources and their text readers.
#include "common/image/pam_io.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

using qorhtml::PAM_File;
using qorhtml::PAM_IO;
using qorhtml::PAM_Memory;

namespace {

// Reading exactly to the last byte leaves the end flag clear; asking for more sets it; a
// seek clears it and clamps to the block, setting it again when clamped at the end.
TEST(PamMemory, EndFlagAndSeek)
{
    // Seek origins here are 0 for the start, 1 for the current position and 2 for the end. After
    // seek(2, 0) four of the six bytes remain, so a request for 8 returns 4 and sets the flag
    // again.
    const std::string data = "abcdef";
    PAM_Memory in(data.data(), data.size());
    char buffer[8] = {};
    EXPECT_EQ(in.read(buffer, 6), 6);
    EXPECT_FALSE(in.eof());
    EXPECT_EQ(in.available(), 0);
    EXPECT_EQ(in.read(buffer, 1), 0);
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(in.seek(2, 0), 0);
    EXPECT_FALSE(in.eof());
    EXPECT_EQ(in.read(buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(in.seek(-2, 2), 0);
    EXPECT_EQ(in.read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    // The position is 6 at this point. Moving back 100 clamps to 0, which makes the whole block
    // available again; moving forward 100 then clamps to 6.
    EXPECT_EQ(in.seek(-100, 1), 0);
    EXPECT_EQ(in.available(), 6);
    EXPECT_EQ(in.seek(100, 1), 0);
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(in.available(), 0);
    // An unknown origin is refused with -1, whereas an offset out of range is clamped and still
    // returns 0.
    EXPECT_EQ(in.seek(0, 3), -1);

    PAM_Memory empty(nullptr, 0);
    EXPECT_EQ(empty.read(buffer, 1), 0);
    EXPECT_TRUE(empty.eof());
}

// A file that did not open answers -1 to read and seek, unlike an exhausted source, whose read
// gives 0. It also reports the end, so a loop that runs until eof() stops.
TEST(PamFile, MissingFileAndSize)
{
    PAM_File missing("/nonexistent/picture.pgm");
    char c = 0;
    EXPECT_FALSE(missing.is_open());
    EXPECT_EQ(missing.read(&c, 1), -1);
    EXPECT_EQ(missing.seek(0, 0), -1);
    EXPECT_TRUE(missing.eof());

    qortest::TempDir dir;
    PAM_File file(dir.write("p.pgm", "P5 1 1 255\n\x07"));
    // The text is 11 header bytes plus one pixel byte. available() counts what is left, so reading
    // the two magic bytes takes it from 12 to 10.
    EXPECT_EQ(file.available(), 12);
    char magic[2];
    EXPECT_EQ(file.read(magic, 2), 2);
    EXPECT_EQ(file.available(), 10);
    EXPECT_FALSE(file.eof());
}

// One reader call after another over one text; each row: the call, its result, the text.
TEST(PamIO, TextReaders)
{
    enum Call { Getc, Token, RawToken, Nonspace, Getline };
    struct Step {
        Call call;
        int result;
        std::string text; // the field or line, or the character for Getc and Nonspace
    };
    struct Case {
        std::string input;
        std::vector<Step> steps;
    };
    const std::string field255(255, 'x');
    // Token drops a comment together with its newline, so "1#x\n2" joins into "12", while RawToken
    // keeps "1#x". Token also consumes the one separator after a field, which is why Getc then
    // sees '7'. A field or line that reaches 255 characters returns 0 and the next call continues
    // from there; Getline returns 0 for an empty line too, so the text tells the two apart.
    const Case cases[] = {
        {"# c\n#d\nAB", {{Getc, 'A', ""}, {Getc, 'B', ""}, {Getc, -1, ""}}},
        {"1#x\n2 3", {{Token, 2, "12"}, {Token, 1, "3"}, {Token, -1, ""}}},
        {"1#x\n2 3", {{RawToken, 3, "1#x"}, {RawToken, 1, "2"}}},
        {"  \t\n 42\n7", {{Token, 2, "42"}, {Getc, '7', ""}}},
        {"# only a comment", {{Token, -1, ""}}},
        {field255 + "x y", {{Token, 0, field255}, {Token, 1, "x"}, {Token, 1, "y"}}},
        {"  x", {{Nonspace, 'x', ""}, {Nonspace, -1, ""}}},
        {"#x", {{Nonspace, '#', ""}}},
        {"ab\r\n\ncd", {{Getline, 2, "ab"}, {Getline, 0, ""}, {Getline, 2, "cd"}, {Getline, -1, ""}}},
        {"a\rb\n", {{Getline, 3, "a\rb"}}},
        {field255 + "z\nq", {{Getline, 0, field255}, {Getline, 1, "z"}, {Getline, 1, "q"}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The steps of a case share one source, so each call starts where the previous one
        // stopped.
        PAM_Memory in(cases[i].input.data(), cases[i].input.size());
        for (std::size_t k = 0; k < cases[i].steps.size(); ++k) {
            const Step& s = cases[i].steps[k];
            // Left uninitialised on purpose of the check: the readers must terminate it even when
            // they return -1, because it is copied into text either way.
            char buffer[PAM_IO::kFieldSize];
            int got = 0;
            std::string text;
            switch (s.call) {
            case Getc:
                got = in.getc();
                break;
            case Nonspace:
                got = in.getc_nonspace();
                break;
            case Token:
                got = in.token(buffer);
                text = buffer;
                break;
            case RawToken:
                got = in.raw_token(buffer);
                text = buffer;
                break;
            case Getline:
                got = in.getline(buffer);
                text = buffer;
                break;
            }
            EXPECT_EQ(got, s.result) << "case " << i << " step " << k;
            EXPECT_EQ(text, s.text) << "case " << i << " step " << k;
        }
    }
}

} // namespace
