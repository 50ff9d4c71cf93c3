// A picture of the opened window, kept in the test's working folder for a
// person to look at, and checked for the signs of a drawn window: many
// colours, and text where the description and the action button are.
#include "tests/e2e/e2e_fixture.h"

#include "res/resource.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/remote_window.h"
#include "tests/e2e/screenshot.h"

namespace kestrava::e2e {
namespace {

constexpr wchar_t kPictureFile[] = L"kestrava_main_dialog.bmp";

RECT ClientAreaOnScreen(HWND hwnd) {
    RECT client{};
    ::GetClientRect(hwnd, &client);
    ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

constexpr std::size_t kFewestColours = 16;

// Text stands out from its background in some pixels, but far from all;
// a blank or solid area has none or all.
::testing::AssertionResult HasText(const PixelImage& picture, HWND control) {
    const double share = picture.ShareOfContrastingPixels(ScreenRectOf(control), 64);
    if (share > 0.02 && share < 0.5) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no text on control " << ::GetDlgCtrlID(control) << ": " << share * 100
                                         << "% of its pixels stand out from its background";
}

bool LooksDrawn(const PixelImage& picture, HWND dialog) {
    return picture.DistinctColours(ClientAreaOnScreen(dialog)) >= kFewestColours &&
           HasText(picture, ::GetDlgItem(dialog, IDC_DESCRIPTION)) &&
           HasText(picture, ::GetDlgItem(dialog, IDC_ACTION_BUTTON));
}

using E2eScreenshot = KestravaE2eTest;

TEST_F(E2eScreenshot, ShowsTheDrawnWindow) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    const HWND dialog = App().Dialog();

    // The window may still be painting when it is first seen.
    std::optional<PixelImage> picture;
    WaitUntil([&] {
        picture = CaptureScreen(ScreenRectOf(dialog));
        return picture && LooksDrawn(*picture, dialog);
    });
    ASSERT_TRUE(picture.has_value()) << "the screen could not be read";
    EXPECT_TRUE(picture->SaveBmp(kPictureFile));

    EXPECT_GE(picture->DistinctColours(ClientAreaOnScreen(dialog)), kFewestColours);
    EXPECT_TRUE(HasText(*picture, ::GetDlgItem(dialog, IDC_DESCRIPTION)));
    EXPECT_TRUE(HasText(*picture, ::GetDlgItem(dialog, IDC_ACTION_BUTTON)));
}

}  // namespace
}  // namespace kestrava::e2e
