// The window at 100, 150 and 200 % display scale, as a person with such a
// screen sees it: the texts and icons the program draws itself grow with the
// screen's DPI like the dialog around them, and no text is cut off by its
// control. The DPI is the prefix's, set before the program starts, as the
// display settings would set it.
#include "tests/e2e/about_box.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/remote_window.h"
#include "tests/e2e/settings_dialog.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/user_input.h"
#include "tests/e2e/window_checks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "common/dpi_scale.h"
#include "res/resource.h"

namespace kestrava::e2e {
namespace {

// The etched rule above the buttons, the one horizontal line of the dialog
// (it has no id of its own).
HWND EtchedRuleOf(HWND dialog) {
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = {};
        ::GetClassNameA(child, name, sizeof name);
        if (::lstrcmpiA(name, "Static") == 0 &&
            (static_cast<DWORD>(::GetWindowLongPtrA(child, GWL_STYLE)) & SS_TYPEMASK) == SS_ETCHEDHORZ) {
            return child;
        }
    }
    return nullptr;
}

constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kLogPixels[] = "LogPixels";

// Sets the screen DPI that programs started afterwards get, and puts the
// previous setting back.
class LogPixelsGuard {
public:
    LogPixelsGuard() {
        DWORD value = 0;
        DWORD size = sizeof value;
        if (::RegGetValueA(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
            ERROR_SUCCESS) {
            m_previous = value;
        }
    }
    ~LogPixelsGuard() {
        if (m_previous) {
            Set(*m_previous);
        } else {
            ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktopKey, kLogPixels);
        }
    }
    LogPixelsGuard(const LogPixelsGuard&) = delete;
    LogPixelsGuard& operator=(const LogPixelsGuard&) = delete;

    static bool Set(DWORD dpi) {
        return ::RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, REG_DWORD, &dpi, sizeof dpi) ==
               ERROR_SUCCESS;
    }

private:
    std::optional<DWORD> m_previous;
};

int Red(std::uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }
int Green(std::uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }
int Blue(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

// Near-black text (the caption, the heading) and the links' RGB(20,20,20),
// antialiased edges included, against light faces and backgrounds.
bool IsInk(std::uint32_t pixel) { return Red(pixel) + Green(pixel) + Blue(pixel) < 3 * 100; }
// The green badge of the "enabled" status icon.
bool IsBadgeGreen(std::uint32_t pixel) {
    return Green(pixel) > Red(pixel) + 40 && Green(pixel) > Blue(pixel) + 40;
}
// The blue of the action icon's shield.
bool IsShieldBlue(std::uint32_t pixel) { return Blue(pixel) > Red(pixel) + 50 && Blue(pixel) > Green(pixel) + 20; }

// The smallest rectangle (screen coordinates) holding every pixel of the
// area that matches; empty when none does.
RECT BoundsOf(const PixelImage& picture, const RECT& area, const std::function<bool(std::uint32_t)>& matches) {
    const RECT whole = picture.ScreenArea();
    RECT bounds{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (LONG y = std::max(area.top, whole.top); y < std::min(area.bottom, whole.bottom); ++y) {
        for (LONG x = std::max(area.left, whole.left); x < std::min(area.right, whole.right); ++x) {
            if (matches(picture.At(x - whole.left, y - whole.top))) {
                bounds.left = std::min(bounds.left, x);
                bounds.top = std::min(bounds.top, y);
                bounds.right = std::max(bounds.right, x + 1);
                bounds.bottom = std::max(bounds.bottom, y + 1);
            }
        }
    }
    return bounds.left == LONG_MAX ? RECT{} : bounds;
}

int Brightness(std::uint32_t pixel) { return (Red(pixel) + Green(pixel) + Blue(pixel)) / 3; }

// The height of the text whose ink lies in `ink`, in pixels: each row counts
// by how dark its darkest pixel is between the area's background (its
// median) and the darkest ink, so that an antialiased top or bottom row
// counts in part, as the same row drawn without antialiasing would count
// whole or not at all.
double TextHeight(const PixelImage& picture, const RECT& area, const RECT& ink) {
    const RECT whole = picture.ScreenArea();
    const auto at = [&](LONG x, LONG y) { return Brightness(picture.At(x - whole.left, y - whole.top)); };
    std::vector<int> levels;
    for (LONG y = std::max(area.top, whole.top); y < std::min(area.bottom, whole.bottom); ++y) {
        for (LONG x = std::max(area.left, whole.left); x < std::min(area.right, whole.right); ++x) {
            levels.push_back(at(x, y));
        }
    }
    if (levels.empty() || ::IsRectEmpty(&ink)) {
        return 0;
    }
    std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2), levels.end());
    const int background = levels[levels.size() / 2];
    const int darkest = *std::min_element(levels.begin(), levels.end());
    if (background <= darkest) {
        return 0;
    }
    double height = 0;
    for (LONG y = ink.top; y < ink.bottom; ++y) {
        int rowDarkest = 255;
        for (LONG x = ink.left; x < ink.right; ++x) {
            rowDarkest = std::min(rowDarkest, at(x, y));
        }
        height += std::clamp(static_cast<double>(background - rowDarkest) / (background - darkest), 0.0, 1.0);
    }
    return height;
}

