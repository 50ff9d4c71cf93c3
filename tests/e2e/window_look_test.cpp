// The generated background as a person sees it over time: every paint has
// new grain on the same pattern, minimising and restoring refits the banner
// and repaints the whole window, and painting a thousand times costs the
// process no GDI or USER objects.
#include <map>
#include <optional>
#include <string>

#include "tests/e2e/about_box.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/process_resources.h"
#include "tests/e2e/remote_window.h"
#include "tests/e2e/user_input.h"
#include "tests/e2e/window_checks.h"

#include "res/resource.h"

namespace kestrava::e2e {
namespace {

// A strip of bare background left of the labels, below the description:
// nothing but the window's own paint shows there.
RECT BareBackgroundOf(HWND dialog) {
    // From the client's left edge to just left of the labels, from below the
    // description to above the separator (the help button there is hidden).
    const RECT client = ClientAreaOnScreen(dialog);
    const RECT label = ScreenRectOf(::GetDlgItem(dialog, IDC_UPDATES_LABEL));
    const RECT description = ScreenRectOf(::GetDlgItem(dialog, IDC_DESCRIPTION));
    return RECT{client.left + 2, description.bottom + 4, label.left - 2, label.bottom + 60};
}

using E2eWindowLook = KestravaE2eTest;

TEST_F(E2eWindowLook, EachPaintHasNewGrainOnTheSamePattern) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    const HWND dialog = App().Dialog();
    const RECT area = BareBackgroundOf(dialog);
    ASSERT_FALSE(::IsRectEmpty(&area));

    ASSERT_TRUE(PaintNow(dialog));
    const auto first = CaptureScreen(area);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(PaintNow(dialog));
    // The window system puts a paint on the screen a moment later.
    std::optional<PixelImage> second;
    const bool changed = WaitUntil([&] {
        second = CaptureScreen(area);
        return second && second->DistanceTo(*first) > 0;
    });
    ASSERT_TRUE(second.has_value());

    EXPECT_TRUE(LooksShaded(*first, area));
    EXPECT_TRUE(LooksShaded(*second, area));
    // The grain moved...
    EXPECT_TRUE(changed) << "two paints gave the very same pixels";
    // ...on the same pattern: averaged over cells, the two pictures agree.
    const auto before = CellBrightness(*first, area, 8);
    const auto after = CellBrightness(*second, area, 8);
    ASSERT_EQ(before.size(), after.size());
    ASSERT_FALSE(before.empty());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(before[i], after[i], 2.0) << "cell " << i;
    }
}

TEST_F(E2eWindowLook, MinimiseAndRestoreRefitTheBannerAndRepaintTheWindow) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    const HWND dialog = App().Dialog();
    const HWND banner = App().Control(IDC_BANNER);

    const auto bannerFitsTheWidth = [&]() -> ::testing::AssertionResult {
        RECT client{};
        RECT picture{};
        ::GetClientRect(dialog, &client);
        ::GetClientRect(banner, &picture);
        // Bitmap 141 is 514 x 103: width and height of the fit keep that ratio.
        const LONG expectedHeight = static_cast<LONG>((103u * static_cast<unsigned>(client.right)) / 514u);
        if (picture.right == client.right && picture.bottom == expectedHeight) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "banner " << picture.right << " x " << picture.bottom
                                             << " in a client area " << client.right << " wide; expected "
                                             << client.right << " x " << expectedHeight;
    };
    EXPECT_TRUE(bannerFitsTheWidth());
    const RECT area = BareBackgroundOf(dialog);
    const auto before = CaptureScreen(area);
    ASSERT_TRUE(before.has_value());

    ASSERT_TRUE(::PostMessageW(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0));
    ASSERT_TRUE(WaitUntil([&] { return ::IsIconic(dialog) != FALSE; })) << "the window was not minimised";
    ASSERT_TRUE(::PostMessageW(dialog, WM_SYSCOMMAND, SC_RESTORE, 0));
    ASSERT_TRUE(WaitUntil([&] { return !::IsIconic(dialog) && ::IsWindowVisible(dialog); }))
        << "the window was not restored";
    ASSERT_TRUE(App().Settle());

    EXPECT_TRUE(bannerFitsTheWidth());
    // Repainted after the restore: new grain where the background is, and a
    // window that looks drawn everywhere.
    std::optional<PixelImage> after;
    EXPECT_TRUE(WaitUntil([&] {
        after = CaptureScreen(area);
        return after && after->DistanceTo(*before) > 0 && LooksShaded(*after, area);
    })) << "the background was not painted again after the restore";
    const auto whole = CaptureScreen(ScreenRectOf(dialog));
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(HasText(*whole, App().Control(IDC_DESCRIPTION)));
    EXPECT_TRUE(HasText(*whole, App().Control(IDC_ACTION_BUTTON)));
    EXPECT_TRUE(LooksShaded(*whole, area));
}

struct ObjectCounts {
    unsigned long gdi = 0;
    unsigned long user = 0;
};

// A paint that leaks leaves an object or more for every few paints, in
// every batch of paints. The window system itself makes or frees one now and
// then, at moments of its own (Wine: a cached window context, a colour
// space, a region; seen up to 3), and the program may make some once while
// the paints go on (one 32-bit run grew by 10 in one batch, never again in
// the next run): that lands in one batch, not in every one.
constexpr long kNoise = 10;

