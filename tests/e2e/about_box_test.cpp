// The About box, as a person opens and closes it: the same box from the
// "About" link and from the system menu, modal over the main dialog, closed
// by Escape, Enter or its close box.
#include "tests/e2e/about_box.h"

#include "kestrava_settings.h"
#include "res/resource.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/remote_window.h"

namespace kestrava::e2e {
namespace {

// clientSize: what the dialog manager makes of the box's template here.
AboutBoxView ExpectedAboutBox(SIZE clientSize) {
    AboutBoxView expected;
    expected.caption = kAboutCaption;
    expected.heading = "Kestrava v3.0";
    expected.webAddress = KESTRAVA_WEB_HOST;
    expected.clientSize = clientSize;
    expected.ownedByMainDialog = true;
    return expected;
}

class E2eAboutBox : public KestravaE2eTest, public ::testing::WithParamInterface<AboutBoxClose> {};

TEST_P(E2eAboutBox, LinkAndSystemMenuOpenTheSameBoxWhichCloses) {
    const AboutBoxClose way = GetParam();
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));

    const std::optional<SIZE> templateSize = AboutBoxTemplateClientSize(App().ProgramPath());
    ASSERT_TRUE(templateSize.has_value()) << "no About box template could be built from the program file";
    ASSERT_GT(templateSize->cx, 0);
    ASSERT_GT(templateSize->cy, 0);

    HWND box = nullptr;
    ASSERT_TRUE(OpenAboutBoxFromLink(App(), box));
    const AboutBoxView fromLink = ReadAboutBox(box, App().Dialog());
    EXPECT_EQ(fromLink, ExpectedAboutBox(*templateSize));
    // Modal: the main dialog takes no input while the box is open.
    EXPECT_FALSE(::IsWindowEnabled(App().Dialog()));
    ASSERT_TRUE(CloseAboutBox(App(), box, way));

    ASSERT_TRUE(OpenAboutBoxFromSystemMenu(App(), box));
    EXPECT_EQ(ReadAboutBox(box, App().Dialog()), fromLink);
    EXPECT_FALSE(::IsWindowEnabled(App().Dialog()));
    ASSERT_TRUE(CloseAboutBox(App(), box, way));

    // Closing the box leaves the program running, unchanged.
    EXPECT_TRUE(App().IsRunning());
    EXPECT_EQ(App().ReadState(), Offering(false));
}

INSTANTIATE_TEST_SUITE_P(Closing, E2eAboutBox,
                         ::testing::Values(AboutBoxClose::EscapeKey, AboutBoxClose::EnterKey,
                                           AboutBoxClose::CloseBox),
                         [](const ::testing::TestParamInfo<AboutBoxClose>& testCase) {
                             switch (testCase.param) {
                             case AboutBoxClose::EscapeKey:
                                 return std::string("Escape");
                             case AboutBoxClose::EnterKey:
                                 return std::string("Enter");
                             case AboutBoxClose::CloseBox:
                                 return std::string("CloseBox");
                             }
                             return std::string("Unknown");
                         });

using E2eLinkNotice = KestravaE2eTest;

// Only the "About" link opens the box; a notice from any other link is
// answered and dropped.
TEST_F(E2eLinkNotice, OtherLinksOpenNoAboutBox) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    constexpr UINT kLinkClicked = WM_USER + 101;
    for (const int id : {IDC_HELP_LINK, IDC_NOTICE_LINK, 0}) {
        EXPECT_EQ(SendBounded(App().Dialog(), kLinkClicked, static_cast<WPARAM>(id)), std::optional<LRESULT>(0))
            << "link " << id;
    }
    ASSERT_TRUE(App().Settle());
    EXPECT_EQ(FindAboutBox(App()), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(App().Dialog()));
}

}  // namespace
}  // namespace kestrava::e2e
