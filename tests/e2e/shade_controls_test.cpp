// The action button, the status display and the tips as a person meets
// them: the pointer over the action button changes its look, pressing it
// moves its face, each control's tip appears under the pointer, and after
// each apply the status display shows the new status in its icon and tip.
#include <windows.h>

#include <string>

#include "res/resource.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/remote_window.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/status_display.h"
#include "tests/e2e/user_input.h"

namespace kestrava::e2e {
namespace {

bool IsCaptionRed(std::uint32_t pixel) {
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    const int green = static_cast<int>((pixel >> 8) & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    return red > 160 && green < 90 && blue < 90;
}

bool IsCaptionBlack(std::uint32_t pixel) {
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    const int green = static_cast<int>((pixel >> 8) & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    return red < 70 && green < 70 && blue < 70;
}

// Where the caption's pixels of one colour lie on average, and how many. The
// icon sits left in a square as high as the button and has red of its own,
// and the focus rectangle runs close to the edges: only the caption's part
// of the button counts.
struct Ink {
    double x = 0;
    double y = 0;
    int count = 0;
};

template <typename IsInk>
Ink InkOf(const PixelImage& picture, IsInk isInk) {
    Ink ink;
    for (int y = 7; y < picture.Height() - 7; ++y) {
        for (int x = picture.Height(); x < picture.Width() - 8; ++x) {
            if (isInk(picture.At(x, y))) {
                ink.x += x;
                ink.y += y;
                ++ink.count;
            }
        }
    }
    if (ink.count > 0) {
        ink.x /= ink.count;
        ink.y /= ink.count;
    }
    return ink;
}

using E2eActionButton = KestravaE2eTest;

TEST_F(E2eActionButton, HoverChangesTheLookAndPressingMovesTheFace) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    const HWND button = App().Control(IDC_ACTION_BUTTON);
    const RECT area = ScreenRectOf(button);

    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
    std::optional<PixelImage> normal;
    ASSERT_TRUE(WaitUntil([&] {
        return (normal = CaptureScreen(area)) && InkOf(*normal, IsCaptionRed).count == 0 &&
               InkOf(*normal, IsCaptionBlack).count > 20;
    })) << "no black caption with the pointer away from the button";

    ASSERT_TRUE(MovePointerTo(CentreOf(button)));
    std::optional<PixelImage> hovered;
    EXPECT_TRUE(WaitUntil([&] { return (hovered = CaptureScreen(area)) && InkOf(*hovered, IsCaptionRed).count > 20; }))
        << "the caption does not turn red under the pointer";

    // Pressed, the face, caption and icon go one pixel right and down (the
    // caption back in its normal colour).
    ASSERT_TRUE(PressLeftButton());
    const Ink before = InkOf(*normal, IsCaptionBlack);
    Ink now;
    const bool moved = WaitUntil([&] {
        const auto pressed = CaptureScreen(area);
        now = pressed ? InkOf(*pressed, IsCaptionBlack) : Ink{};
        return now.count > 20 && now.x - before.x > 0.5 && now.y - before.y > 0.5;
    });
    EXPECT_TRUE(moved) << "caption at (" << before.x << ", " << before.y << ") before the press, (" << now.x << ", "
                       << now.y << ") while pressed";
    EXPECT_NEAR(now.x - before.x, 1.0, 0.5);
    EXPECT_NEAR(now.y - before.y, 1.0, 0.5);

    // Released on the button: a click, which applies.
    ASSERT_TRUE(ReleaseLeftButton());
    MessageBoxContent box;
    ASSERT_TRUE(App().AnswerMessageBox(box));
    EXPECT_EQ(box.caption, "Kestrava");
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
}

enum class StatusIcon { Enabled, Disabled, Unrecognised };

std::ostream& operator<<(std::ostream& out, StatusIcon icon) {
    switch (icon) {
    case StatusIcon::Enabled:
        return out << "the enabled icon";
    case StatusIcon::Disabled:
        return out << "the disabled icon";
    case StatusIcon::Unrecognised:
        break;
    }
    return out << "no recognisable icon";
}

// The smallest distance of the icon drawn anywhere over the picture.
std::uint64_t BestMatch(const PixelImage& shown, const PixelImage& icon) {
    std::uint64_t best = UINT64_MAX;
    for (int top = 0; top + icon.Height() <= shown.Height(); ++top) {
        for (int left = 0; left + icon.Width() <= shown.Width(); ++left) {
            std::uint64_t distance = 0;
            for (int y = 0; y < icon.Height() && distance < best; ++y) {
                for (int x = 0; x < icon.Width(); ++x) {
                    const std::uint32_t a = shown.At(left + x, top + y);
                    const std::uint32_t b = icon.At(x, y);
                    for (int shift = 0; shift <= 16; shift += 8) {
                        const int difference =
                            static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
                        distance += static_cast<std::uint64_t>(difference < 0 ? -difference : difference);
                    }
                }
            }
            best = std::min(best, distance);
        }
    }
    return best;
}

// Which status icon the status display shows, told by its pixels against
// the program's own two icons.
StatusIcon StatusIconShown(const KestravaApp& app) {
    const HMODULE program = ::LoadLibraryExW(app.ProgramPath().c_str(), nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (program == nullptr) {
        return StatusIcon::Unrecognised;
    }
    const auto shown = CaptureScreen(ScreenRectOf(app.Control(IDC_STATUS_BUTTON)));
    StatusIcon result = StatusIcon::Unrecognised;
    if (shown) {
        const std::uint32_t face = shown->At(shown->Width() / 2, 3);
        std::uint64_t distances[2] = {UINT64_MAX, UINT64_MAX};
        const WORD ids[2] = {IDI_STATUS_ENABLED, IDI_STATUS_DISABLED};
        for (int i = 0; i < 2; ++i) {
            const auto icon = static_cast<HICON>(::LoadImageW(program, MAKEINTRESOURCEW(ids[i]), IMAGE_ICON, 28, 28, 0));
            if (icon != nullptr) {
                if (const auto drawn = RenderIcon(icon, 28, 28, face)) {
                    distances[i] = BestMatch(*shown, *drawn);
                }
                ::DestroyIcon(icon);
            }
        }
        // A match: close in every pixel on average (what a half-painted or
        // covered button never is), and clearly closer than the other icon.
        constexpr std::uint64_t kCloseEnough = 28 * 28 * 3 * 16;
        for (int i = 0; i < 2; ++i) {
            if (distances[i] < kCloseEnough && distances[i] * 3 < distances[1 - i] * 2) {
                result = i == 0 ? StatusIcon::Enabled : StatusIcon::Disabled;
            }
        }
    }
    ::FreeLibrary(program);
    return result;
}

using E2eStatusDisplay = KestravaE2eTest;

TEST_F(E2eStatusDisplay, IconAndTipFollowEachApply) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    const HWND status = App().Control(IDC_STATUS_BUTTON);
    const auto expectStatus = [&](bool on, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
        StatusIcon icon = StatusIcon::Unrecognised;
        const StatusIcon expected = on ? StatusIcon::Enabled : StatusIcon::Disabled;
        WaitUntil([&] { return (icon = StatusIconShown(App())) == expected; });
        EXPECT_EQ(icon, expected);
        EXPECT_EQ(TipShownOver(App(), status), on ? std::string("Current AutoUpdate Status: ENABLED")
                                                  : "Current AutoUpdate Status: DISABLED" + std::string(kServiceDisabledTip));
    };

    expectStatus(true, "as the window opens");
    for (const bool switchOn : {false, true}) {
        ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
        App().ClickActionButton();
        MessageBoxContent box;
        ASSERT_TRUE(App().AnswerMessageBox(box));
        ASSERT_EQ(box.icon, MessageBoxIcon::Information) << box.text;
        expectStatus(switchOn, switchOn ? "after switching on" : "after switching off");
    }
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
}

using E2eTips = KestravaE2eTest;

// Updates are on at first, so the window offers to switch them off.
TEST_F(E2eTips, EachControlExplainsItselfUnderThePointer) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    const struct {
        int id;
        const char* tip;
    } controls[] = {
        {IDC_HELP_LINK, "Get more help on using 'Kestrava'"},
        {IDC_ACTION_BUTTON, "Disable Automatic Updates on your System"},
        {IDC_STATUS_BUTTON, "Current AutoUpdate Status: ENABLED"},
    };
    for (const auto& control : controls) {
        EXPECT_EQ(TipShownOver(App(), App().Control(control.id)), control.tip) << "control " << control.id;
    }
    // The tip follows the offered action.
    ASSERT_TRUE(App().ClickToCheckState(IDC_ENABLE_RADIO, BST_CHECKED));
    EXPECT_EQ(TipShownOver(App(), App().Control(IDC_ACTION_BUTTON)), "Enable Automatic Updates on your System");
    ASSERT_TRUE(MovePointerTo(RestingPointOf(App().Dialog())));
}

}  // namespace
}  // namespace kestrava::e2e