// How far right of `from`, up to `limit`, a plain face (columns of one
// colour over the rows of `area`) runs in the picture: a control's own
// face, where the shaded background would show its grain, up to the first
// column with any.
LONG PlainFaceEnd(const PixelImage& picture, const RECT& area, LONG from, LONG limit) {
    const RECT whole = picture.ScreenArea();
    const auto at = [&](LONG x, LONG y) { return picture.At(x - whole.left, y - whole.top); };
    const LONG top = std::max(area.top, whole.top);
    const LONG bottom = std::min(area.bottom, whole.bottom);
    LONG x = std::max(from, whole.left);
    for (; x < std::min(limit, whole.right) && top < bottom; ++x) {
        const std::uint32_t face = at(x, top);
        for (LONG y = top + 1; y < bottom; ++y) {
            if (at(x, y) != face) {
                return x;
            }
        }
    }
    return x;
}

// Text drawn whole inside its area leaves at least one clear pixel above,
// right of and below it; clipped text runs into the edge that cut it. (Left
// aligned text starts at its left edge.)
::testing::AssertionResult InkInside(const RECT& ink, const RECT& area, const char* what) {
    if (::IsRectEmpty(&ink)) {
        return ::testing::AssertionFailure() << "no " << what << " to be seen";
    }
    if (ink.left >= area.left && ink.top > area.top && ink.right < area.right && ink.bottom < area.bottom) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << what << " runs into the edge of its place: ink " << ink.left << ","
                                         << ink.top << "-" << ink.right << "," << ink.bottom << " in "
                                         << area.left << "," << area.top << "-" << area.right << ","
                                         << area.bottom;
}

// The side of a square of the same area as the pixels of the area that
// match: the size of a picture whose outline and inner signs are drawn at
// any size in the same proportions, its antialiased edges averaged out.
double SizeByArea(const PixelImage& picture, const RECT& area, const std::function<bool(std::uint32_t)>& matches) {
    const RECT whole = picture.ScreenArea();
    long count = 0;
    for (LONG y = std::max(area.top, whole.top); y < std::min(area.bottom, whole.bottom); ++y) {
        for (LONG x = std::max(area.left, whole.left); x < std::min(area.right, whole.right); ++x) {
            count += matches(picture.At(x - whole.left, y - whole.top)) ? 1 : 0;
        }
    }
    return std::sqrt(static_cast<double>(count));
}

// Text heights in pixels, as drawn on the screen; icon sizes by area.
struct Measures {
    double captionText = 0;
    double linkText = 0;
    double statusIcon = 0;
    double actionIcon = 0;
    double aboutHeading = 0;
};

