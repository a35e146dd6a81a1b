#include "../ask_recorder.h"
#include "support/test_support.h"
#include "viewer/files/dialog_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string>

using namespace panelscope;

namespace {

void setMtime(const std::string& path, int64_t seconds)
{
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::string currentDirectory()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

TEST(DialogFiles, ReadHtmlFile)
{
    qortest::TempDir dir;
    const std::string page = dir.write("page.html", std::string("<p>a\0b</p>\r\n", 13));
    qortest::AskRecorder ask;
    std::string text = "old";
    EXPECT_TRUE(read_html_file(page, false, text, ask));
    EXPECT_EQ(text, std::string("<p>a\0b</p>\r\n", 13)); // binary: no translation, NUL kept
    EXPECT_TRUE(ask.shown.empty());

    const std::string missing = dir.path() + "/missing.html";
    EXPECT_FALSE(read_html_file(missing, false, text, ask));
    EXPECT_EQ(text, "");
    ASSERT_EQ(ask.shown.size(), 1u);
    EXPECT_EQ(ask.shown[0], "alert: Failed to open " + missing + ": No such file or directory");
    EXPECT_FALSE(read_html_file(missing, true, text, ask)); // quiet: no alert
    EXPECT_EQ(ask.shown.size(), 1u);

    std::string plain;
    EXPECT_TRUE(read_text_file(page, plain));
    EXPECT_FALSE(read_text_file(missing, plain));
    EXPECT_TRUE(file_readable(page));
    EXPECT_FALSE(file_readable(missing));
}

// What a dialog path from the command port must not do: hang the viewer on a pipe or fill its memory.
TEST(DialogFiles, PipesAndHugeFilesAreRefusedAtOnce)
{
    qortest::TempDir dir;
    const std::string fifo = dir.path() + "/fifo.html";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.path() + "/huge.html";
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxDialogFileBytes) + 1), 0); // sparse: nothing written
    ::close(fd);

    qortest::AskRecorder ask;
    std::string text;
    EXPECT_FALSE(read_html_file(fifo, false, text, ask));
    EXPECT_FALSE(read_html_file(huge, false, text, ask));
    EXPECT_EQ(ask.alerts(), (std::vector<std::string>{"Failed to open " + fifo + ": Not a regular file",
                                                      "Failed to open " + huge + ": File too large"}));
    EXPECT_TRUE(text.empty());
}

TEST(DialogFiles, DialogMtime)
{
    qortest::TempDir dir;
    const std::string page = dir.write("dlg/page.html", "x");
    setMtime(page, 1000);
    EXPECT_EQ(dialog_mtime(page), 1000);
    const std::string data = dir.write("dlg/page.dat", "[value]\n");
    setMtime(data, 234);
    EXPECT_EQ(dialog_mtime(page), 1234);
    EXPECT_EQ(dialog_mtime(dir.path() + "/dlg/none.html"), 0);
    EXPECT_EQ(dialog_mtime(""), 0);

    // two current times overflow an int; the stamp is 64 bits
    setMtime(page, INT_MAX);
    setMtime(data, INT_MAX);
    EXPECT_EQ(dialog_mtime(page), int64_t{INT_MAX} * 2);

    // the test data is the path up to its last '.', even inside a directory name, or the whole path
    const std::string inDotDir = dir.write("d.old/page", "x");
    setMtime(inDotDir, 10);
    setMtime(dir.write("d.dat", ""), 5);
    EXPECT_EQ(dialog_mtime(inDotDir), 15);

    // a path without any '.' (relative, since the temporary folder's own name may hold one)
    setMtime(dir.write("page", "x"), 10);
    setMtime(dir.write("page.dat", ""), 7);
    const std::string cwd = currentDirectory();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const int64_t stamp = dialog_mtime("page");
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(stamp, 17);
}

} // namespace
