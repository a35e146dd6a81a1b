/*
 * Draws signatures into a SignatureInputState, asks its value() for a capture file and checks the
 * path, permissions and contents of what lands on disk. The image tests hand the PNG, TIFF or PPM
 * file to external tools and compare what those read with the bitmap from render() or with the
 * grabbed pixels. The other tests cover the choice of folder, links at the file's name, cleanup at
 * process end and logged failures. The fixture must set XDG_RUNTIME_DIR and TMPDIR before a folder
 * is asked for. Both variables belong to the whole process, as does the remembered fallback
 * folder, so these tests can't share a process in parallel threads.
 */
#include "common/image/mono_bitmap.h"
#include "gui/signature/signature_files.h"
#include "gui/signature/signature_input_state.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using qorgui::CaptureGeometry;
using qorgui::SignatureInputState;

// Permission bits without the file type, or -1 when nothing is there. It uses lstat, so a link
// reports its own mode and can't pass for the file it points to.
int modeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// With lstat a link to a regular file gives false, which is how the link test tells a replaced
// link from one that was written through.
bool isRegular(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Names of everything in a directory, hidden files included, so a temporary file left behind would
// show up. A directory that doesn't exist gives an empty list, the same as an empty one.
std::vector<std::string> entries(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(dir);
    }
    // readdir promises no order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// The bitmap as rows of '#' (ink) and '.'.
std::string art(const qorhtml::MonoBitmap& bitmap)
{
    std::string out;
    // Each row ends in a newline, so row y starts at y * (width + 1) in the text; the PNG test
    // relies on this to cut out one row.
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x)
            out += bitmap.getPixel(x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

// A PBM (P4) as the same art: 1 is black.
std::string pbmArt(const std::string& pbm)
{
    std::istringstream in(pbm);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    // A single whitespace byte stands between the height and the pixel data. It is taken with
    // get() because skipping whitespace would also swallow pixel bytes that look like blanks.
    in.get();
    if (magic != "P4" || w <= 0 || h <= 0)
        return "not a raw PBM";
    const std::string data = pbm.substr(size_t(in.tellg()));
    // Rows are padded to whole bytes: 50 pixels take (50 + 7) / 8 = 7 bytes, the last one with 6
    // unused bits.
    const size_t rowBytes = size_t(w + 7) / 8;
    if (data.size() < rowBytes * size_t(h))
        return "short PBM";
    std::string out;
    // Pixels run from the high bit of a byte downwards: x = 10 is in byte 10 / 8 = 1 of its row,
    // shifted by 7 - 10 % 8 = 5.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            out += (static_cast<unsigned char>(data[y * rowBytes + x / 8]) >> (7 - x % 8)) & 1 ? '#' : '.';
        out += '\n';
    }
    return out;
}

// Quotes a path for the shell so that blanks and most special characters in it are taken
// literally. It holds for paths without a single quote of their own.
std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// The numbers of the tiffdump line of a tag, e.g. "StripOffsets (273) LONG (4) 3<8 70 130>".
std::vector<long> tagNumbers(const std::string& dump, const std::string& tag)
{
    std::vector<long> numbers;
    for (const std::string& line : qortest::splitLines(dump)) {
        // Lines without '<' carry no values and are skipped. Callers pass the tag with its
        // parentheses, such as "(273)", so that the same digits among a line's values don't match.
        const size_t open = line.find('<');
        if (line.find(tag) == std::string::npos || open == std::string::npos)
            continue;
        std::istringstream in(line.substr(open + 1));
        // Reading stops at the first thing that is no number. For the line above, that is the '>'
        // after 8, 70 and 130.
        for (long n = 0; in >> n;)
            numbers.push_back(n);
    }
    return numbers;
}

// The compressed strips of a TIFF file, as its strip offset and byte count tags give them.
std::vector<std::string> strips(const std::string& path)
{
    const std::string dump = qortest::runCommand("tiffdump " + quoted(path)).out;
    const std::vector<long> offsets = tagNumbers(dump, "(273)");
    const std::vector<long> counts = tagNumbers(dump, "(279)");
    const std::string bytes = qortest::readFile(path);
    std::vector<std::string> out;
    // Offsets and counts are paired by position. A pair reaching past the end of the file is
    // dropped instead of throwing in substr, so callers must check the number of strips before
    // they index them.
    for (size_t i = 0; i < offsets.size() && i < counts.size(); ++i)
        if (offsets[i] >= 0 && counts[i] >= 0 && size_t(offsets[i] + counts[i]) <= bytes.size())
            out.push_back(bytes.substr(size_t(offsets[i]), size_t(counts[i])));
    return out;
}

// Each test gets its own runtime folder and temp folder.
class SignatureFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime = root.path() + "/run";
        tmp = root.path() + "/tmp";
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        // Only the path is set here. The folder itself is left to the code under test, and tests
        // that want something else at that name create it first.
        folder = runtime + "/qor";
    }
    void TearDown() override
    {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("TMPDIR");
    }

    // A signature with three strokes across a width x height box.
    static SignatureInputState strokes(int mode, int width, int height, int line_width)
    {
        // Each stroke is a push, one or more drags and a release, as a pointer would give them.
        // For a 45 x 20 box the strokes are (2, 2) to (42, 2), then (5, 5) to (5, 17) to (44, 19),
        // then (22, 0) to (15, 10). They touch the top edge and the bottom right corner, so an
        // image cut short by a row or column differs.
        SignatureInputState sig;
        sig.output_mode = mode;
        sig.line_width = line_width;
        const CaptureGeometry g;
        sig.handle(FL_PUSH, 2, 2, g);
        sig.handle(FL_DRAG, width - 3, 2, g);
        sig.handle(FL_RELEASE, width - 3, 2, g);
        sig.handle(FL_PUSH, 5, 5, g);
        sig.handle(FL_DRAG, 5, height - 3, g);
        sig.handle(FL_DRAG, width - 1, height - 1, g);
        sig.handle(FL_RELEASE, width - 1, height - 1, g);
        sig.handle(FL_PUSH, width / 2, 0, g);
        sig.handle(FL_DRAG, width / 3, height / 2, g);
        sig.handle(FL_RELEASE, width / 3, height / 2, g);
        return sig;
    }

    qortest::TempDir root;
    std::string runtime, tmp, folder;
};