// What the program draws at `dpi`, measured on the screen; a picture of the
// main window is saved as `pictureFile`.
void MeasureAt(int dpi, Measures& measures, const wchar_t* pictureFile, const wchar_t* aboutPictureFile) {
    const auto scaled = [dpi](int length) { return ScaleLength(length, dpi); };
    ASSERT_TRUE(LogPixelsGuard::Set(static_cast<DWORD>(dpi)));
    KestravaApp app;
    ASSERT_TRUE(app.Start());
    const HWND dialog = app.Dialog();
    // Away from every control: no hover look, no tip.
    ASSERT_TRUE(MovePointerTo(POINT{0, 0}));
    ASSERT_TRUE(app.Settle());

    const HWND action = app.Control(IDC_ACTION_BUTTON);
    std::optional<PixelImage> picture;
    ASSERT_TRUE(WaitUntil([&] {
        picture = CaptureScreen(ScreenRectOf(dialog));
        return picture && HasText(*picture, action) && HasText(*picture, app.Control(IDC_HELP_LINK));
    })) << "the window was not drawn at " << dpi << " DPI";
    EXPECT_TRUE(picture->SaveBmp(pictureFile));

    // The caption: right of the icon box, inside the focus lines.
    const RECT button = ScreenRectOf(action);
    const int focusBand = scaled(4) + scaled(1) + 2;
    const int iconRight = scaled(4) + scaled(2) + scaled(24);
    const RECT captionArea{button.left + iconRight, button.top + focusBand, button.right - scaled(4) - scaled(2),
                           button.bottom - focusBand};
    const RECT caption = BoundsOf(*picture, captionArea, IsInk);
    EXPECT_TRUE(InkInside(caption, captionArea, "the action button's caption"));
    measures.captionText = TextHeight(*picture, captionArea, caption);

    const RECT iconArea{button.left, button.top, button.left + iconRight + scaled(2), button.bottom};
    measures.actionIcon = SizeByArea(*picture, iconArea, IsShieldBlue);
    measures.statusIcon = SizeByArea(*picture, ScreenRectOf(app.Control(IDC_STATUS_BUTTON)), IsBadgeGreen);

    // Both links: one font, so one height.
    for (const int id : {IDC_HELP_LINK, IDC_ABOUT_LINK}) {
        const RECT link = ScreenRectOf(app.Control(id));
        const RECT ink = BoundsOf(*picture, link, IsInk);
        EXPECT_TRUE(InkInside(ink, link, id == IDC_HELP_LINK ? "\"Help\"" : "\"About\""));
        if (id == IDC_HELP_LINK) {
            measures.linkText = TextHeight(*picture, link, ink);
        }
    }

    // The check box's text ends inside its control, not cut at its edge.
    // (Disabled here: grey text, so anything clearly darker than the face.)
    const RECT checkBox = ScreenRectOf(app.Control(IDC_NO_RESTART_CHECK));
    const RECT checkInk = BoundsOf(*picture, checkBox, [](std::uint32_t pixel) { return Brightness(pixel) < 200; });
    EXPECT_FALSE(::IsRectEmpty(&checkInk)) << "no text in the check box at " << dpi << " DPI";
    EXPECT_LE(checkInk.right, checkBox.right - 2)
        << "the check box's text reaches its right edge at " << dpi << " DPI (cut off)";
    // Its plain face ends where the content does, at the right end of the
    // rule above the buttons: beyond lies the frame's shaded band, which it
    // must not cover. (The face is what the screen shows of one colour past
    // the text; the control's own rectangle could be drawn otherwise.)
    const HWND ruleWindow = EtchedRuleOf(dialog);
    ASSERT_NE(nullptr, ruleWindow) << "no etched rule in the main window";
    const RECT rule = ScreenRectOf(ruleWindow);
    const LONG faceEnd = PlainFaceEnd(*picture, checkBox, checkInk.right, ClientAreaOnScreen(dialog).right);
    EXPECT_LE(faceEnd, rule.right) << "the check box's plain face runs " << faceEnd - checkInk.right
                                   << " px past its text, to x = " << faceEnd << ", past the content's end at "
                                   << rule.right << " (window client edge " << ClientAreaOnScreen(dialog).right
                                   << ") at " << dpi << " DPI: over the frame's shaded band";
    HWND box = nullptr;
    ASSERT_TRUE(OpenAboutBoxFromLink(app, box));
    ASSERT_TRUE(MovePointerTo(POINT{0, 0}));
    const RECT headingRect = ScreenRectOf(::GetDlgItem(box, IDC_ABOUT_HEADING));
    std::optional<PixelImage> about;
    ASSERT_TRUE(WaitUntil([&] {
        about = CaptureScreen(ScreenRectOf(box));
        if (!about) {
            return false;
        }
        for (const int id : {IDC_ABOUT_HEADING, IDC_ABOUT_AUTHOR, IDC_ABOUT_WEBLINK, IDC_ABOUT_EMAIL, IDC_ABOUT_RIGHTS}) {
            if (!HasText(*about, ::GetDlgItem(box, id))) {
                return false;
            }
        }
        return true;
    })) << "the About box was not drawn at " << dpi << " DPI";
    EXPECT_TRUE(about->SaveBmp(aboutPictureFile));
    const RECT heading = BoundsOf(*about, headingRect, IsInk);
    EXPECT_TRUE(InkInside(heading, headingRect, "the About box's heading"));
    measures.aboutHeading = TextHeight(*about, headingRect, heading);
    ASSERT_TRUE(CloseAboutBox(app, box, AboutBoxClose::EscapeKey));
}

