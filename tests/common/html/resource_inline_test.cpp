/*
 * Checks that files named in CSS and HTML are replaced by data URLs, and that those URLs decode to
 * the files' bytes. fileToDataURL() returns a media type found from a file's first bytes and fills
 * a string with its base64 text. The Inline fixture writes small images to a temporary folder, and
 * its tests rewrite CSS or HTML in place and compare the result with text built from png() and
 * bmp(). Two tests let Python decode the base64 as an independent check.
 */
#include "common/html/html_tokenizer.h"
#include "common/html/resource_inline.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qorhtml::fileToDataURL;
using qorhtml::inlineHtmlResources;
using qorhtml::inlineURLs;

namespace {

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a png";
// The length is given because the part after BM starts with a zero byte, which would end a plain
// literal at once.
const std::string kBmp = "BM" + std::string("\0\x01\x02\xff", 4);

std::string base64(const std::string& bytes)
{
    std::string content;
    qortest::TempDir dir;
    // The media type is dropped here. Wanted texts built on this come from the function under test
    // itself, so they prove where a URL goes, while the Python tests prove the encoding.
    fileToDataURL(content, dir.write("f", bytes));
    return content;
}

TEST(FileToDataURL, SniffsTheMediaType)
{
    struct Case {
        std::string bytes;
        const char* type;
    };
    // A signature must match in full and in case: three bytes are too few for a GIF or PNG, bm in
    // lower case isn't a BMP, and P8 has no type although P1 to P7 do.
    const Case cases[] = {
        {"GIF", ""},
        {"GIF89a...", "image/gif"},
        {"GIF87a", "image/gif"},
        {"GIF88a", ""},
        {"BM", "image/bmp"},
        {"bm", ""},
        {"P1 2 2", "image/x-portable-bitmap"},
        {"P4", "image/x-portable-bitmap"},
        {"P2", "image/x-portable-graymap"},
        {"P5", "image/x-portable-graymap"},
        {"P3", "image/x-portable-pixmap"},
        {"P6", "image/x-portable-pixmap"},
        {"P7", "image/x-portable-arbitrarymap"},
        {"P8", ""},
        {"\x89PNG", "image/png"},
        {"\x89PN", ""},
        {"\xFF\xD8\xFF\xE0", "image/jpeg"},
        {"\xFF\xD8", ""},
        {"", ""},
        {"<svg>", ""},
    };
    qortest::TempDir dir;
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string content = "stale";
        const std::string path = dir.write("f" + std::to_string(i), cases[i].bytes);
        // Base64 turns each started group of 3 bytes into 4 characters: the 6 bytes of GIF87a give
        // (6 + 2) / 3 * 4 = 8. An empty file gives 0, which also shows that the stale text is
        // gone.
        EXPECT_EQ(fileToDataURL(content, path), cases[i].type) << "case " << i;
        // the content is base64 whatever the type
        EXPECT_EQ(content.size(), (cases[i].bytes.size() + 2) / 3 * 4) << "case " << i;
    }
    std::string content = "stale";
    EXPECT_EQ(fileToDataURL(content, dir.path() + "/missing.png"), "");
    EXPECT_EQ(content, "");
}

// Python's base64 decodes every text back to the file's bytes.
TEST(FileToDataURL, DecodesToTheFileInPython)
{
    qortest::TempDir dir;
    std::string lines;
    std::vector<std::string> paths;
    // Files are n + 2 bytes long because of the leading BM, so the first three, of 3, 4 and 5
    // bytes, end with none, two and one padding characters.
    for (size_t n : {1, 2, 3, 4, 5, 4095, 4096, 4097, 12289, 100000}) {
        std::string bytes = "BM";
        uint32_t state = uint32_t(n);
        while (bytes.size() < n + 2) {
            // The unsigned product wraps at 32 bits, and the top byte is taken because the low
            // bits of such a generator repeat after a short cycle. Seeding with n gives the same
            // bytes on every run.
            state = state * 1664525u + 1013904223u;
            bytes += static_cast<char>(state >> 24);
        }
        const std::string path = dir.write("f" + std::to_string(n) + ".bmp", bytes);
        std::string content;
        ASSERT_EQ(fileToDataURL(content, path), "image/bmp");
        lines += path + " data:image/bmp;base64," + content + "\n";
    }
    const qortest::ProcessResult r =
        qortest::runPython("import base64, sys\n"
                           "for line in sys.stdin:\n"
                           "    path, url = line.split()\n"
                           "    head, payload = url.split(',', 1)\n"
                           "    ok = base64.b64decode(payload, validate=True) == "
                           "open(path, 'rb').read()\n"
                           "    print('ok' if ok else 'differs ' + path)\n",
                           lines);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ok\nok\nok\nok\nok\nok\nok\nok\nok\nok\n");
}