// The width of 45 is no multiple of 8, so each one-bit row ends in padding: 6 bytes hold 48 bits,
// 3 of them unused. A mistake in the packing of the last byte would show in the comparison with
// Pillow.
TEST_F(SignatureFilesTest, Png)
{
    const SignatureInputState sig = strokes(SignatureInputState::OUTPUT_PNG, 45, 20, 2);
    // The third argument supplies the screen grab, which the PNG and TIFF modes do without, hence
    // the null.
    const std::string path = sig.value(45, 20, nullptr);
    ASSERT_EQ(path, folder + "/sigcap.png");
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(path), 0600);
    // The image must be the only entry, which also shows that no temporary file stays beside it.
    EXPECT_EQ(entries(folder), std::vector<std::string>{"sigcap.png"});

    const qortest::ProcessResult check = qortest::runCommand("pngcheck -q " + quoted(path));
    EXPECT_EQ(check.status, 0) << check.out;
    // The expected "1 0 45x20" reads as one bit per sample, colour type 0 (greyscale) and the
    // size. The values come from the file's header, not from the format the tool converts to in
    // memory.
    const qortest::ProcessResult type = qortest::runCommand(
        "/usr/bin/identify -format '%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig] %wx%h' " +
        quoted(path));
    EXPECT_EQ(type.out, "1 0 45x20");

    // Pillow's reading: black where the strokes are
    const qortest::ProcessResult pixels = qortest::runPython(R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(im.mode)
for y in range(im.size[1]):
    print("".join("#" if im.getpixel((x, y)) == 0 else "." for x in range(im.size[0])))
)",
                                                             "", quoted(path));
    ASSERT_EQ(pixels.status, 0);
    // Pillow's output starts with its mode line "1" and then has the same rows as art(). A row is
    // 45 characters and a newline, so row 2 starts at 2 * 46 = 92; the stroke covers columns 2 to
    // 42, which is 41 characters with two dots on either side.
    const std::string want = art(sig.render(45, 20));
    EXPECT_EQ(pixels.out, "1\n" + want);
    // the first stroke, two pixels wide, from (2, 2) to (42, 2)
    EXPECT_EQ(want.substr(2 * 46, 46), ".." + std::string(41, '#') + "..\n");
}

