// Requests made self-contained for a remote display, checked with Python's base64 and hashlib.
#include "service/request_inline.h"

#include "ipc/json.h"
#include "service/properties.h"
#include "service/request_builders.h"
#include "service/ui_region.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace qorgui;

namespace {

const std::string kPng = "data:image/png;base64,";

std::string fixture(const std::string& name)
{
    return qortest::sourcePath("tests/data/gui/www/" + name);
}

// Python's view of the page's PNG data URLs and of the file: the md5 of each URL's decoded bytes (in
// order), then the md5 and the data URL of the file itself.
std::vector<std::string> pythonOracle(const std::string& text, const std::string& file)
{
    // The text goes in on standard input and the file as the first argument. With validate=True a
    // URL holding characters outside the base64 alphabet raises an error instead of being skipped
    // over, which then shows in the exit status. The result has one line per URL found plus two
    // for the file.
    const qortest::ProcessResult r = qortest::runPython(R"py(
import base64, hashlib, re, sys
text = sys.stdin.read()
for m in re.finditer(r"data:image/png;base64,([A-Za-z0-9+/=]+)", text):
    print(hashlib.md5(base64.b64decode(m.group(1), validate=True)).hexdigest())
data = open(sys.argv[1], "rb").read()
print(hashlib.md5(data).hexdigest())
print("data:image/png;base64," + base64.b64encode(data).decode())
)py",
                                                        text, "'" + file + "'");
    // EXPECT and not ASSERT, because a function that returns a value cannot use the latter;
    // callers check the number of lines before they index them.
    EXPECT_EQ(r.status, 0);
    return qortest::splitLines(r.out);
}

UIProperties properties(const std::string& css)
{
    UIProperties p(0);
    p.css = css;
    return p;
}

TEST(RequestInline, ThePagesImagesAndStyleSheetTravelAsDataUrls)
{
    const std::string dir = fixture("K480");
    // One reference of each sort: a relative image, a prefix with no application directory set, an
    // image already inlined, a file that does not exist, and a url() in a style attribute. The
    // first and the last are replaced; the other three must come out letter for letter.
    const std::string page = "<p>x</p><img src=\"logo.png\"><img src='$APPDIR/logo.png'>"
                             "<img src=\"data:image/png;base64,iVBORw0KGgo=\"><img src=\"missing.png\">"
                             "<p style=\"background: url(logo.png)\">s</p>";
    Request request = formRequest("", page, 1, properties(dir + "/app.css"), dir, {});
    inlineRequestResources(request);
    const std::string text = request.own("text").getString();

    const std::vector<std::string> oracle = pythonOracle(text, dir + "/logo.png");
    // The lines follow the page: 0 is the relative image, 1 the URL that was already there, 2 the
    // background, 3 and 4 the file itself.
    ASSERT_EQ(oracle.size(), 5u) << text; // two inlined, the one that was there, the file's md5 and URL
    const std::string& fileMd5 = oracle[3];
    const std::string& fileUrl = oracle[4];
    EXPECT_EQ(oracle[0], fileMd5);
    EXPECT_EQ(oracle[2], fileMd5);
    EXPECT_EQ(text, "<p>x</p><img src=\"" + fileUrl + "\"><img src='$APPDIR/logo.png'>" +
                        "<img src=\"data:image/png;base64,iVBORw0KGgo=\"><img src=\"missing.png\">" +
                        "<p style=\"background: url('" + fileUrl + "')\">s</p>");

    // The sheet's content travels in "cssdata" with its own images inlined, while "css" keeps the
    // path. A reference that finds no file keeps its original quotes.
    const std::string css = request.own("cssdata").getString();
    EXPECT_NE(css.find("url('" + fileUrl + "')"), std::string::npos) << css;
    EXPECT_NE(css.find("url(\"nothing.png\")"), std::string::npos) << css;
    qoripc::JSObject sent;
    // Parsing the dump again shows that the added text and style sheet still form valid JSON
    // together with the members spliced in from the properties.
    ASSERT_GT(sent.parse(request.dump().c_str()), 0);
    EXPECT_EQ(sent("css").getString(), dir + "/app.css");
    EXPECT_EQ(sent("cssdata").getString(), css);
}

// The prefix resolves against the application directory although the base directory points
// elsewhere. Without an application directory the base directory does not stand in for it, and the
// reference stays.
TEST(RequestInline, AnApplicationDirectoryResolvesItsPrefix)
{
    const std::string dir = fixture("K480");
    UIProperties withApp = properties("");
    withApp.appdir = dir;
    Request request = formRequest("", "<img src=\"$APPDIR/logo.png\">", 1, withApp, "/elsewhere", {});
    inlineRequestResources(request);
    const std::vector<std::string> oracle = pythonOracle(request.own("text").getString(), dir + "/logo.png");
    // One URL in the text gives three lines: its md5, the file's md5 and, at index 2, the file's
    // data URL.
    ASSERT_EQ(oracle.size(), 3u);
    EXPECT_EQ(request.own("text").getString(), "<img src=\"" + oracle[2] + "\">");

    request = formRequest("", "<img src=\"$APPDIR/logo.png\">", 1, properties(""), dir, {});
    inlineRequestResources(request);
    EXPECT_EQ(request.own("text").getString(), "<img src=\"$APPDIR/logo.png\">");
}

// A request with text gets "cssdata" either way, empty when there is no sheet or it cannot be
// read; "css" is there only when a path was set.
TEST(RequestInline, CssDataIsEmptyWithoutAReadableStyleSheet)
{
    struct Case {
        const char* css;
        bool member;
    };
    const Case cases[] = {{"", false}, {"/no/such/sheet.css", true}};
    for (const Case& c : cases) {
        Request built = html2pngRequest(10, 10, "", "<b>x</b>", properties(c.css), "/", {});
        inlineRequestResources(built);
        qoripc::JSObject request;
        ASSERT_GT(request.parse(built.dump().c_str()), 0);
        EXPECT_EQ(request.exists("css"), c.member) << c.css;
        EXPECT_TRUE(request.exists("cssdata")) << c.css;
        EXPECT_EQ(request("cssdata").getString(), "") << c.css;
        EXPECT_EQ(request("text").getString(), "<b>x</b>") << c.css;
    }
}

// The style sheet named here exists, so a "cssdata" member added to a request that has no text
// would show up as a difference.
TEST(RequestInline, RequestsWithoutTextStayAsBuilt)
{
    const UIProperties p = properties(fixture("K480/app.css"));
    const UIRegion region = {1, 0, 0, -1, -1, 0};
    const qoripc::JSObject requests[] = {infoRequest(), cancelRequest(1, &p),
                                         layoutRequest(&region, 1, nullptr, 0, p),
                                         layoutRequest(nullptr, 0, &region, 1, p)};
    for (const qoripc::JSObject& built : requests) {
        // Inlining changes its argument in place, so it works on a copy and the built request
        // remains for comparison.
        qoripc::JSObject copy = built;
        qorhtml::inlineRequestResources(copy);
        EXPECT_EQ(copy.dump(), built.dump());
    }
}

} // namespace
