/*
 * Checks that reading a whole file returns its exact bytes when they fit an inclusive limit, and
 * otherwise returns false with an empty output string.
 */
#include "common/fs/read_file.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

TEST(ReadWholeFile, ReadsBytesUpToTheLimit)
{
    qortest::TempDir dir;
    // The explicit length is needed: built from the literal alone, the string would stop at the
    // zero byte and hold just "a".
    const std::string bytes("a\0b\r\n\xff", 6);
    const std::string path = dir.write("f.bin", bytes);
    struct Case {
        std::string path;
        size_t limit;
        bool ok;
        std::string text;
    };
    const Case cases[] = {
        {path, 6, true, bytes},
        {path, 100, true, bytes},
        {path, 5, false, ""}, // one byte too many
        {dir.write("empty", ""), 0, true, ""},
        {dir.path() + "/missing", 100, false, ""},
        {dir.path(), 100, false, ""}, // a folder
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Starting with old content shows that success replaces it and failure clears it.
        std::string text = "stale";
        EXPECT_EQ(qorhtml::readWholeFile(cases[i].path, text, cases[i].limit), cases[i].ok) << "case " << i;
        EXPECT_EQ(text, cases[i].text) << "case " << i;
    }
}

TEST(ReadWholeFile, RefusesANamedPipeWithoutWaitingForAWriter)
{
    qortest::TempDir dir;
    const std::string path = dir.path() + "/pipe";
    // No writer ever opens this pipe, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string text;
    EXPECT_FALSE(qorhtml::readWholeFile(path, text, 100));
}

TEST(ReadWholeFile, ReadsFilesLargerThanOneBuffer)
{
    qortest::TempDir dir;
    const std::string big(300000, 'x');
    std::string text;
    EXPECT_TRUE(qorhtml::readWholeFile(dir.write("big", big), text, big.size()));
    EXPECT_EQ(text.size(), big.size());
}

} // namespace