// Within one pixel of the length at the reference DPI times the DPI ratio.
::testing::AssertionResult ScalesWith(int dpi, double length, int referenceDpi, double reference, const char* what) {
    const double expected = reference * dpi / referenceDpi;
    if (reference > 0 && std::fabs(length - expected) <= 1.0) {
        return ::testing::AssertionSuccess() << what << ": " << length << " px at " << dpi << " DPI";
    }
    return ::testing::AssertionFailure() << what << " is " << length << " px at " << dpi << " DPI and " << reference
                                         << " px at " << referenceDpi << " DPI; wanted " << expected << " +- 1";
}

using E2eDisplayScale = KestravaE2eTest;

TEST_F(E2eDisplayScale, OwnTextsAndIconsGrowWithTheScreensDpi) {
    ASSERT_TRUE(Prepare(kFreshMachine));
    LogPixelsGuard restoreDpi;
    const struct {
        int dpi;
        const wchar_t* pictureFile;
        const wchar_t* aboutPictureFile;
    } kScales[] = {
        {96, L"kestrava_main_dialog_96dpi.bmp", L"kestrava_about_box_96dpi.bmp"},
        {144, L"kestrava_main_dialog_144dpi.bmp", L"kestrava_about_box_144dpi.bmp"},
        {192, L"kestrava_main_dialog_192dpi.bmp", L"kestrava_about_box_192dpi.bmp"},
    };
    std::map<int, Measures> measured;
    for (const auto& scale : kScales) {
        SCOPED_TRACE(::testing::Message() << scale.dpi << " DPI");
        ASSERT_NO_FATAL_FAILURE(
            MeasureAt(scale.dpi, measured[scale.dpi], scale.pictureFile, scale.aboutPictureFile));
        const Measures& m = measured[scale.dpi];
        std::printf("%d DPI: caption %.1f, links %.1f, status icon %.1f, action icon %.1f, About heading %.1f px\n",
                    scale.dpi,
                    m.captionText, m.linkText, m.statusIcon, m.actionIcon, m.aboutHeading);
    }

    // The reference is the largest drawing: there the font's hinting and
    // the edges of the pictures are the smallest share of each length (at
    // 96 DPI Wine's Tahoma puts the 16-pixel heading's capitals on 9 rows,
    // not 9.6).
    constexpr int kReferenceDpi = 192;
    const Measures& reference = measured[kReferenceDpi];
    for (const int dpi : {96, 144}) {
        const Measures& m = measured[dpi];
        EXPECT_TRUE(ScalesWith(dpi, m.captionText, kReferenceDpi, reference.captionText, "the action button's caption"));
        EXPECT_TRUE(ScalesWith(dpi, m.linkText, kReferenceDpi, reference.linkText, "the links' text"));
        EXPECT_TRUE(ScalesWith(dpi, m.statusIcon, kReferenceDpi, reference.statusIcon, "the status icon"));
        EXPECT_TRUE(ScalesWith(dpi, m.actionIcon, kReferenceDpi, reference.actionIcon, "the action icon"));
        EXPECT_TRUE(ScalesWith(dpi, m.aboutHeading, kReferenceDpi, reference.aboutHeading, "the About box's heading"));
    }
}

