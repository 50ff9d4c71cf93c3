// The two dialog templates as the dialog manager reads them: header, font
// and every control in tab order, then the dialogs actually built from them.
#include "dialog_template.h"
#include "hidden_dialog.h"
#include "res/resource.h"

#include "kestrava_settings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kestrava::test {
namespace {

// Controls listed with WS_CHILD alone are in the template but start hidden.
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
constexpr DWORD kMainDialogStyle =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_FIXEDSYS;
// Checks the combined flags against a literal: the high word 0x90CA holds the window styles, the
// low word 0x08C8 the dialog styles DS_CENTER, DS_MODALFRAME, DS_SETFONT and DS_FIXEDSYS.
static_assert(kMainDialogStyle == 0x90CA08C8, "the main dialog's style as one number");

// One item of a template, in the form the parser returns it. Position and size are in dialog
// units, not pixels.
struct ExpectedControl {
    std::int32_t id;
    const wchar_t* windowClass;
    const wchar_t* text;  // nullptr: our own wording, only required to be there
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

const wchar_t kDescription[] =
    L"Windows Automatic Update is often annoying and disturbing. This tool helps you to Disable it "
    L"quickly and easily. You can always Enable it anytime with just a click.";

// The rows are compared with the template by index, so their order is the tab order and moving a
// control in the template means moving its row. WS_GROUP on the Enable radio button starts a group
// that Disable, without it, belongs to, which makes the two exclude each other. "#141" is how the
// parser writes a bitmap given by its resource number.
const ExpectedControl kMainDialogControls[] = {
    {IDC_ACTION_BUTTON, L"Button", L"Enable AutoUpdate", kShown | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 117, 179, 109, 26},
    {IDC_CLOSE_BUTTON, L"Button", L"Close", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 173, 26, 20},
    {IDC_UPDATES_LABEL, L"Static", L"Automatic Updates:", kShown | WS_GROUP | SS_RIGHT, WS_EX_RIGHT, 23, 106, 77, 9},
    {IDC_HELP_BUTTON, L"Button", L"", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 6, 138, 23, 19},
    {IDC_APPLY_TO_LABEL, L"Static", L"Apply to User:", WS_CHILD | WS_GROUP | SS_RIGHT, WS_EX_RIGHT, 23, 154, 77, 8},
    {IDC_HELP_TEXT, L"Static", L"Click here for more detailed help", WS_CHILD | WS_GROUP | SS_LEFT, 0, 0, 206, 144, 8},
    {IDC_DESCRIPTION, L"Static", kDescription, kShown | WS_GROUP | SS_LEFT, 0, 7, 69, 327, 26},
    {IDC_BANNER, L"Static", L"#141", kShown | SS_BITMAP, 0, 0, 0, 343, 63},
    {IDC_SETTINGS_LINK, L"Static", L"Settings", kShown | WS_GROUP | SS_LEFT, 0, 252, 53, 31, 10},
    {IDC_HELP_LINK, L"Static", L"Help", kShown | WS_GROUP | SS_LEFT, 0, 287, 53, 22, 10},
    {IDC_ABOUT_LINK, L"Static", L"About", kShown | WS_GROUP | SS_LEFT, 0, 314, 53, 22, 10},
    {IDC_NOTICE_LINK, L"Static", L"", kShown | WS_GROUP | SS_LEFT, 0, 6, 53, 189, 10},
    {IDC_ENABLE_RADIO, L"Button", L"Enable", kShown | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 117, 105, 40, 9},
    {IDC_DISABLE_RADIO, L"Button", L"Disable", kShown | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 166, 105, 36, 9},
    {IDC_NO_RESTART_CHECK, L"Button", L"Do not Restart after Installing Updates if Users are Logged in",
     kShown | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 118, 143, 207, 13},
    {IDC_OPTIONS_LABEL, L"Static", L"AutoUpdate Options:", kShown | WS_GROUP | SS_RIGHT, WS_EX_RIGHT, 23, 127, 77, 8},
    {-1, L"Static", L"", kShown | SS_ETCHEDHORZ, 0, 10, 168, 322, 1},
    {IDC_OPTIONS_COMBO, L"ComboBox", L"", kShown | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN, 0, 117, 124, 208, 14},
    {IDC_STATUS_BUTTON, L"Button", L"", kShown | WS_TABSTOP | BS_PUSHBUTTON, 0, 305, 180, 27, 22},
};

// The id -1 occurs three times here, so an id could not serve as the key to find a control; the
// index does.
const ExpectedControl kAboutDialogControls[] = {
    {-1, L"Static", L"#142", kShown | SS_BITMAP, 0, 29, 44, 43, 39},
    {IDC_ABOUT_HEADING, L"Static", L"Kestrava v3.0", kShown | WS_GROUP | SS_LEFT | SS_NOPREFIX, 0, 40, 12, 165, 11},
    {IDC_ABOUT_RIGHTS, L"Static", nullptr, kShown | WS_GROUP | SS_LEFT, 0, 8, 119, 193, 8},
    {IDC_ABOUT_AUTHOR, L"Static", nullptr, kShown | WS_GROUP | SS_LEFT | SS_NOPREFIX, 0, 93, 54, 98, 8},
    {IDC_ABOUT_WEBLINK, L"Static", KESTRAVA_WEB_HOST_W, kShown | WS_GROUP | SS_LEFT | SS_NOPREFIX, 0, 93, 84, 98, 8},
    {-1, L"Static", L"", kShown | SS_ETCHEDHORZ, 0, 0, 109, 234, 1},
    {IDC_ABOUT_EMAIL, L"Static", nullptr, kShown | WS_GROUP | SS_LEFT | SS_NOPREFIX, 0, 93, 64, 122, 8},
    {-1, L"Static", L"", kShown | SS_ETCHEDHORZ, 0, 0, 32, 234, 1},
};

// What one run of the parameterized tests expects of a dialog. cx and cy are dialog units, while
// pictureWidth and pictureHeight are pixels measured on the built window. A null caption stands
// for KESTRAVA_DIALOG_CAPTION.
struct DialogCase {
    const char* name;
    int id;
    WORD language;
    DWORD style;
    DWORD exStyle;
    short cx, cy;
    const wchar_t* caption;
    WORD fontWeight;
    const ExpectedControl* controls;
    // The pointer in controls does not carry the array's length, so both must be taken from the
    // same array.
    std::size_t controlCount;
    // The picture control sizes itself to its bitmap; the dialog code
    // measures it there (the banner) or relies on it (the emblem).
    LONG pictureWidth, pictureHeight;
};

// Widens each char by itself without decoding, so the text has to be plain ASCII.
std::wstring Widen(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// The banner shows why the picture size is listed apart: its template row says 343 by 63 dialog
// units, but the finished control must measure 514 by 103 pixels. Language 0 is the neutral
// language.
const DialogCase kDialogs[] = {
    {"MainDialog", IDD_KESTRAVA_DIALOG, 0, kMainDialogStyle, WS_EX_APPWINDOW, 343, 217, nullptr, 0, kMainDialogControls, std::size(kMainDialogControls), 514, 103},
    {"AboutDialog", IDD_ABOUTBOX, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS,
     0, 235, 133, L"About Kestrava", FW_NORMAL, kAboutDialogControls, std::size(kAboutDialogControls), 64, 64},
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// DialogCase. It makes a failure show the dialog's name instead of the struct's raw bytes.
void PrintTo(const DialogCase& dialog, std::ostream* os) { *os << dialog.name; }

class ResourceDialogTest : public ::testing::TestWithParam<DialogCase> {
protected:
    // GetParam is valid only while a parameterized test runs, so the bytes are looked up inside
    // each test and not in shared setup.
    static ResourceBytes Bytes() { return FindResourceBytes(RT_DIALOG, GetParam().id, GetParam().language); }
};

TEST_P(ResourceDialogTest, HeaderAndFontAreAsLaidOut) {
    const DialogCase& expected = GetParam();
    const ResourceBytes bytes = Bytes();
    // Stops here if the template is missing, since the parser would have nothing to read.
    ASSERT_TRUE(bytes) << "template " << expected.id << " in language " << expected.language;
    const DialogTemplate dialog = ParseDialogTemplateEx(bytes);

    EXPECT_EQ(expected.style, dialog.style);
    EXPECT_EQ(expected.exStyle, dialog.exStyle);
    EXPECT_EQ(0, dialog.x);
    EXPECT_EQ(0, dialog.y);
    EXPECT_EQ(expected.cx, dialog.cx);
    EXPECT_EQ(expected.cy, dialog.cy);
    EXPECT_EQ(L"", dialog.menu);
    EXPECT_EQ(L"", dialog.windowClass);
    // The caption macro is a narrow string and has to be widened before it can be compared with
    // the template's text.
    const std::wstring caption = expected.caption ? expected.caption : Widen(KESTRAVA_DIALOG_CAPTION);
    EXPECT_EQ(caption, dialog.caption);
    EXPECT_EQ(8, dialog.pointSize);
    EXPECT_EQ(expected.fontWeight, dialog.weight);
    EXPECT_EQ(0, dialog.italic);
    EXPECT_EQ(DEFAULT_CHARSET, dialog.charset);
    EXPECT_EQ(L"MS Shell Dlg", dialog.typeface);
}

TEST_P(ResourceDialogTest, ControlsAreInTabOrderWithTheirStylesAndPlaces) {
    const DialogCase& expected = GetParam();
    const DialogTemplate dialog = ParseDialogTemplateEx(Bytes());
    // Must be an ASSERT: with fewer items than rows the loop below would index past the end of
    // dialog.items.
    ASSERT_EQ(expected.controlCount, dialog.items.size());
    for (std::size_t i = 0; i < expected.controlCount; ++i) {
        const ExpectedControl& want = expected.controls[i];
        const DialogItem& got = dialog.items[i];
        // The checks in the loop go on after a failure, so each message needs to say which control
        // it is about.
        SCOPED_TRACE("control #" + std::to_string(i) + ", id " + std::to_string(want.id));
        EXPECT_EQ(want.id, got.id);
        // The parser gives predefined classes their canonical names, so it does not matter whether
        // the template stores an atom or a name.
        EXPECT_EQ(want.windowClass, got.windowClass);
        if (want.text) {
            EXPECT_EQ(want.text, got.text);
        } else {
            // The wording is left open here, but a control that lost its text still fails.
            EXPECT_FALSE(got.text.empty());
        }
        // Styles are sets of bits, and the decimal numbers GoogleTest prints would hide which one
        // differs.
        EXPECT_EQ(want.style, got.style) << std::hex << "want 0x" << want.style << ", got 0x" << got.style;
        EXPECT_EQ(want.exStyle, got.exStyle);
        EXPECT_EQ(want.x, got.x);
        EXPECT_EQ(want.y, got.y);
        EXPECT_EQ(want.cx, got.cx);
        EXPECT_EQ(want.cy, got.cy);
    }
}

// Callback for EnumChildWindows: result carries the address of the caller's HWND, and returning
// FALSE ends the search at the first match.
BOOL CALLBACK FindPicture(HWND child, LPARAM result) {
    // The low bits of a static control's style are a number, not separate flags, so they are
    // masked and compared whole. SS_RIGHT is 2 and SS_BITMAP is 14, and a plain bit test would
    // take one for the other.
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
        *reinterpret_cast<HWND*>(result) = child;
        return FALSE;
    }
    return TRUE;
}

TEST_P(ResourceDialogTest, DialogManagerBuildsItAndThePictureTakesTheBitmapSize) {
    const DialogCase& expected = GetParam();
    // A marker: if the failure message shows this number, no call has set an error code since.
    SetLastError(0xdeadbeef);
    const UniqueWindow dialog = CreateHiddenDialog(Bytes());
    ASSERT_TRUE(dialog) << "error " << GetLastError();

    // Stays null if no child has the bitmap style, which the assertion after the search reports.
    HWND picture = nullptr;
    EnumChildWindows(dialog.get(), FindPicture, reinterpret_cast<LPARAM>(&picture));
    ASSERT_NE(nullptr, picture);
    // A client rectangle starts at 0, 0, so right and bottom are the width and height. For the
    // about box they must be 64 by 64, although its template row says 43 by 39 dialog units.
    RECT client{};
    ASSERT_TRUE(GetClientRect(picture, &client));
    EXPECT_EQ(expected.pictureWidth, client.right);
    EXPECT_EQ(expected.pictureHeight, client.bottom);
}

// Runs each test once per entry of kDialogs and ends its name with the entry's name, as in
// HeaderAndFontAreAsLaidOut/MainDialog. These names must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Templates, ResourceDialogTest, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<DialogCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kestrava::test