// The height of 130 gives two full strips and a short one, so both the strip boundaries and the
// last strip's smaller row count are tested. The strips are compared byte for byte first, then the
// decoded picture as a whole.
TEST_F(SignatureFilesTest, Tiff)
{
    const SignatureInputState sig = strokes(SignatureInputState::OUTPUT_TIFF, 50, 130, 1);
    const std::string path = sig.value(50, 130, nullptr);
    ASSERT_EQ(path, folder + "/sigcap.tif");
    EXPECT_EQ(modeOf(path), 0600);

    // the tags, by number: width, length, depth, G4, WhiteIsZero, fill order, samples, 64 rows a
    // strip, 150 x 150 per inch, contiguous
    const qortest::ProcessResult dump = qortest::runCommand("tiffdump " + quoted(path));
    ASSERT_EQ(dump.status, 0);
    struct Tag {
        const char* number;
        const char* value;
    };
    // The values keep their angle brackets so that they match whole: "<1>" is not found in a line
    // with "<150>", while a bare 1 would be.
    const Tag tags[] = {{"(256)", "<50>"},  {"(257)", "<130>"}, {"(258)", "<1>"}, {"(259)", "<4>"},
                        {"(262)", "<0>"},   {"(266)", "<1>"},   {"(277)", "<1>"}, {"(278)", "<64>"},
                        {"(282)", "<150>"}, {"(283)", "<150>"}, {"(284)", "<1>"}, {"(296)", "<2>"}};
    for (const Tag& tag : tags) {
        bool found = false;
        // A tag missing from the dump leaves found at false and fails like a wrong value. If
        // several lines held the number, the last one would decide.
        for (const std::string& line : qortest::splitLines(dump.out))
            if (line.find(tag.number) != std::string::npos)
                found = line.find(tag.value) != std::string::npos;
        EXPECT_TRUE(found) << tag.number << "\n" << dump.out;
    }
    const qortest::ProcessResult info = qortest::runCommand("tiffinfo " + quoted(path));
    EXPECT_NE(info.out.find("Compression Scheme: CCITT Group 4"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Photometric Interpretation: min-is-white"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Resolution: 150, 150 pixels/inch"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Rows/Strip: 64"), std::string::npos) << info.out;

    // three strips of 64, 64 and 2 rows: each is what netpbm's G4 writer makes of those rows alone
    const std::vector<std::string> ours = strips(path);
    // This has to be fatal, since the loop below indexes ours[0] to ours[2].
    ASSERT_EQ(ours.size(), 3u);
    const int rows[] = {64, 64, 2};
    qortest::TempDir work;
    // Group 4 codes each row against the one above, and every strip starts over from an imaginary
    // white row. That is why rows cut out and encoded by themselves can give the same bytes. The
    // cuts start at rows 0, 64 and 128, and none is taller than 64 rows, so each reference file
    // has a single strip.
    for (int k = 0; k < 3; ++k) {
        const std::string reference = work.path() + "/strip" + std::to_string(k) + ".tif";
        const qortest::ProcessResult made =
            qortest::runCommand("tifftopnm " + quoted(path) + " 2>/dev/null | pamcut -top " +
                                std::to_string(64 * k) + " -height " + std::to_string(rows[k]) +
                                " | pnmtotiff -g4 -rowsperstrip 64 2>/dev/null > " + quoted(reference));
        // A pipeline's status is that of its last command only. A failure of an earlier one has to
        // be caught by the strip count and the byte comparison that follow.
        ASSERT_EQ(made.status, 0);
        const std::vector<std::string> theirs = strips(reference);
        ASSERT_EQ(theirs.size(), 1u) << "strip " << k;
        EXPECT_EQ(qortest::hexBytes(ours[k]), qortest::hexBytes(theirs[0])) << "strip " << k;
    }

    // The strip bytes matched what tifftopnm itself had read from this file, so the picture must
    // also be compared with the bitmap it was made from.
    const qortest::ProcessResult pnm = qortest::runCommand("tifftopnm " + quoted(path) + " 2>/dev/null");
    ASSERT_EQ(pnm.status, 0);
    EXPECT_EQ(pbmArt(pnm.out), art(sig.render(50, 130)));
}

// The grab is 5 x 3 while the signature box is 10 x 10, so the test fails if the header takes its
// size from the box. The strokes still matter in this mode: without points no file would be
// written.
TEST_F(SignatureFilesTest, Ppm)
{
    SignatureInputState sig = strokes(SignatureInputState::OUTPUT_SCREENSHOT, 10, 10, 1);
    qorgui::ScreenGrab grab;
    grab.ok = true;
    grab.width = 5;
    grab.height = 3;
    // The step of 37 is odd, so the 45 bytes all differ modulo 256 and a swapped or shifted one is
    // noticed. The first is 11, a whitespace character, which checks that the header ends after
    // exactly one separator.
    for (int i = 0; i < 5 * 3 * 3; ++i)
        grab.rgb.push_back(static_cast<unsigned char>(i * 37 + 11));
    const std::string path = sig.value(10, 10, [&] { return grab; });
    ASSERT_EQ(path, folder + "/sigcap.ppm");
    EXPECT_EQ(modeOf(path), 0600);
    const std::string bytes = qortest::readFile(path);
    EXPECT_EQ(bytes, "P6\n 5 3\n255\n" + std::string(grab.rgb.begin(), grab.rgb.end()));
    const qortest::ProcessResult pam = qortest::runCommand("pamfile " + quoted(path));
    EXPECT_EQ(pam.status, 0);
    EXPECT_NE(pam.out.find("PPM raw, 5 by 3  maxval 255"), std::string::npos) << pam.out;
    // and the pixels as netpbm reads them
    const qortest::ProcessResult plain = qortest::runCommand("pnmtoplainpnm " + quoted(path));
    std::istringstream in(plain.out);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    std::vector<unsigned char> read;
    // Samples are read as int because reading into unsigned char would take single characters, not
    // numbers. The loop runs to the end of the text, so surplus samples also make the comparison
    // fail.
    for (int v = 0; in >> v;)
        read.push_back(static_cast<unsigned char>(v));
    EXPECT_EQ(magic, "P3");
    EXPECT_EQ(read, grab.rgb);
}

// Without points no file is written in any mode.
TEST_F(SignatureFilesTest, NoStrokesNoFile)
{
    SignatureInputState sig;
    // The grab offered in each mode is a valid 1 x 1 picture, so an empty result can only come
    // from the missing points and not from a failed grab.
    for (int mode = 0; mode <= 4; ++mode) {
        sig.output_mode = mode;
        EXPECT_EQ(sig.value(10, 10,
                            [] {
                                qorgui::ScreenGrab grab;
                                grab.ok = true;
                                grab.width = grab.height = 1;
                                grab.rgb = {1, 2, 3};
                                return grab;
                            }),
                  "");
    }
    EXPECT_TRUE(entries(folder).empty());
}

// A link planted at the final name is replaced, not followed; the file is written anew each time.
TEST_F(SignatureFilesTest, LinkAtTheFinalName)
{
    // The folder is made here with mode 0700 so that it is accepted as it stands; otherwise the
    // files would go elsewhere and never meet the links.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string victim = root.write("victim", "keep");
    ASSERT_EQ(::symlink(victim.c_str(), (folder + "/sigcap.png").c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), (folder + "/sigcap.tif").c_str()), 0);
    const SignatureInputState png = strokes(SignatureInputState::OUTPUT_PNG, 20, 20, 1);
    const SignatureInputState tiff = strokes(SignatureInputState::OUTPUT_TIFF, 20, 20, 1);
    EXPECT_EQ(png.value(20, 20, nullptr), folder + "/sigcap.png");
    EXPECT_EQ(tiff.value(20, 20, nullptr), folder + "/sigcap.tif");
    EXPECT_EQ(qortest::readFile(victim), "keep");
    EXPECT_TRUE(isRegular(folder + "/sigcap.png"));
    EXPECT_TRUE(isRegular(folder + "/sigcap.tif"));
    // A second call meets the regular file left by the first and must replace it under the same
    // name, again with nothing else in the folder.
    EXPECT_EQ(png.value(20, 20, nullptr), folder + "/sigcap.png");
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"sigcap.png", "sigcap.tif"}));
}

