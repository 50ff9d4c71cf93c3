// Icons and bitmaps read back through the loaders the program uses
// (LoadImage, LoadIcon) and from their raw resource data.
#include "framework/dpi.h"
#include "framework/icon.h"
#include "hidden_dialog.h"
#include "resource_bytes.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrava::test {
namespace {

HMODULE Self() { return GetModuleHandleW(nullptr); }

struct IconDestroyer {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

struct GroupEntry {
    int width;
    int height;
    int bitCount;
    int imageId;
};

// RT_GROUP_ICON: a GRPICONDIR of 6 bytes, then packed 14-byte entries.
std::vector<GroupEntry> ReadIconGroup(int id) {
    const ResourceBytes group = FindResourceBytes(RT_GROUP_ICON, id);
    std::vector<GroupEntry> entries;
    if (!group) {
        return entries;
    }
    const WORD count = group.At<WORD>(4);
    for (WORD i = 0; i < count; ++i) {
        const std::size_t at = 6 + 14u * i;
        const int width = group.At<BYTE>(at);
        const int height = group.At<BYTE>(at + 1);
        entries.push_back({width == 0 ? 256 : width, height == 0 ? 256 : height, group.At<WORD>(at + 6),
                           group.At<WORD>(at + 12)});
    }
    return entries;
}

// A 32-bit image whose alpha channel is really used: fully transparent
// corners, an opaque body and antialiased edges in between.
::testing::AssertionResult HasRealAlpha(int imageId, int size) {
    const ResourceBytes image = FindResourceBytes(RT_ICON, imageId);
    if (!image) {
        return ::testing::AssertionFailure() << "no RT_ICON " << imageId;
    }
    if (image.At<LONG>(4) != size || image.At<LONG>(8) != 2 * size || image.At<WORD>(14) != 32) {
        return ::testing::AssertionFailure() << "image " << imageId << " is not a " << size << "-pixel 32-bit bitmap";
    }
    const std::size_t pixels = image.At<DWORD>(0);
    bool transparent = false, opaque = false, partial = false;
    for (int i = 0; i < size * size; ++i) {
        const BYTE alpha = image.At<BYTE>(pixels + 4u * i + 3);
        transparent |= alpha == 0;
        opaque |= alpha == 255;
        partial |= alpha > 0 && alpha < 255;
    }
    if (!(transparent && opaque && partial)) {
        return ::testing::AssertionFailure() << "image " << imageId << " alpha: transparent " << transparent
                                             << ", opaque " << opaque << ", partial " << partial;
    }
    return ::testing::AssertionSuccess();
}

// The sizes of an icon group's images, each checked on the way to be a
// square 32-bit image that really uses its alpha channel.
std::set<int> SizesOfSquareAlphaImages(const std::vector<GroupEntry>& entries) {
    std::set<int> sizes;
    for (const GroupEntry& entry : entries) {
        SCOPED_TRACE("image of " + std::to_string(entry.width) + " pixels");
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(32, entry.bitCount);
        EXPECT_TRUE(HasRealAlpha(entry.imageId, entry.width));
        sizes.insert(entry.width);
    }
    return sizes;
}

// Loads as the shade button does and checks the size it will derive from
// the real bitmap size, and the hot spot (an icon's hot spot is its centre).
::testing::AssertionResult LoadsAtSize(int id, int requested, int expected) {
    SetLastError(0xdeadbeef);
    UniqueIcon icon(static_cast<HICON>(LoadImageW(Self(), MAKEINTRESOURCEW(id), IMAGE_ICON, requested, requested,
                                                  LR_DEFAULTCOLOR)));
    if (!icon) {
        return ::testing::AssertionFailure() << "LoadImage of icon " << id << " failed, error " << GetLastError();
    }
    ICONINFO info{};
    if (!GetIconInfo(icon.get(), &info)) {
        return ::testing::AssertionFailure() << "GetIconInfo failed";
    }
    UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
    BITMAP bitmap{};
    if (!colour || GetObjectW(colour.get(), sizeof bitmap, &bitmap) != sizeof bitmap) {
        return ::testing::AssertionFailure() << "icon " << id << " has no colour bitmap";
    }
    // The hot spot is the centre, rounded down for an odd size.
    if (static_cast<int>(info.xHotspot) != expected / 2 || static_cast<int>(info.yHotspot) != expected / 2 ||
        bitmap.bmWidth != expected || bitmap.bmHeight != expected) {
        return ::testing::AssertionFailure() << "icon " << id << " asked at " << requested << ": hot spot "
                                             << info.xHotspot << "," << info.yHotspot << ", bitmap "
                                             << bitmap.bmWidth << "x" << bitmap.bmHeight << ", wanted " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Each button icon: its 96-DPI size first (the program reads it from
// there), then the series every icon has and its own size at 125 to 200 %,
// so that the loader finds an image drawn at the size asked for.
TEST(ResourceIcons, ButtonIconsHoldTheirDesignSizeFirstAndEveryScaledSize) {
    const struct {
        int id;
        int size;
        std::set<int> scaled;  // 120, 144, 168 and 192 DPI
    } kIcons[] = {
        {IDI_ACTION, 24, {30, 36, 42, 48}},           {IDI_ACTION_HOVER, 26, {33, 39, 46, 52}},
        {IDI_STATUS_ENABLED, 28, {35, 42, 49, 56}},   {IDI_STATUS_ENABLED_HOVER, 30, {38, 45, 53, 60}},
        {IDI_STATUS_DISABLED, 28, {35, 42, 49, 56}},  {IDI_STATUS_DISABLED_HOVER, 30, {38, 45, 53, 60}},
        {IDI_HELP, 24, {30, 36, 42, 48}},             {IDI_HELP_HOVER, 24, {30, 36, 42, 48}},
    };
    const std::set<int> kSeries = {16, 20, 24, 32, 40, 48, 64};
    for (const auto& icon : kIcons) {
        SCOPED_TRACE("icon " + std::to_string(icon.id));
        const std::vector<GroupEntry> entries = ReadIconGroup(icon.id);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(icon.size, entries[0].width) << "the design size comes first";
        std::set<int> expected = kSeries;
        expected.insert(icon.size);
        expected.insert(icon.scaled.begin(), icon.scaled.end());
        const std::set<int> sizes = SizesOfSquareAlphaImages(entries);
        EXPECT_EQ(expected, sizes);
        EXPECT_EQ(expected.size(), entries.size()) << "no size twice";
        for (int size : expected) {
            EXPECT_TRUE(LoadsAtSize(icon.id, size, size));
        }

        // What the program reads and loads on this screen.
        EXPECT_EQ(icon.size, DesignSizeOfIcon(Self(), static_cast<WORD>(icon.id)));
        UniqueIcon forScreen(LoadIconForScreen(Self(), static_cast<WORD>(icon.id)));
        ICONINFO info{};
        ASSERT_TRUE(forScreen && GetIconInfo(forScreen.get(), &info));
        UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
        BITMAP bitmap{};
        ASSERT_EQ(static_cast<int>(sizeof bitmap), GetObjectW(colour.get(), sizeof bitmap, &bitmap));
        EXPECT_EQ(ScaleToSystemDpi(icon.size), bitmap.bmWidth);
    }
    EXPECT_EQ(0, DesignSizeOfIcon(Self(), 4242)) << "no such icon";
    EXPECT_EQ(0, DesignSizeOfIcon(Self(), IDB_BANNER)) << "a bitmap is no icon";
}

TEST(ResourceIcons, ApplicationIconHoldsEverySizeAndTheLoaderPicksEach) {
    const std::set<int> kSizes = {128, 72, 64, 48, 32, 24, 16};
    const std::vector<GroupEntry> entries = ReadIconGroup(IDR_MAINFRAME);
    const std::set<int> sizes = SizesOfSquareAlphaImages(entries);
    EXPECT_EQ(kSizes, sizes);
    EXPECT_EQ(kSizes.size(), entries.size());
    for (int size : kSizes) {
        SCOPED_TRACE("asked for " + std::to_string(size) + " pixels");
        EXPECT_TRUE(LoadsAtSize(IDR_MAINFRAME, size, size));
    }
    // The dialog takes its window icon with LoadIcon: the system's large size.
    EXPECT_NE(nullptr, LoadIconW(Self(), MAKEINTRESOURCEW(IDR_MAINFRAME)));
}

struct BitmapPixels {
    ResourceBytes bytes;
    LONG width = 0, height = 0;
    int bitCount = 0;

    // Top-down row y, column x; BI_RGB rows are stored bottom-up in BGR(A).
    const std::uint8_t* At(int x, int y) const {
        const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount / 8) + 3) & ~std::size_t{3};
        const std::size_t offset = bytes.At<DWORD>(0) + (height - 1 - y) * stride + static_cast<std::size_t>(x) * bitCount / 8;
        bytes.At<BYTE>(offset + bitCount / 8 - 1);  // bounds check
        return bytes.data + offset;
    }
};

BitmapPixels ReadBitmap(int id) {
    BitmapPixels bitmap;
    bitmap.bytes = FindResourceBytes(RT_BITMAP, id);
    if (bitmap.bytes) {
        bitmap.width = bitmap.bytes.At<LONG>(4);
        bitmap.height = bitmap.bytes.At<LONG>(8);
        bitmap.bitCount = bitmap.bytes.At<WORD>(14);
    }
    return bitmap;
}

TEST(ResourceBitmaps, HaveTheirSizeAndDepthInResourceAndWhenLoaded) {
    const struct {
        int id;
        LONG width, height;
        int bitCount;
    } kBitmaps[] = {{IDB_BANNER, 514, 103, 32}, {IDB_BANNER_LARGE, 1028, 206, 32}, {IDB_EMBLEM, 64, 64, 24}};
    for (const auto& want : kBitmaps) {
        SCOPED_TRACE("bitmap " + std::to_string(want.id));
        const BitmapPixels bitmap = ReadBitmap(want.id);
        ASSERT_TRUE(bitmap.bytes);
        EXPECT_EQ(want.width, bitmap.width);
        EXPECT_EQ(want.height, bitmap.height) << "bottom-up, as a picture control expects";
        EXPECT_EQ(want.bitCount, bitmap.bitCount);
        EXPECT_EQ(static_cast<DWORD>(BI_RGB), bitmap.bytes.At<DWORD>(16));

        UniqueBitmap loaded(static_cast<HBITMAP>(
            LoadImageW(Self(), MAKEINTRESOURCEW(want.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        ASSERT_TRUE(loaded);
        DIBSECTION section{};
        ASSERT_EQ(static_cast<int>(sizeof section), GetObjectW(loaded.get(), sizeof section, &section));
        EXPECT_EQ(want.width, section.dsBm.bmWidth);
        EXPECT_EQ(want.height, section.dsBm.bmHeight);
        EXPECT_EQ(want.bitCount, section.dsBm.bmBitsPixel);
    }
}

void ExpectPlainBandBehindTheLinks(HWND dialog, const BitmapPixels& banner);

double Luminance(const std::uint8_t* bgr) { return (0.0722 * bgr[0] + 0.7152 * bgr[1] + 0.2126 * bgr[2]) / 255.0; }

// Columns and first row of the banner picture behind a link of the main
// dialog, once the dialog has fitted the banner to its client width
// (keeping the picture's proportions).
struct Spot {
    int left, top, right;
};

Spot BehindLink(HWND dialog, int linkId, int pictureWidth) {
    RECT client{}, link{};
    GetClientRect(dialog, &client);
    GetWindowRect(GetDlgItem(dialog, linkId), &link);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&link), 2);
    const double scale = static_cast<double>(pictureWidth) / client.right;
    return {static_cast<int>(link.left * scale), static_cast<int>(link.top * scale),
            static_cast<int>(link.right * scale)};
}

// The links of the main dialog stand on the lower part of the banner: the
// notice link in white, "Help" and "About" in near black. Where they meet
// the picture is measured on the real dialog, since it depends on the
// dialog font. Behind them the banner must be a plain gradient, dark under
// the notice and light under the other two: in the banner and in the one
// drawn at twice the size for screens of 144 DPI and more.
TEST(ResourceBitmaps, BannerBehindTheLinksIsPlainAndCarriesTheirColours) {
    const UniqueWindow dialog = CreateHiddenDialog(FindResourceBytes(RT_DIALOG, IDD_KESTRAVA_DIALOG));
    ASSERT_TRUE(dialog);
    for (const int id : {IDB_BANNER, IDB_BANNER_LARGE}) {
        SCOPED_TRACE("bitmap " + std::to_string(id));
        ExpectPlainBandBehindTheLinks(dialog.get(), ReadBitmap(id));
    }
}

void ExpectPlainBandBehindTheLinks(HWND dialog, const BitmapPixels& banner) {
    ASSERT_TRUE(banner.bytes);
    // Both pictures have the proportions of the template's banner.
    ASSERT_EQ(banner.width * 103, banner.height * 514);
    const Spot notice = BehindLink(dialog, IDC_NOTICE_LINK, banner.width);
    const Spot help = BehindLink(dialog, IDC_HELP_LINK, banner.width);
    const Spot about = BehindLink(dialog, IDC_ABOUT_LINK, banner.width);
    const int bandTop = std::min({notice.top, help.top, about.top});
    ASSERT_GT(bandTop, banner.height / 2);
    ASSERT_LT(bandTop, banner.height);

    for (int y = bandTop; y < banner.height; ++y) {
        for (int x = 0; x + 1 < banner.width; ++x) {
            const std::uint8_t* here = banner.At(x, y);
            const std::uint8_t* top = banner.At(x, bandTop);
            const std::uint8_t* right = banner.At(x + 1, y);
            for (int c = 0; c < 3; ++c) {
                ASSERT_LE(std::abs(here[c] - top[c]), 3) << "not plain at " << x << "," << y;
                ASSERT_LE(std::abs(here[c] - right[c]), 4) << "an edge at " << x << "," << y;
            }
        }
    }
    for (int x = notice.left; x < notice.right; ++x) {
        ASSERT_LT(Luminance(banner.At(x, bandTop)), 0.35) << "too light for the white notice at x " << x;
    }
    for (int x = help.left; x < about.right; ++x) {
        ASSERT_GT(Luminance(banner.At(x, bandTop)), 0.7) << "too dark for the dark links at x " << x;
    }
}

}  // namespace
}  // namespace kestrava::test
