// The PIN notifications as a listener receives them: through the notification client to
// notify_server.py, a server written apart from the library, on loopback.
#include "gui/pin/pin_notify.h"
#include "gui/pin/pin_pad_stub.h"
#include "gui/pin/pin_training_state.h"
#include "gui/pin_timeouts/layer_timeouts.h"
#include "gui/widgets/timer.h"
#include "ipc/notify.h"
#include "pin_field_harness.h"
#include "support/notify_server_process.h"

#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds the exact text the server should report for one notification. The parameter goes in
// unescaped, so it must already be valid JSON, and its keys must stand in the order the library
// writes them, because the test compares whole strings.
std::string message(const char* notification, const std::string& parameter)
{
    return R"({"flags":0,"from":"duzivuzov","notification":")" + std::string(notification) +
           R"(","parameter":)" + parameter + R"(,"to":"*","type":"notify"})";
}

class PinNotifyPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server has to run first, since its port goes into NOTIFY_SERVER. If the start fails,
        // the assertion ends SetUp and the test body is not run.
        ASSERT_TRUE(server.start());
        ::setenv("NOTIFY_SERVER", ("127.0.0.1:" + std::to_string(server.port)).c_str(), 1);
        qorgui::pinpad_stub::reset();
    }

    qortest::NotifyServerProcess server;
};

TEST_F(PinNotifyPeerTest, EntryAndTraining)
{
    // Three answers of status 2 raise the digit count to 1, 2 and 3, each giving a "confirmed";
    // the closing status 0 gives the "ok".
    qorgui::pinpad_stub::push({0, 2, 1, 0});
    qorgui::pinpad_stub::push({0, 2, 2, 0});
    qorgui::pinpad_stub::push({0, 2, 3, 0});
    qorgui::pinpad_stub::push({0, 0, 3, 0});
    qortest::PinFieldHarness pin;
    pin.draw();
    pin.advance(800);
    ASSERT_EQ(pin.actions.size(), 1u);

    qorgui::DwellTimeout dwell;
    qorgui::PinTrainingState training(dwell);
    // Double taps are timed by the same clock that pin.advance moves, so the gaps below are exact.
    training.monotonic = qorgui::monotonic_now;
    const std::vector<qorgui::PinKey> keys = {{0, 0, 40, 40, '5'}, {50, 0, 40, 40, 27}};
    training.handle(FL_PUSH, 10, 10, keys);
    // 700 ms on "5" completes the dwell and announces it; the drag to x = 60 then selects cancel
    // at once.
    pin.advance(700);
    training.handle(FL_DRAG, 60, 10, keys);
    training.handle(FL_RELEASE, 60, 10, keys);
    // The taps land on "5", yet the key confirmed is cancel, the one selected by the slide.
    for (int tap = 0; tap < 2; ++tap) {
        pin.advance(100);
        training.handle(FL_PUSH, 10, 10, keys);
        training.handle(FL_RELEASE, 10, 10, keys);
    }

    const std::vector<std::string> want = {
        message("EXT_SYS_PINSTATE_NTF", R"({"state":"start"})"),
        message("EXT_SYS_PINSTATE_NTF", R"({"digitcnt":1,"key":"digit","state":"confirmed"})"),
        message("EXT_SYS_PINSTATE_NTF", R"({"digitcnt":2,"key":"digit","state":"confirmed"})"),
        message("EXT_SYS_PINSTATE_NTF", R"({"digitcnt":3,"key":"digit","state":"confirmed"})"),
        message("EXT_SYS_PINSTATE_NTF", R"({"digitcnt":3,"state":"ok"})"),
        message("EXT_SYS_PINTRAINING_NTF", R"({"key":"5","state":"selected"})"),
        message("EXT_SYS_PINTRAINING_NTF", R"({"key":"cancel","state":"selected"})"),
        message("EXT_SYS_PINTRAINING_NTF", R"({"key":"cancel","state":"confirmed"})"),
    };
    // The server is a separate process, so the texts arrive some time after they are sent;
    // comparing without this wait could see a shorter list.
    ASSERT_TRUE(server.waitTextCount(want.size()));
    EXPECT_EQ(server.texts(), want);
}

} // namespace
