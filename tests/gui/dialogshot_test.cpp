// dialogshot's exit statuses that need no display: usage errors (2), files it cannot read (1), and
// a missing display (3), which it finds before any toolkit call.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Run in `folder`, where a picture would go by default.
std::string dialogshot(const std::string& folder, const std::string& args)
{
    // no display for any of these: DISPLAY is removed
    return "cd " + qortest::shellQuote(folder) + " && env -u DISPLAY " + qortest::shellQuote(QOR_DIALOGSHOT) +
           " " + args + " 2>&1";
}

TEST(Dialogshot, ExitStatuses)
{
    qortest::TempDir dir;
    const std::string page = dir.write("page.html", "<html><body>x</body></html>");
    const std::string q = qortest::shellQuote(page);
    struct Case {
        std::string args;
        int status;
        const char* message; // a part of what it writes
    };
    const Case cases[] = {
        {"", 2, "usage: dialogshot"},
        {"--bogus " + q, 2, "usage: dialogshot"},
        {"--width 0 " + q, 2, "usage"},
        {"--height 20000 " + q, 2, "usage"},
        {"--width 12x " + q, 2, "usage"},
        {"--zoom 0 " + q, 2, "usage"},
        {"--property 13=1 " + q, 2, "usage"},
        {"--property 2005=x " + q, 2, "usage"},
        {"--property 4=abc " + q, 2, "usage"},
        {"--property 4 " + q, 2, "usage"},
        {q + " " + q, 2, "usage"},
        {"--out", 2, "usage"},
        {"--events 'jump 1 2' " + q, 2, "dialogshot: bad event \"jump 1 2\"\nusage: dialogshot"},
        {"--events 'press 1 2; wait 70000' " + q, 2, "bad event \"wait 70000\""},
        {"--events", 2, "usage"},
        {qortest::shellQuote(dir.path() + "/missing.html"), 1, "dialogshot: cannot read"},
        {"--css " + qortest::shellQuote(dir.path() + "/missing.css") + " " + q, 1, "dialogshot: cannot read"},
        {qortest::shellQuote(dir.path()), 1, "dialogshot: cannot read"},
        {q, 3, "dialogshot: cannot open display\n"},
        {"--property 10=0xFFFFFFFF --property 2003=/x --zoom 1.5 --fonts " + q, 3,
         "dialogshot: cannot open display"},
        {"--fonts", 3, "dialogshot: cannot open display"},
        {"--print-action --events 'press 1 2; key Enter; text ab; wait 5' " + q, 3, "cannot open display"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const qortest::ProcessResult r = qortest::runCommand(dialogshot(dir.path(), cases[i].args));
        EXPECT_EQ(r.status, cases[i].status) << "case " << i << ": " << cases[i].args << "\n" << r.out;
        EXPECT_NE(r.out.find(cases[i].message), std::string::npos) << "case " << i << ": " << r.out;
    }
}

} // namespace
