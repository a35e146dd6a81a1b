// Layout requests and the layout read from gui.ini, as the display receives them.
#include "service/display_queries.h"

#include "common/fs/path.h"
#include "service/dialog_fixture.h"
#include "service/display_properties.h"
#include "service/property_ids.h"
#include "service/transport.h"
#include "service/ui_region.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qorgui;

namespace {

// Answers every request at once with "result" 4.
class DisplayQueries : public qortest::DialogTest {
protected:
    void SetUp() override
    {
        // An override hides the fixture's own SetUp(), so it has to be called here, before
        // transport_ is used.
        DialogTest::SetUp();
        transport_->answerWith([](const qortest::RecordingTransport::Request&) { return std::string("4"); });
    }
};

// The calls run first and their requests are compared afterwards as whole JSON strings, so a
// missing key, an extra key or a changed key order all fail. The results of 4 come from the reply
// set in SetUp().
TEST_F(DisplayQueries, LayoutRequestsAsTheDisplayReceivesThem)
{
    // The fields are id, left, top, right, bottom, flags: {1, 0, 40, -1, -1, 3} goes out as id 1,
    // left 0, top 40, right -1, bottom -1, flags 3.
    const UIRegion regions[] = {{0, 0, 0, -1, 40, 0}, {1, 0, 40, -1, -1, 3}};
    // Six different numbers, so that two swapped fields would show in the JSON.
    const UIRegion old[] = {{7, 1, 2, 3, 4, 5}};
    EXPECT_EQ(uiLayout(regions, 2), 4);
    // Without regions the request has no "region" key at all, rather than an empty array.
    EXPECT_EQ(uiLayout(0, nullptr, 0, nullptr, 0), 4);
    EXPECT_EQ(uiLayout(0, regions, 1, old, 1), 4);
    // An old-region pointer with count 0 still asks for "atomic_layout", but "oldreg" is left out.
    EXPECT_EQ(uiLayout(0, regions, 1, old, 0), 4);
    // Set after the first four calls, so "keep_display" and "region_path" differ only in the fifth
    // request.
    ASSERT_EQ(uiSetPropertyInt(UI_PROP_KEEP_DISPLAY, 1), 0);
    uiSetRegionPath(0, "2/5");
    EXPECT_EQ(uiLayout(0, nullptr, 0, nullptr, 0), 4);
    // One string per call above, in call order. Adjacent literals join, so the commas alone
    // separate the entries.
    const char* const want[] = {
        R"({"action":"layout","keep_display":false,"region":[{"bottom":40,"flags":0,"id":0,"left":0,"right":-1,"top":0},)"
        R"({"bottom":-1,"flags":3,"id":1,"left":0,"right":-1,"top":40}],"region_path":""})",
        R"({"action":"layout","keep_display":false,"region_path":""})",
        R"({"action":"atomic_layout","keep_display":false,"oldreg":[{"bottom":4,"flags":5,"id":7,"left":1,"right":3,)"
        R"("top":2}],"region":[{"bottom":40,"flags":0,"id":0,"left":0,"right":-1,"top":0}],"region_path":""})",
        R"({"action":"atomic_layout","keep_display":false,"region":[{"bottom":40,"flags":0,"id":0,"left":0,"right":-1,)"
        R"("top":0}],"region_path":""})",
        R"({"action":"layout","keep_display":true,"region_path":"2/5"})",
    };
    const std::vector<qoripc::JSObject> requests = sent();
    // Has to stop the test on a mismatch, as the loop indexes requests by the size of want.
    ASSERT_EQ(requests.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(requests[i].dump(), want[i]) << i;

    // A negative count gives -6, a display number other than 0 gives -21 and a failed send gives
    // -14.
    EXPECT_EQ(uiLayout(0, regions, -1, nullptr, 0), -6);
    EXPECT_EQ(uiLayout(1, regions, 1, nullptr, 0), -21);
    EXPECT_EQ(uiLayout(-1, regions, 1, nullptr, 0), -21);
    transport_->failSends(true);
    EXPECT_EQ(uiLayout(regions, 1), -14);
    transport_->failSends(false);
    // Still the five requests from above: neither the refused calls nor the failed send added one.
    EXPECT_EQ(sent().size(), std::size(want));
}

// A www tree of its own, whose K480 directory's gui.ini holds the sections below.
class LayoutFromIni : public qortest::DialogTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp(), so the files and root_ are in
    // place when the base's SetUp() runs.
    LayoutFromIni()
    {
        tree_.write("www/K480/gui.ini", "[layout]\n"
                                        "0=0 0 -1 40\n"            // five numbers: flags 0
                                        "1=0 40 -1 -1 9\n"         // six
                                        "2=1 2\n"                  // too few: skipped
                                        "3 =1 2 3 4\n"             // a blank before "=": skipped
                                        "; a comment\n"            // skipped
                                        "4= 5 6 7 8 99999999999\n" // saturated
                                        "5=1 2 3 4 5 6 7\n"        // the seventh is not read
                                        "[empty]\n"
                                        "[useless]\n"
                                        "x=1 2 3 4\n"
                                        "7=1 2 3\n");
        // Makes the default directory exist without a gui.ini in it.
        tree_.write("www/default/.keep", "");
        root_ = tree_.path();
    }
    void SetUp() override
    {
        DialogTest::SetUp();
        // A negative result, so that a 0 from uiLayoutFromIni() cannot have come from the reply.
        transport_->answerWith([](const qortest::RecordingTransport::Request&) { return std::string("-3"); });
    }
    qortest::TempDir tree_;
};

// The key counts as the first number and becomes the id; left, top, right, bottom and optional
// flags follow. "1=0 40 -1 -1 9" gives id 1, left 0, top 40, right -1, bottom -1, flags 9.
TEST_F(LayoutFromIni, ReadsFiveOrSixNumbersALine)
{
    EXPECT_EQ(uiLayoutFromIni(0, "layout"), 0); // whatever the reply
    ASSERT_EQ(sent().size(), 1u);
    // Ids 2 and 3 are absent because their lines were skipped, and the flags of id 4 stop at
    // 2147483647, the largest 32-bit int.
    EXPECT_EQ(sent()[0].dump(),
              R"({"action":"layout","keep_display":false,"region":[)"
              R"({"bottom":40,"flags":0,"id":0,"left":0,"right":-1,"top":0},)"
              R"({"bottom":-1,"flags":9,"id":1,"left":0,"right":-1,"top":40},)"
              R"({"bottom":8,"flags":2147483647,"id":4,"left":5,"right":7,"top":6},)"
              R"({"bottom":4,"flags":5,"id":5,"left":1,"right":3,"top":2}],"region_path":""})");
}

TEST_F(LayoutFromIni, NoFileNoSectionAndNoUsableLineGiveMinus9)
{
    EXPECT_EQ(uiLayoutFromIni(0, "empty"), -9);
    EXPECT_EQ(uiLayoutFromIni(0, "missing"), -9);
    // "x" is no number, and "7=1 2 3" has four numbers with its key, one short of five.
    EXPECT_EQ(uiLayoutFromIni(0, "useless"), -9);
    EXPECT_EQ(uiLayoutFromIni(1, "layout"), -21);
    ASSERT_EQ(::unlink((tree_.path() + "/www/K480/gui.ini").c_str()), 0);
    qortest::LogCapture log(tree_.path() + "/log.txt");
    EXPECT_EQ(uiLayoutFromIni(0, "layout"), -9);
    // The message names both candidates, the resource directory first, joined by a semicolon.
    EXPECT_EQ(log.count("gui.ini not found: " + qorhtml::currentDir() + "/www/K480/gui.ini;" +
                        qorhtml::currentDir() + "/www/default/gui.ini\n"),
              1)
        << log.text();
    EXPECT_TRUE(sent().empty());
}

TEST_F(LayoutFromIni, TheDefaultDirectorysFileServesWhenTheResourceDirectoryHasNone)
{
    ASSERT_EQ(::unlink((tree_.path() + "/www/K480/gui.ini").c_str()), 0);
    // Written after the other gui.ini is removed, so this is the one file left to find.
    tree_.write("www/default/gui.ini", "[layout]\n0=1 2 3 4\n");
    EXPECT_EQ(uiLayoutFromIni(0, "layout"), 0);
    // In "0=1 2 3 4" the third number after the key is right, hence 3.
    EXPECT_EQ(sent().at(0)("region")[0]("right").getInt(), 3);
}

} // namespace
