// The tooltip owner on a real tooltip window: both kinds of tool, text
// updates, and the window going with its owner object.
#include <gtest/gtest.h>

#include "framework/tooltip.h"

namespace {

using kestrava::ToolTipCtrl;

class ToolHost {
public:
    ToolHost() {
        m_parent = ::CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                     ::GetModuleHandleA(nullptr), nullptr);
        m_control = ::CreateWindowExA(0, "STATIC", "tool", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, m_parent, nullptr,
                                      ::GetModuleHandleA(nullptr), nullptr);
    }
    ~ToolHost() { ::DestroyWindow(m_parent); }
    HWND control() const { return m_control; }

private:
    HWND m_parent;
    HWND m_control;
};

int ToolCount(const ToolTipCtrl& tip) {
    return static_cast<int>(::SendMessageA(tip.Get(), TTM_GETTOOLCOUNT, 0, 0));
}

TEST(ToolTipCtrl, HoldsAWindowToolAndARectangleToolWithTheirOwnTexts) {
    ToolHost host;
    ToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(host.control(), TTS_ALWAYSTIP));
    // A popup is owned by the top-level window of the control it is made for.
    EXPECT_EQ(::GetWindow(tip.Get(), GW_OWNER), ::GetAncestor(host.control(), GA_ROOT));
    EXPECT_FALSE(tip.Create(host.control())) << "a second window for the same object";

    const RECT area{0, 0, 50, 20};
    ASSERT_TRUE(tip.AddTool(host.control(), "whole button", nullptr, 0));
    ASSERT_TRUE(tip.AddTool(host.control(), "link area", &area, 1001));
    EXPECT_EQ(ToolCount(tip), 2);

    tip.UpdateTipText(host.control(), "updated link", 1001);
    EXPECT_EQ(tip.GetText(host.control(), 1001), "updated link");
    EXPECT_EQ(tip.GetText(host.control(), 0), "whole button");
    // A tool that was never added has no text.
    EXPECT_EQ(tip.GetText(host.control(), 7), "");
}

TEST(ToolTipCtrl, TheWindowGoesWithTheObject) {
    ToolHost host;
    HWND window = nullptr;
    {
        ToolTipCtrl tip;
        ASSERT_TRUE(tip.Create(host.control()));
        window = tip.Get();
        EXPECT_TRUE(::IsWindow(window));
    }
    EXPECT_FALSE(::IsWindow(window));
}

TEST(ToolTipCtrl, DoesNothingBeforeItIsCreated) {
    ToolHost host;
    ToolTipCtrl tip;
    EXPECT_FALSE(tip.AddTool(host.control(), "text", nullptr, 0));
    EXPECT_EQ(tip.GetText(host.control(), 0), "");
    tip.RelayEvent(MSG{});
    tip.UpdateTipText(host.control(), "text", 0);
}

}  // namespace