// The "Update settings" dialog at `dpi`, as a person sees it: the generated
// shade where only background shows, and every text, the program's own and
// the system's, whole inside its control. A picture is saved as pictureFile.
void CheckSettingsDialogAt(int dpi, const wchar_t* pictureFile) {
    const auto scaled = [dpi](int length) { return ScaleLength(length, dpi); };
    ASSERT_TRUE(LogPixelsGuard::Set(static_cast<DWORD>(dpi)));
    SettingsView shown;
    ASSERT_TRUE(HoldSomeControls(shown));
    KestravaApp app;
    ASSERT_TRUE(app.Start());
    SettingsDialog settings(app);
    ASSERT_TRUE(settings.OpenFromLink());
    EXPECT_EQ(settings.Read(), shown);
    // Away from every control: no hover look, no tip.
    ASSERT_TRUE(MovePointerTo(POINT{0, 0}));
    const HWND dialog = settings.Window();
    // Texts drawn straight onto the background, and those in the system's
    // own controls (check boxes, entries).
    const int labels[] = {IDC_PAUSE_DAYS_LABEL, IDC_PAUSE_UNTIL, IDC_DEFER_FEATURE_LABEL, IDC_DEFER_QUALITY_LABEL,
                          IDC_PIN_RELEASE_LABEL};
    const int systemControls[] = {IDC_DEFER_FEATURE_CHECK, IDC_DEFER_QUALITY_CHECK, IDC_DRIVERS_CHECK, IDC_PIN_CHECK,
                                  IDC_PAUSE_DAYS, IDC_DEFER_FEATURE_DAYS, IDC_DEFER_QUALITY_DAYS, IDC_PIN_RELEASE};
    const int shadeButtons[] = {IDC_PAUSE_BUTTON, IDOK, IDCANCEL};
    std::optional<PixelImage> picture;
    ASSERT_TRUE(WaitUntil([&] {
        picture = CaptureScreen(ScreenRectOf(dialog));
        if (!picture) {
            return false;
        }
        for (const int id : labels) {
            if (!HasText(*picture, ::GetDlgItem(dialog, id))) {
                return false;
            }
        }
        return HasText(*picture, ::GetDlgItem(dialog, IDOK)) && HasText(*picture, ::GetDlgItem(dialog, IDC_PIN_CHECK));
    })) << "the settings dialog was not drawn at " << dpi << " DPI";
    EXPECT_TRUE(picture->SaveBmp(pictureFile));

    // Nothing to note on this machine: the notes' place is bare background.
    EXPECT_EQ(settings.Read().notes, "");
    EXPECT_TRUE(LooksShaded(*picture, ScreenRectOf(::GetDlgItem(dialog, IDC_SETTINGS_NOTES))));

    for (const int id : labels) {
        const RECT place = ScreenRectOf(::GetDlgItem(dialog, id));
        EXPECT_TRUE(InkInside(BoundsOf(*picture, place, IsInk), place, WindowText(::GetDlgItem(dialog, id)).c_str()));
    }
    // A check box or an entry frames its text: its text ends clear of its
    // right edge and of its frame.
    for (const int id : systemControls) {
        const RECT place = ScreenRectOf(::GetDlgItem(dialog, id));
        const RECT inner{place.left + 2, place.top + 1, place.right - 2, place.bottom - 1};
        // A disabled entry's grey text too.
        const RECT ink = BoundsOf(*picture, inner, [](std::uint32_t pixel) { return Brightness(pixel) < 200; });
        EXPECT_FALSE(::IsRectEmpty(&ink)) << "no text in control " << id << " at " << dpi << " DPI";
        EXPECT_LT(ink.right, inner.right) << "the text of control " << id << " reaches its right edge at " << dpi
                                          << " DPI (cut off)";
    }
    // A shade button's caption stays inside its focus lines.
    for (const int id : shadeButtons) {
        const RECT button = ScreenRectOf(::GetDlgItem(dialog, id));
        const int band = scaled(4) + scaled(1);
        const RECT inner{button.left + band, button.top + band, button.right - band, button.bottom - band};
        EXPECT_TRUE(InkInside(BoundsOf(*picture, inner, IsInk), inner, WindowText(::GetDlgItem(dialog, id)).c_str()));
    }
    ASSERT_TRUE(settings.CloseWithEscape());
}

using E2eSettingsDisplayScale = KestravaE2eTest;

TEST_F(E2eSettingsDisplayScale, SettingsDialogIsShadedAndNoTextIsCutOffAtEachScale) {
    ASSERT_TRUE(Prepare(kFreshMachine));
    LogPixelsGuard restoreDpi;
    const struct {
        int dpi;
        const wchar_t* pictureFile;
    } kScales[] = {
        {96, L"kestrava_settings_96dpi.bmp"},
        {144, L"kestrava_settings_144dpi.bmp"},
        {192, L"kestrava_settings_192dpi.bmp"},
    };
    for (const auto& scale : kScales) {
        SCOPED_TRACE(::testing::Message() << scale.dpi << " DPI");
        ASSERT_NO_FATAL_FAILURE(CheckSettingsDialogAt(scale.dpi, scale.pictureFile));
    }
}

}  // namespace
}  // namespace kestrava::e2e
