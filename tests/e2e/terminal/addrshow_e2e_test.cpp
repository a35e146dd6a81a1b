// The terminal program as a unit runs it, end to end: addrshow as a process of its own (under
// qemu-arm in the armhf tree) with the platform library's stand-ins and the interface shim, its
// screen sent to the test display server at the display number GUI_DISPLAY names (a display on
// another host, so the form travels self-contained), the unit's printer server named by LPD at hand;
// what the display received, word for word, and how the program ended.
#include "prt/client/fake_printer.h"
#include "service/fake_display.h"
#include "terminal/addrshow_run.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Environment = std::map<std::string, std::string>;

// display 7 of its host: the display server listens on port 5900 + 7
constexpr int kDisplay = 7;

class AddrShowE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        display_ = qortest::FakeDisplay::onOwnLoopback(5900 + kDisplay, std::string(), host_);
        ASSERT_TRUE(display_) << "no display server got ready";
        printer_ = qortest::FakePrinter::onUnixPath();
        ASSERT_TRUE(printer_->ready()) << printer_->log();
    }

    // Runs addrshow on a unit with this platform and these interfaces until it ends (stopped by its
    // process id when it does not); its exit status, or -1.
    int runUnit(Environment unit)
    {
        unit["GUI_DISPLAY"] = host_ + ":" + std::to_string(kDisplay);
        unit["LPD"] = printer_->lpd();
        unit["GUI_LOGMASK"] = "127";
        unit["PRT_LOGMASK"] = "127";
        qortest::AddrShowRun run(unit);
        EXPECT_TRUE(run.started());
        const bool ended = run.waitForExit();
        log_ = run.log();
        EXPECT_TRUE(ended) << "addrshow did not end\n" << log_ << display_->log();
        return ended ? run.exitStatus() : -1;
    }

    // The display got the terminal's question and then exactly one form on region 0: its text.
    std::string theOneForm()
    {
        EXPECT_EQ(qortest::recordedActions(*display_), (std::vector<std::string>{"info", "form"})) << log_;
        const auto forms = qortest::recordedForms(*display_);
        if (forms.size() != 1)
            return "(" + std::to_string(forms.size()) + " forms)";
        EXPECT_EQ(forms[0].regId, 0);
        EXPECT_TRUE(forms[0].cssdata);
        return forms[0].text;
    }

    // What every run shows of the whole system besides the form.
    void checkTheRun()
    {
        EXPECT_NE(log_.find("connected to " + host_ + ":" + std::to_string(5900 + kDisplay) + "\n"),
                  std::string::npos)
            << log_;
        EXPECT_EQ(log_.find("Invalid log channel"), std::string::npos) << log_;
        // showing addresses prints nothing: the printer server saw no link
        EXPECT_TRUE(printer_->records().empty()) << qortest::readFile(printer_->recordPath());
    }

    std::string host_;
    std::unique_ptr<qortest::FakeDisplay> display_;
    std::unique_ptr<qortest::FakePrinter> printer_;
    std::string log_;
};

TEST_F(AddrShowE2E, TheUnitShowsItsAddressAndEnds)
{
    EXPECT_EQ(runUnit({{"QORPI_ITEM_52", "7"},
                       {"QORPI_ITEM_92", "0"},
                       {"FAKE_IFADDRS", "lo=127.0.0.1;eth0=10.0.0.5;eth1=2001:db8::5;lo=::1"}}),
              0);
    EXPECT_EQ(theOneForm(), "Productive unit!<br>IP address:<br>10.0.0.5<br>2001:db8::5");
    checkTheRun();
}

TEST_F(AddrShowE2E, AnUnreadableInterfaceListIsShownAndEndsWithStatusOne)
{
    EXPECT_EQ(runUnit({{"QORPI_ITEM_52", "8"}, {"FAKE_IFADDRS_FAIL", "1"}}), 1);
    EXPECT_EQ(theOneForm(), "Cannot determine address.");
    checkTheRun();
}

} // namespace
