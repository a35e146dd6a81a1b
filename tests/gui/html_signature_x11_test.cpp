// The signature element's adapter on an X display (label x11), inside a loaded dialog: strokes
// drawn in the pen colour through the toolkit's event dispatch, the screen-grab PPM equal to the
// window's pixels, the trigger's action, the dialog's value check (which writes no file), line
// width 0 painting nothing, and points loaded through the element's value.
#include "pinsig_dialog.h"
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"

#include <FL/Fl.H>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using qorgui::HtmlWidget;
using qortest::count_pixels;
using qortest::Picture;
using qortest::PinSigScreen;

// Each test loads a page holding one signature input into a dialog on a real display, feeds it
// pointer events through SignatureScreen, and then looks at pixels, at the element's value or at
// what the dialog recorded. RuntimeDir comes first in tests that ask for an image output, because
// it redirects XDG_RUNTIME_DIR to a folder of its own and puts the variable back afterwards. The
// three colours match the style that page() writes: red pen, white background, green border.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x00FF00;

std::string page(const std::string& attributes)
{
    return "<html><body><input type=\"signature\" name=\"sig\" " + attributes +
           " style=\"width:160px;height:80px;color:#ff0000;background-color:#ffffff;border:2px solid "
           "#00ff00\"></body></html>";
}

// A private folder for the signature files, as the user's runtime folder.
class RuntimeDir {
public:
    // The array must be writable, since mkdtemp replaces the six X in place. The old variable is
    // copied before setenv, which may invalidate the pointer from getenv, and had_ keeps an unset
    // variable apart from an empty one.
    RuntimeDir()
    {
        char pattern[] = "/tmp/qor-sigx11-XXXXXX";
        path_ = mkdtemp(pattern);
        chmod(path_.c_str(), 0700);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~RuntimeDir()
    {
        if (had_)
            setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        // rmdir removes only empty folders, so the possible files go first, then the inner folder,
        // then the outer one. Names that a test never produced just make unlink fail, which is
        // ignored.
        for (const char* name : {"sigcap.png", "sigcap.tif", "sigcap.ppm"})
            unlink((files() + "/" + name).c_str());
        rmdir(files().c_str());
        rmdir(path_.c_str());
    }
    std::string files() const { return path_ + "/qor"; }

private:
    std::string path_, old_;
    bool had_ = false;
};

// The page has to be loaded before the element can be looked up. Tests assert that sig is not null
// before they use ox(), oy() or stroke(), which dereference it.
struct SignatureScreen : PinSigScreen {
    explicit SignatureScreen(const std::string& attributes)
    {
        show(page(attributes));
        sig = dialog->first<HtmlWidget::HtmlSignature>();
    }
    // The content origin: inside the left and top borders.
    int ox() const { return sig->x() + sig->rounded_box.border_width(3); }
    int oy() const { return sig->y() + sig->rounded_box.border_width(0); }
    // A horizontal stroke in content coordinates.
    void stroke(int x1, int x2, int y)
    {
        // The drag goes through the midpoint, so stroke(10, 100, 20) passes x = 55. The value
        // expected for it in LineWidthZeroPaintsNothing lists just 10 and 100, then the -1,-1
        // entry that ends the stroke.
        pointer(FL_PUSH, ox() + x1, oy() + y);
        pointer(FL_DRAG, ox() + (x1 + x2) / 2, oy() + y);
        pointer(FL_DRAG, ox() + x2, oy() + y);
        pointer(FL_RELEASE, ox() + x2, oy() + y);
    }

