#include "common/html/html_split.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HtmlSplit, SplitHtml)
{
    struct Case {
        std::string in;
        int flags;
        std::string head;
        std::string body;
        std::string bodyAttributes;
    };
    const Case cases[] = {
        {"<html><head><title>t</title></head><body class=x>hi</body></html>", 3, "<title>t</title>", "hi",
         "class=x"},
        {"<!-- c --><body>x</body>", 0, "", "", ""},
        {"<p><html><body>x</body></html>", 0, "", "", ""},
        {"", 0, "", "", ""},
        {"plain text", 0, "", "", ""},
        {"< <HTML><BODY id=a  class='b'>x</BODY>", 2, "", "x", "id=a  class='b'"},
        {"<html><body>a<body>b</body>c</body>", 2, "", "a<body>b</body>c", ""}, // nested bodies count
        {"<html><head><body>x</body></head>", 1, "<body>x</body>", "", ""},     // body inside head is content
        {"<html><body><head>x</head></body>", 2, "", "<head>x</head>", ""},
        {"<html><head/><body/>", 1, "", "", ""}, // the head section never closed
        {"<html><body a=1/>", 2, "", "", "a=1"},
        {"<html><body>open", 2, "", "", ""}, // no end tag: no content
        {"<html><head></head></head></head><head x>y</head>", 1, "y", "", ""},
        {"<html><head><head>x</head>y</head>", 1, "<head>x</head>y", "", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string head = "stale", body = "stale", attributes = "stale";
        EXPECT_EQ(qorhtml::split_html(cases[i].in, head, body, attributes), cases[i].flags) << "case " << i;
        EXPECT_EQ(head, cases[i].head) << "case " << i;
        EXPECT_EQ(body, cases[i].body) << "case " << i;
        EXPECT_EQ(attributes, cases[i].bodyAttributes) << "case " << i;
    }
}

TEST(HtmlSplit, ExtractElement)
{
    struct Case {
        std::string document;
        std::string tag;
        bool found;
        std::string content;
        std::string attributes;
    };
    const Case cases[] = {
        {"<p>a</p><form id=f method=post>x<b>y</b></FORM>", "form", true, "x<b>y</b>", "id=f method=post"},
        {"<div>a<div>b</div>c</div>", "DIV", true, "a<div>b</div>c", ""},
        {"<div>open", "div", false, "", ""},
        {"<divx>a</divx>", "div", false, "", ""},
        {"<menu a=1/><menu>m</menu>", "menu", true, "m", "a=1"},
        {"</div><div>x</div>", "div", false, "", ""}, // a stray end tag puts the depth off
        {"", "div", false, "", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string content = "stale", attributes = "stale";
        EXPECT_EQ(qorhtml::extract_element(cases[i].document, cases[i].tag, content, attributes),
                  cases[i].found)
            << "case " << i;
        EXPECT_EQ(content, cases[i].content) << "case " << i;
        EXPECT_EQ(attributes, cases[i].attributes) << "case " << i;
    }
}

// A dialog file is a whole document only when named "*.html" and holding a body start tag the
// engine would meet; everything else is the body's content, as a terminal takes a text without a body.
TEST(HtmlSplit, WholeDocumentsNeedTheirBody)
{
    struct Case {
        const char* path;
        const char* text;
        bool whole;
    };
    const Case cases[] = {
        {"d.html", "<html><head><title>t</title></head><body>x</body></html>", true},
        {"d.html", "<!DOCTYPE html>\n<BODY class=a>x", true},
        {"d.html", "<head><style>p{}</style></head><Body>x</Body>", true},
        {"d.html", "<div style='background-color:red'>x</div>", false},
        {"d.html", "just text", false},
        {"d.html", "", false},
        {"d.html", "<html><head><style>p{}</style></head><p>x</p></html>", false},
        // not a start tag: in a comment, an end tag, a longer name, an instruction
        {"d.html", "<!-- <body> --><p>x</p>", false},
        {"d.html", "<p>x</p></body>", false},
        {"d.html", "<bodyx>x", false},
        {"d.html", "<?var body?><p>x</p>", false},
        // the extension decides first: exactly "html"
        {"d.HTML", "<html><body>x</body></html>", false},
        {"d.htm", "<html><body>x</body></html>", false},
        {"dlg.html/page", "<html><body>x</body></html>", false},
        {"page", "<html><body>x</body></html>", false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(qorhtml::is_whole_document(c.path, c.text), c.whole) << "case " << i << ": " << c.text;
    }
    EXPECT_TRUE(qorhtml::has_html_extension("/a.b/d.html"));
    EXPECT_FALSE(qorhtml::has_html_extension("/a.html/d"));
    EXPECT_FALSE(qorhtml::has_html_extension("d.HTML"));
}

} // namespace