class Inline : public ::testing::Test {
protected:
    // A new fixture object is made for each test, so no test sees files changed by another.
    // notes.txt has no image signature, so references to it must be left alone.
    void SetUp() override
    {
        dir_.write("x.png", kPng);
        dir_.write("b.bmp", kBmp);
        dir_.write("app/a.png", kPng);
        dir_.write("notes.txt", "plain text");
    }
    std::string png() const { return "data:image/png;base64," + base64(kPng); }
    std::string bmp() const { return "data:image/bmp;base64," + base64(kBmp); }
    qortest::TempDir dir_;
};

TEST_F(Inline, CssReferences)
{
    struct Case {
        std::string in, want;
    };
    // A reference counts right after a colon, with blanks allowed, so the one behind #fff stays.
    // An unquoted name gets single quotes and a quoted one keeps its own. The end of the text may
    // close an unquoted reference but not a quoted one. A name that is missing, has no media type
    // or is already a data URL is left as written.
    const Case cases[] = {
        {"a{background:url(x.png)}", "a{background:url('" + png() + "')}"},
        {"b: url( 'x.png' )", "b: url( '" + png() + "' )"},
        {"b: url(\"x.png\")", "b: url(\"" + png() + "\")"},
        {"p{color:red}", "p{color:red}"},
        {"q:hover{}", "q:hover{}"},
        {"a{background:#fff url(x.png)}", "a{background:#fff url(x.png)}"},
        {"a{background:url('x.png}", "a{background:url('x.png}"},
        {"a{background:URL(x.png)}", "a{background:URL(x.png)}"},
        {"a{background:url(missing.png)}", "a{background:url(missing.png)}"},
        {"a{background:url(notes.txt)}", "a{background:url(notes.txt)}"},
        {"a{background:url(data:image/png;base64,AAAA)}", "a{background:url(data:image/png;base64,AAAA)}"},
        {"a{background:url()}", "a{background:url()}"},
        {"a:url(x.png", "a:url('" + png() + "'"},
        {"a{b:url(x.png) no-repeat;c:url(b.bmp)}",
         "a{b:url('" + png() + "') no-repeat;c:url('" + bmp() + "')}"},
        {"a{b::url(x.png)}", "a{b::url('" + png() + "')}"},
        {"a{b: u rl(x.png)}", "a{b: u rl(x.png)}"},
        {"a{b:url(" + dir_.path() + "/x.png)}", "a{b:url('" + png() + "')}"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string css = cases[i].in;
        inlineURLs(css, dir_.path());
        EXPECT_EQ(css, cases[i].want) << "case " << i;
    }
}

TEST_F(Inline, CssFileRelativeToItsFolder)
{
    dir_.write("css/y.png", kPng);
    // y.png lies beside the style sheet and x.png one level up, so both resolve only if the
    // sheet's own folder is the base.
    const std::string path = dir_.write("css/app.css", "body{background:url(y.png)}\na{b:url(../x.png)}\n");
    std::string out = "stale";
    qorhtml::readFileInlined(out, path);
    EXPECT_EQ(out, "body{background:url('" + png() + "')}\na{b:url('" + png() + "')}\n");
    // out still holds the last result here, and a missing file must clear it.
    qorhtml::readFileInlined(out, dir_.path() + "/css/missing.css");
    EXPECT_EQ(out, "");
}

TEST_F(Inline, HtmlDocument)
{
    struct Case {
        std::string in, appDir, want;
    };
    const std::string app = dir_.path() + "/app";
    // Here src is inlined for img but not for input or b, and $APPDIR is replaced only when an app
    // folder is given. The document is also put in a plain form: comments go, doctype becomes
    // upper case and extra blanks in a tag are dropped. A rewritten value without quotes gets
    // double ones.
    const Case cases[] = {
        {"<IMG SRC='$APPDIR/a.png'>", "", "<IMG SRC='$APPDIR/a.png'>"},
        {"<IMG SRC='$APPDIR/a.png'>", app, "<IMG SRC='" + png() + "'>"},
        {"<img src=\"$APPDIR/missing.png\"/>", app, "<img src=\"$APPDIR/missing.png\"/>"},
        {"<div style=\"background: url(b.bmp)\">x</div>", "",
         "<div style=\"background: url('" + bmp() + "')\">x</div>"},
        {"<!-- note --><p>a</p>", "", "<p>a</p>"},
        {"<!doctype html><html>", "", "<!DOCTYPE html><html>"},
        {"<?js x ?>", "", "<?js x ?>"},
        {"<input src='x.png'><img alt='x.png' src=x.png>", "",
         "<input src='x.png'><img alt='x.png' src=\"" + png() + "\">"},
        {"<img  src = 'notes.txt'  ismap >", "", "<img src='notes.txt' ismap>"},
        {"<img src=''></p >", "", "<img src=''></p>"},
        {"<img src=x.png><b src=x.png>", "", "<img src=\"" + png() + "\"><b src=x.png>"},
        // a rewritten style in single quotes carries single quotes: it moves to double quotes
        {"<p style='background:url(b.bmp)'>", "", "<p style=\"background:url('" + bmp() + "')\">"},
        {"<p style=background:url(b.bmp)>", "", "<p style=\"background:url('" + bmp() + "')\">"},
        {"a < b", "", "a < b"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string html = cases[i].in;
        inlineHtmlResources(html, dir_.path(), cases[i].appDir);
        EXPECT_EQ(html, cases[i].want) << "case " << i;
    }
}

// The project's own tokenizer reads every rewritten value back whole, and each
// data URL decodes (Python's base64) to the file's bytes.
TEST_F(Inline, OutputTokenizesBackToWholeDataURLs)
{
    // The fourth image is app/a.png, which has the same bytes as x.png, so it can be compared with
    // png() and checked against x.png below.
    std::string html = "<img src=x.png><img src='x.png'><img src=\"x.png\"><IMG SRC=\"$APPDIR/a.png\">"
                       "<div style=background:url(b.bmp)></div><div style='a:url(x.png)'></div>";
    inlineHtmlResources(html, dir_.path(), dir_.path() + "/app");
    qorhtml::HtmlTokenizer tokenizer(html.data(), html.data() + html.size());
    qorhtml::HtmlToken token;
    std::vector<std::string> values;
    while (tokenizer.next(token)) {
        ASSERT_NE(token.kind, qorhtml::HtmlToken::kError) << html;
        if (token.kind == qorhtml::HtmlToken::kAttribute)
            values.emplace_back(token.value());
    }
    const std::vector<std::string> want = {
        png(), png(), png(), png(), "background:url('" + bmp() + "')", "a:url('" + png() + "')"};
    EXPECT_EQ(values, want);

    std::string lines;
    for (size_t i = 0; i < 4; ++i)
        lines += dir_.path() + "/x.png " + values[i] + "\n";
    // The style values wrap their URL in url('...'), so the bare one from bmp() is sent to Python
    // instead.
    lines += dir_.path() + "/b.bmp " + bmp() + "\n";
    const qortest::ProcessResult r =
        qortest::runPython("import base64, sys\n"
                           "for line in sys.stdin:\n"
                           "    path, url = line.split()\n"
                           "    payload = url.split(',', 1)[1]\n"
                           "    ok = base64.b64decode(payload, validate=True) == "
                           "open(path, 'rb').read()\n"
                           "    print('ok' if ok else 'differs')\n",
                           lines);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ok\nok\nok\nok\nok\n");
}

// Shapes that would make a naive scan quadratic: references that run to the end
// of the text from many starting points. Each is left as it stands.
TEST_F(Inline, ReferencesRunningToTheEnd)
{
    struct Case {
        std::string unit;
    };
    // No unit has a closing parenthesis. The end of the text can close the last unquoted
    // reference, so the test also relies on x and y.png not being among the fixture's files.
    const Case cases[] = {{":url('x"}, {":url(\"x"}, {":url(x"}, {":url( y.png"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string css;
        for (int k = 0; k < 40000; ++k)
            css += cases[i].unit;
        const std::string before = css;
        inlineURLs(css, dir_.path());
        EXPECT_EQ(css, before) << "case " << i;
    }
}

// Many references in one text cost time in proportion to the text.
TEST_F(Inline, ManyReferences)
{
    std::string css;
    for (int i = 0; i < 20000; ++i)
        css += "a{b:url(x.png)}";
    inlineURLs(css, dir_.path());
    const std::string one = "a{b:url('" + png() + "')}";
    // Each block of 15 characters grows to 62: 9 before the URL, 22 of prefix, 28 of base64 for 21
    // bytes, and 3 after. The size is asserted first because the subtraction below would wrap if
    // the text were shorter than one block.
    ASSERT_EQ(css.size(), one.size() * 20000);
    EXPECT_EQ(css.substr(css.size() - one.size()), one);
}

} // namespace