long Growth(unsigned long before, unsigned long after) {
    return static_cast<long>(after) - static_cast<long>(before);
}

::testing::AssertionResult ReadObjectCounts(const KestravaApp& app, ObjectCounts& counts) {
    const auto gdi = GdiObjectCount(app.Process());
    const auto user = UserObjectCount(app.Process(), app.ProcessId());
    if (!gdi || !user) {
        return ::testing::AssertionFailure() << "the program's object counts cannot be read";
    }
    counts = ObjectCounts{*gdi, *user};
    return ::testing::AssertionSuccess();
}

// The pointer away from every window of the program and no tip showing, so
// that nothing but the paints can make or free objects meanwhile.
::testing::AssertionResult ParkPointer(const KestravaApp& app) {
    if (!MovePointerTo(POINT{0, 0})) {
        return ::testing::AssertionFailure() << "the pointer could not be moved";
    }
    const bool tipsHidden = WaitUntil([&] {
        for (HWND window : TopLevelWindowsOf(app.ProcessId())) {
            if (ClassNameOf(window) == "tooltips_class32" && ::IsWindowVisible(window)) {
                return false;
            }
        }
        return true;
    });
    if (!tipsHidden) {
        return ::testing::AssertionFailure() << "a tip stays shown with the pointer away";
    }
    return app.Settle();
}

::testing::AssertionResult PaintTimes(HWND window, int times) {
    for (int i = 0; i < times; ++i) {
        if (!PaintNow(window)) {
            return ::testing::AssertionFailure() << "paint " << i << " did not happen";
        }
    }
    return ::testing::AssertionSuccess();
}

// The kinds of GDI object whose number changed, where the GDI table can be
// read: "font +1000, DC -1".
std::string KindsChanged(const std::optional<std::map<unsigned, DWORD>>& before,
                         const std::optional<std::map<unsigned, DWORD>>& after) {
    if (!before || !after) {
        return "(the kinds cannot be read)";
    }
    std::map<unsigned, long> change;
    for (const auto& [kind, count] : *after) {
        change[kind] += static_cast<long>(count);
    }
    for (const auto& [kind, count] : *before) {
        change[kind] -= static_cast<long>(count);
    }
    std::string text;
    for (const auto& [kind, delta] : change) {
        if (delta != 0) {
            text += (text.empty() ? "" : ", ") + GdiKindName(kind) + (delta > 0 ? " +" : " ") + std::to_string(delta);
        }
    }
    return text.empty() ? "(no kind changed)" : text;
}

struct BatchGrowth {
    long gdi = 0;
    long user = 0;
    std::string kinds;  // which kinds of GDI object changed
};

::testing::AssertionResult PaintBatch(const KestravaApp& app, HWND window, int paints, BatchGrowth& growth) {
    ObjectCounts start;
    if (auto read = ReadObjectCounts(app, start); !read) {
        return read;
    }
    const auto kindsBefore = GdiObjectsByKind(app.Process());
    if (auto painted = PaintTimes(window, paints); !painted) {
        return painted;
    }
    ObjectCounts after;
    if (auto read = ReadObjectCounts(app, after); !read) {
        return read;
    }
    growth = BatchGrowth{Growth(start.gdi, after.gdi), Growth(start.user, after.user),
                         KindsChanged(kindsBefore, GdiObjectsByKind(app.Process()))};
    return ::testing::AssertionSuccess();
}

// Ten paints first (they may make what the system keeps for later ones),
// then two batches of five hundred: a count that grew in both is a leak.
void ExpectThousandPaintsCostNoObjects(const KestravaApp& app, HWND window, const char* whose) {
    ASSERT_TRUE(PaintTimes(window, 10));
    BatchGrowth first;
    BatchGrowth second;
    ASSERT_TRUE(PaintBatch(app, window, 500, first));
    ASSERT_TRUE(PaintBatch(app, window, 500, second));
    EXPECT_FALSE(first.gdi >= kNoise && second.gdi >= kNoise)
        << "GDI objects of " << whose << " paints grew by " << first.gdi << " (" << first.kinds << "), then by "
        << second.gdi << " (" << second.kinds << ") in two batches of 500";
    EXPECT_FALSE(first.user >= kNoise && second.user >= kNoise)
        << "USER objects of " << whose << " paints grew by " << first.user << ", then by " << second.user
        << " in two batches of 500";
}

TEST_F(E2eWindowLook, AThousandPaintsCostNoObjects) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));

    ASSERT_TRUE(ParkPointer(App()));
    ASSERT_NO_FATAL_FAILURE(ExpectThousandPaintsCostNoObjects(App(), App().Dialog(), "the main dialog's"));

    HWND box = nullptr;
    ASSERT_TRUE(OpenAboutBoxFromLink(App(), box));
    ASSERT_TRUE(ParkPointer(App()));
    ASSERT_NO_FATAL_FAILURE(ExpectThousandPaintsCostNoObjects(App(), box, "the About box's"));
    ASSERT_TRUE(CloseAboutBox(App(), box, AboutBoxClose::EscapeKey));
}

}  // namespace
}  // namespace kestrava::e2e
