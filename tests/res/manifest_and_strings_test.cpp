// The application manifest and the string table. This test program embeds
// the same manifest as Kestrava.exe, so its effects can be seen here too.
#include "resource_bytes.h"
#include "res/resource.h"
#include "kestrava_version.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

namespace kestrava::test {
namespace {

std::string ManifestText() {
    const ResourceBytes manifest = FindResourceBytes(RT_MANIFEST, 1);
    return manifest ? std::string(reinterpret_cast<const char*>(manifest.data), manifest.size) : std::string();
}

TEST(ResourceManifest, DeclaresIdentityElevationDpiAndSupportedSystems) {
    const std::string manifest = ManifestText();
    ASSERT_FALSE(manifest.empty()) << "no manifest resource 1";
    const char* const kItems[] = {
        R"(<assemblyIdentity type="win32" name="Kestrava.exe" version=")" KESTRAVA_VERSION_QUAD R"(" processorArchitecture="*"/>)",
        "<description>Advanced Tool to Enable or Disable Automatic Updates on Windows</description>",
        R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0" processorArchitecture="*" )"
        R"(publicKeyToken="6595b64144ccf1df" language="*")",
        R"(<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>)",
        "<dpiAware>true</dpiAware>",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10
    };
    for (const char* item : kItems) {
        EXPECT_NE(std::string::npos, manifest.find(item)) << "missing " << item;
    }
}

// What the loader made of it: Common Controls 6 bound (only its buttons
// answer BCM_GETIDEALSIZE). DPI awareness is not looked at here: Wine
// reports every process aware, whatever its manifest says.
TEST(ResourceManifest, BindsCommonControls6WhenTheProgramStarts) {
    HWND button = CreateWindowExA(0, "Button", "Enable AutoUpdate", WS_POPUP | BS_PUSHBUTTON, 0, 0, 120, 30,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, button);
    SIZE ideal{};
    EXPECT_TRUE(SendMessageA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
    EXPECT_GT(ideal.cx, 0);
    DestroyWindow(button);
}

TEST(ResourceStrings, AboutMenuItem) {
    char text[64] = {};
    EXPECT_EQ(18, LoadStringA(GetModuleHandleW(nullptr), IDS_ABOUTBOX, text, sizeof text));
    EXPECT_STREQ("&About Kestrava...", text);
}

}  // namespace
}  // namespace kestrava::test