    HtmlWidget::HtmlSignature* sig = nullptr;
};

TEST(HtmlSignatureX11, StrokesInThePenColourAndTheGrabEqualsTheWindow)
{
    RuntimeDir dir;
    SignatureScreen screen("linewidth=\"3\" output=\"screenshot\"");
    ASSERT_NE(screen.sig, nullptr);
    ASSERT_GT(screen.sig->w(), 100);
    ASSERT_GT(screen.sig->h(), 50);
    screen.stroke(20, 120, 30);
    EXPECT_EQ(screen.sig->state.stroke_count, 1);
    const Picture picture = screen.redraw_picture();
    EXPECT_TRUE(qortest::expect_pixel(picture, screen.ox() + 70, screen.oy() + 30, kRed));
    EXPECT_TRUE(qortest::expect_pixel(picture, screen.ox() + 70, screen.oy() + 45, kWhite));

    const std::string path = screen.sig->value();
    ASSERT_EQ(path, dir.files() + "/sigcap.ppm");
    const std::string ppm = qortest::readFile(path);
    const qorgui::ScreenGrab inside = screen.sig->grab_inside();
    const std::string header =
        "P6\n " + std::to_string(inside.width) + " " + std::to_string(inside.height) + "\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    const qortest::ProcessResult pam = qortest::runCommand("pamfile " + path);
    EXPECT_NE(pam.out.find("PPM raw, " + std::to_string(inside.width) + " by " +
                           std::to_string(inside.height) + "  maxval 255"),
              std::string::npos)
        << pam.out;
    // The pixel loop indexes the string without bounds checks, so the exact size is asserted
    // first: three bytes per pixel after the header.
    ASSERT_EQ(ppm.size(), header.size() + std::size_t(inside.width) * inside.height * 3);
    int differing = 0;
    for (int y = 0; y < inside.height; ++y)
        for (int x = 0; x < inside.width; ++x) {
            const std::size_t at = header.size() + (std::size_t(y) * inside.width + x) * 3;
            // Plain char may be signed: without the cast a byte of 0xFF would widen to 0xFFFFFFFF
            // and overwrite the other channels.
            const uint32_t rgb = uint32_t(static_cast<unsigned char>(ppm[at])) << 16 |
                                 uint32_t(static_cast<unsigned char>(ppm[at + 1])) << 8 |
                                 static_cast<unsigned char>(ppm[at + 2]);
            // The file counts from the corner of the grabbed area but the picture from the
            // window's corner, hence the offset by inside.x and inside.y.
            if (rgb != qortest::rgb_at(picture, inside.x + x, inside.y + y))
                ++differing;
        }
    EXPECT_EQ(differing, 0);
}

TEST(HtmlSignatureX11, TriggerRunsTheActionAfterTheSecondStroke)
{
    SignatureScreen screen("trigger=\"2\" action=\"return 5\"");
    ASSERT_NE(screen.sig, nullptr);
    screen.stroke(10, 50, 10);
    EXPECT_TRUE(screen.actions.empty());
    screen.stroke(10, 50, 30);
    EXPECT_EQ(screen.actions, std::vector<std::string>{"return 5"});
    // A third stroke must not add another action: the trigger fires on reaching its count, not on
    // every stroke from there on.
    screen.stroke(10, 50, 50);
    EXPECT_EQ(screen.actions.size(), 1u);
}

TEST(HtmlSignatureX11, ValueCheckCountsPointsWithoutWritingTheFile)
{
    RuntimeDir dir;
    SignatureScreen screen("output=\"png\"");
    ASSERT_NE(screen.sig, nullptr);
    // Counted after loading, so that checks made while the page was built do not matter.
    const int checks = screen.value_checks;
    screen.stroke(10, 50, 10);
    // a press checks the values: "1" now instead of "0" is a change
    EXPECT_EQ(screen.value_checks, checks + 1);
    struct stat st;
    EXPECT_NE(stat((dir.files() + "/sigcap.png").c_str(), &st), 0);
    screen.stroke(10, 50, 30);
    EXPECT_EQ(screen.value_checks, checks + 1);
    // Asking for the value is what writes the file, so this call must come before the stat that
    // expects it.
    EXPECT_EQ(screen.sig->value(), dir.files() + "/sigcap.png");
    EXPECT_EQ(stat((dir.files() + "/sigcap.png").c_str(), &st), 0);
}

TEST(HtmlSignatureX11, LineWidthZeroPaintsNothing)
{
    // A negative width behaves like 0, and width 1 is the control showing that the same stroke and
    // border do appear otherwise.
    struct Case {
        const char* attributes;
        bool painted;
    } cases[] = {{"linewidth=\"0\"", false}, {"linewidth=\"-2\"", false}, {"linewidth=\"1\"", true}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SignatureScreen screen(cases[i].attributes);
        ASSERT_NE(screen.sig, nullptr) << i;
        screen.stroke(10, 100, 20);
        const Picture picture = screen.redraw_picture();
        // neither the box's border nor the strokes
        EXPECT_EQ(count_pixels(picture, *screen.sig, kGreen) > 0, cases[i].painted) << i;
        EXPECT_EQ(count_pixels(picture, *screen.sig, kRed) > 0, cases[i].painted) << i;
        // the points are kept all the same
        EXPECT_EQ(screen.sig->value(), R"([{"x":10,"y":20},{"x":100,"y":20},{"x":-1,"y":-1}])") << i;
    }
}

TEST(HtmlSignatureX11, LoadedPointsShowAtTheNextRedraw)
{
    struct Case {
        const char* attributes;
        bool loads;
    } cases[] = {{"loadsig", true}, {"", false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SignatureScreen screen(cases[i].attributes);
        ASSERT_NE(screen.sig, nullptr) << i;
        qorhtml::HtmlCore::Input* input = screen.sig;
        input->set_value(R"([{"x":10,"y":10},{"x":60,"y":10},{"x":-1,"y":-1}])");
        const Picture picture = screen.redraw_picture();
        // x = 35 is midway between the loaded points 10 and 60, so red there proves that a line
        // joins them. Without loadsig the assignment is ignored: the pixel stays white and the
        // value empty.
        EXPECT_TRUE(qortest::expect_pixel(picture, screen.ox() + 35, screen.oy() + 10,
                                          cases[i].loads ? kRed : kWhite))
            << i;
        EXPECT_EQ(input->value(),
                  cases[i].loads ? R"([{"x":10,"y":10},{"x":60,"y":10},{"x":-1,"y":-1}])" : "")
            << i;
    }
}

} // namespace