// The runtime folder is used only as a real directory of this user with mode 0700; otherwise the
// files go to a folder of the process's own under $TMPDIR.
TEST_F(SignatureFilesTest, UnusableRuntimeFolder)
{
    // Each plant function spoils one thing about the runtime folder. It gets the path where the
    // folder would be and a directory that must stay untouched.
    struct Case {
        const char* what;
        std::function<void(const std::string& folder, const std::string& victim)> plant;
    };
    const Case cases[] = {
        {"a link to a directory",
         [](const std::string& f, const std::string& v) { EXPECT_EQ(::symlink(v.c_str(), f.c_str()), 0); }},
        {"an open directory",
         [](const std::string& f, const std::string&) {
             // The mode is set with chmod because the process's umask can take bits away from what
             // mkdir is given, and the case needs exactly 0755.
             EXPECT_EQ(::mkdir(f.c_str(), 0700), 0);
             EXPECT_EQ(::chmod(f.c_str(), 0755), 0);
         }},
        {"a file", [](const std::string& f, const std::string&) { qortest::writeFile(f, "x"); }},
        {"no runtime folder at all",
         [](const std::string&, const std::string&) { ::unsetenv("XDG_RUNTIME_DIR"); }},
        {"a relative runtime folder",
         [](const std::string&, const std::string&) { ::setenv("XDG_RUNTIME_DIR", "run", 1); }},
    };
    // The fallback folder of the first case. Each case has its own runtime folder but TMPDIR stays
    // the same, so all of them must end up in this one.
    std::string fallback;
    for (size_t i = 0; i < std::size(cases); ++i) {
        qortest::TempDir scratch;
        const std::string runtimeHere = scratch.path() + "/run";
        ASSERT_EQ(::mkdir(runtimeHere.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", runtimeHere.c_str(), 1);
        // The link's target is itself a private directory of this user, so only the link can be
        // the reason to refuse it.
        const std::string victim = scratch.path() + "/victim";
        ASSERT_EQ(::mkdir(victim.c_str(), 0700), 0);
        cases[i].plant(runtimeHere + "/qor", victim);

        const SignatureInputState sig = strokes(SignatureInputState::OUTPUT_PNG, 20, 20, 1);
        const std::string path = sig.value(20, 20, nullptr);
        // rfind with position 0 looks at the start only, which makes this a prefix test. The rest
        // of the folder's name varies, so it can't be compared in full.
        ASSERT_EQ(path.rfind(tmp + "/qor-", 0), 0u) << cases[i].what << ": " << path;
        const std::string made = path.substr(0, path.size() - std::string("/sigcap.png").size());
        EXPECT_EQ(modeOf(made), 0700) << cases[i].what;
        EXPECT_TRUE(entries(victim).empty()) << cases[i].what;
        // made once per process
        if (fallback.empty())
            fallback = made;
        EXPECT_EQ(made, fallback) << cases[i].what;
    }
}

// The fallback folder is remembered between calls but checked again on each one. While it is
// usable the same path comes back; once it is removed or its mode is changed, a new folder takes
// its place.
TEST_F(SignatureFilesTest, FolderMadeAgainWhenGone)
{
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string first = qorgui::signature_directory();
    ASSERT_EQ(first.rfind(tmp + "/qor-", 0), 0u) << first;
    EXPECT_EQ(qorgui::signature_directory(), first);
    // rmdir works on empty directories only, so this also shows that asking for the folder puts
    // nothing into it.
    ASSERT_EQ(::rmdir(first.c_str()), 0);
    const std::string second = qorgui::signature_directory();
    EXPECT_EQ(second.rfind(tmp + "/qor-", 0), 0u) << second;
    EXPECT_EQ(modeOf(second), 0700);
    // a folder whose mode was opened up is left alone
    ASSERT_EQ(::chmod(second.c_str(), 0777), 0);
    const std::string third = qorgui::signature_directory();
    EXPECT_NE(third, second);
    EXPECT_EQ(modeOf(third), 0700);
}

// The folder made under $TMPDIR goes with its files when the process ends (a child process here);
// one that is no longer private to the process (opened up) is left alone.
TEST_F(SignatureFilesTest, TempFolderGoesWithTheProcess)
{
    ::unsetenv("XDG_RUNTIME_DIR");
    // The order matters: the first round must leave TMPDIR empty, or the second would count more
    // than one folder.
    for (const bool openedUp : {false, true}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child reports through its exit code, since a failed assertion here would be
            // recorded in the child's copy of the test state and never reach the parent.
            const SignatureInputState sig = strokes(SignatureInputState::OUTPUT_PNG, 20, 20, 1);
            const std::string dir = qorgui::signature_directory();
            if (sig.value(20, 20, nullptr) != dir + "/sigcap.png")
                ::_exit(3);
            // The folder is opened up only after the image is written, because value() would turn
            // down a folder that is already open and make another.
            if (openedUp && ::chmod(dir.c_str(), 0755) != 0)
                ::_exit(4);
            // std::exit runs the exit handlers and static destructors on which a cleanup can hang.
            // The error paths use _exit, which skips them.
            std::exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // 3: no file was written; 4: the folder could not be opened up
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << openedUp << " " << status;
        const std::vector<std::string> left = entries(tmp);
        if (!openedUp) {
            // left[0] is evaluated only when the expectation fails, and then the list has at least
            // one name.
            EXPECT_TRUE(left.empty()) << left[0];
            continue;
        }
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(entries(tmp + "/" + left[0]), std::vector<std::string>{"sigcap.png"});
    }
}

// Failures are logged with the path and give "", and leave no file behind.
TEST_F(SignatureFilesTest, Failures)
{
    const std::string log = root.path() + "/log";
    {
        // Each block has its own capture. The second and third expect the same sigcap.png message
        // once each, so they can't share a count.
        qortest::LogCapture capture(log);
        // no folder can be had: $TMPDIR is a file
        ::unsetenv("XDG_RUNTIME_DIR");
        const std::string file = root.write("notadir", "x");
        ::setenv("TMPDIR", file.c_str(), 1);
        const SignatureInputState png = strokes(SignatureInputState::OUTPUT_PNG, 20, 20, 1);
        EXPECT_EQ(png.value(20, 20, nullptr), "");
        // No folder was made, so the message shows the name pattern with its six X still in place.
        EXPECT_EQ(capture.count("Couldn't create/open signature capture file: " + file +
                                "/qor-XXXXXX/sigcap.png!\n"),
                  1)
            << capture.text();
    }
    {
        qortest::LogCapture capture(log);
        // a directory at the final name cannot be replaced
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // This folder and the directory named sigcap.tif stay for the next block too, which is why
        // sigcap.tif is also the one entry expected there.
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((folder + "/sigcap.tif").c_str(), 0700), 0);
        const SignatureInputState tiff = strokes(SignatureInputState::OUTPUT_TIFF, 20, 20, 1);
        EXPECT_EQ(tiff.value(20, 20, nullptr), "");
        EXPECT_EQ(capture.count("Couldn't create/open signature capture file: " + folder + "/sigcap.tif!\n"),
                  1)
            << capture.text();
        EXPECT_EQ(entries(folder), std::vector<std::string>{"sigcap.tif"});
        // a box too large for a file
        const SignatureInputState png = strokes(SignatureInputState::OUTPUT_PNG, 20, 20, 1);
        // One more than the largest side allowed. The signature has strokes, so the empty result
        // comes from the size and not from a lack of points.
        EXPECT_EQ(png.value(SignatureInputState::kMaxBitmapSide + 1, 20, nullptr), "");
        EXPECT_EQ(capture.count("Couldn't create/open signature capture file: " + folder + "/sigcap.png!\n"),
                  1)
            << capture.text();
    }
    {
        qortest::LogCapture capture(log);
        // writes that fail: the file size limit is below what each file needs
        ::signal(SIGXFSZ, SIG_IGN);
        // Writing past the limit raises SIGXFSZ, which would end the process; with the signal
        // ignored the write fails with an error instead. Only the soft limit is lowered, so it can
        // be raised again without privileges.
        struct rlimit saved;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        // Both files need more than 16 bytes. The PPM has a 12-byte header and 8 * 8 * 3 = 192
        // bytes of pixels; a PNG has 33 bytes before its image data even starts.
        small.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        SignatureInputState ppm = strokes(SignatureInputState::OUTPUT_SCREENSHOT, 20, 20, 1);
        const std::string ppmPath = ppm.value(20, 20, [] {
            qorgui::ScreenGrab grab;
            grab.ok = true;
            grab.width = 8;
            grab.height = 8;
            grab.rgb.assign(8 * 8 * 3, 0x80);
            return grab;
        });
        const SignatureInputState png = strokes(SignatureInputState::OUTPUT_PNG, 200, 200, 1);
        const std::string pngPath = png.value(200, 200, nullptr);
        // Results are kept and checked only from here on. A fatal assertion under the small limit
        // would leave the function with it still in force for later tests.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        ::signal(SIGXFSZ, SIG_DFL);
        EXPECT_EQ(ppmPath, "");
        EXPECT_EQ(pngPath, "");
        // The two formats report a failed write differently: the PPM has a message about writing
        // data, while the PNG uses the one about creating or opening the file.
        EXPECT_EQ(
            capture.count("Couldn't write data to signature capture file: " + folder + "/sigcap.ppm!\n"), 1)
            << capture.text();
        EXPECT_EQ(capture.count("Couldn't create/open signature capture file: " + folder + "/sigcap.png!\n"),
                  1)
            << capture.text();
        EXPECT_EQ(entries(folder), std::vector<std::string>{"sigcap.tif"});
    }
}

} // namespace
