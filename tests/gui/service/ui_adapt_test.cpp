#include "gui/service/display_properties.h"
#include "gui/service/display_queries.h"
#include "gui/service/request_builders.h"
#include "gui/service/transport.h"
#include "gui/service/ui_adapt.h"
#include "gui/service/ui_region.h"
#include "ipc/json.h"

#include <gtest/gtest.h>

namespace {

// Not connected yet: every request fails with -14, with or without an address, and the terminal
// information is null.
TEST(UiAdapt, NothingIsSentBeforeTheLinkExists)
{
    qorgui::setTransport(qorgui::viewerTransport());
    EXPECT_EQ(qorgui::uiDisplayCount(), 1);
    const qorgui::UIRegion region{0, 0, 0, -1, -1, 0};
    const qoripc::JSObject layout = qorgui::layoutRequest(&region, 1, nullptr, 0, *qorgui::getProperties(0));
    EXPECT_EQ(qorgui::sendMessage(0, layout), -14);
    qorgui::setTerminalAddress("127.0.0.1");
    EXPECT_EQ(qorgui::viewerTransport()->address(), "127.0.0.1");
    EXPECT_EQ(qorgui::sendMessage(0, layout), -14);
    EXPECT_EQ(qorgui::uiLayout(&region, 1), -14); // the viewer's call on connecting: it returns at once
    qoripc::JSObject info("stale");
    EXPECT_EQ(qorgui::uiGetTerminalInfo(0, info), -14);
    EXPECT_EQ(info.dump(), "null");
    EXPECT_EQ(qorgui::uiGetTerminalInfo(1, info), -21);
    qorgui::setTerminalAddress("");
    EXPECT_EQ(qorgui::viewerTransport()->address(), "");
}

} // namespace
