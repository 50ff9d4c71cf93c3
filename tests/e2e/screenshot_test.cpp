// Pictures of the main window and of the About box, kept in the test's
// working folder for a person to look at (docs/retake-screenshots.sh copies
// them into the documentation), and checked for the signs of a drawn window:
// many colours, text where the texts are, and the generated shade where only
// background shows, which a blank, black, unshaded or wrongly coloured window
// fails.
#include "tests/e2e/about_box.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/remote_window.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/settings_dialog.h"
#include "tests/e2e/window_checks.h"

#include "res/resource.h"

namespace kestrava::e2e {
namespace {

constexpr wchar_t kMainPictureFile[] = L"kestrava_main_dialog.bmp";
constexpr wchar_t kAboutPictureFile[] = L"kestrava_about_box.bmp";
constexpr wchar_t kSettingsPictureFile[] = L"kestrava_settings_dialog.bmp";

constexpr std::size_t kFewestColours = 16;

// Left of the labels, below the description: bare background.
RECT MainBackgroundArea(HWND dialog) {
    const RECT client = ClientAreaOnScreen(dialog);
    const RECT label = ScreenRectOf(::GetDlgItem(dialog, IDC_UPDATES_LABEL));
    const RECT description = ScreenRectOf(::GetDlgItem(dialog, IDC_DESCRIPTION));
    return RECT{client.left + 2, description.bottom + 4, label.left - 2, label.bottom + 60};
}

// Between the emblem and the lower line, left of the texts.
RECT AboutBackgroundArea(HWND box) {
    const RECT client = ClientAreaOnScreen(box);
    const RECT author = ScreenRectOf(::GetDlgItem(box, IDC_ABOUT_AUTHOR));
    const RECT heading = ScreenRectOf(::GetDlgItem(box, IDC_ABOUT_HEADING));
    return RECT{client.left + 2, heading.bottom + 8, client.left + (author.left - client.left) / 3, author.top};
}

::testing::AssertionResult LooksDrawn(const PixelImage& picture, HWND window, const RECT& background,
                                      std::initializer_list<int> textIds) {
    const std::size_t colours = picture.DistinctColours(ClientAreaOnScreen(window));
    if (colours < kFewestColours) {
        return ::testing::AssertionFailure() << "only " << colours << " colours in the window";
    }
    for (const int id : textIds) {
        if (auto text = HasText(picture, ::GetDlgItem(window, id)); !text) {
            return text;
        }
    }
    return LooksShaded(picture, background);
}

// The window may still be painting when it is first seen.
std::optional<PixelImage> PictureOnceDrawn(HWND window, const RECT& background, std::initializer_list<int> textIds) {
    std::optional<PixelImage> picture;
    WaitUntil([&] {
        picture = CaptureScreen(ScreenRectOf(window));
        return picture && LooksDrawn(*picture, window, background, textIds);
    });
    return picture;
}

using E2eScreenshot = KestravaE2eTest;

TEST_F(E2eScreenshot, ShowsTheDrawnWindow) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    const HWND dialog = App().Dialog();
    const RECT background = MainBackgroundArea(dialog);
    const auto textIds = {IDC_DESCRIPTION, IDC_ACTION_BUTTON, IDC_UPDATES_LABEL, IDC_HELP_LINK, IDC_ABOUT_LINK};

    const auto picture = PictureOnceDrawn(dialog, background, textIds);
    ASSERT_TRUE(picture.has_value()) << "the screen could not be read";
    EXPECT_TRUE(picture->SaveBmp(kMainPictureFile));
    EXPECT_TRUE(LooksDrawn(*picture, dialog, background, textIds));
}

TEST_F(E2eScreenshot, ShowsTheDrawnAboutBox) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    HWND box = nullptr;
    ASSERT_TRUE(OpenAboutBoxFromSystemMenu(App(), box));
    const RECT background = AboutBackgroundArea(box);
    const auto textIds = {IDC_ABOUT_HEADING, IDC_ABOUT_AUTHOR, IDC_ABOUT_WEBLINK, IDC_ABOUT_EMAIL, IDC_ABOUT_RIGHTS};

    const auto picture = PictureOnceDrawn(box, background, textIds);
    ASSERT_TRUE(picture.has_value()) << "the screen could not be read";
    EXPECT_TRUE(picture->SaveBmp(kAboutPictureFile));
    EXPECT_TRUE(LooksDrawn(*picture, box, background, textIds));
    ASSERT_TRUE(CloseAboutBox(App(), box, AboutBoxClose::EscapeKey));
}

TEST_F(E2eScreenshot, ShowsTheDrawnSettingsDialog) {
    ASSERT_TRUE(Prepare(kFreshMachine));
    SettingsView shown;
    ASSERT_TRUE(HoldSomeControls(shown));
    ASSERT_TRUE(App().Start());
    SettingsDialog settings(App());
    ASSERT_TRUE(settings.OpenFromLink());
    EXPECT_EQ(settings.Read(), shown);
    const HWND dialog = settings.Window();
    // Nothing to note: the notes' place is bare background.
    const RECT background = ScreenRectOf(::GetDlgItem(dialog, IDC_SETTINGS_NOTES));
    const auto textIds = {IDC_PAUSE_BUTTON, IDC_PAUSE_UNTIL, IDC_DEFER_QUALITY_CHECK, IDC_DRIVERS_CHECK, IDOK};

    const auto picture = PictureOnceDrawn(dialog, background, textIds);
    ASSERT_TRUE(picture.has_value()) << "the screen could not be read";
    EXPECT_TRUE(picture->SaveBmp(kSettingsPictureFile));
    EXPECT_TRUE(LooksDrawn(*picture, dialog, background, textIds));
    ASSERT_TRUE(settings.CloseWithEscape());
}

}  // namespace
}  // namespace kestrava::e2e
