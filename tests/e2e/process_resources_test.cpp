// The soak's instruments: each count must see objects come and go, or a
// flat count in the soak would prove nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "common/win32_handles.h"
#include "tests/e2e/process_resources.h"

namespace kestrava::e2e {
namespace {

constexpr DWORD kObjects = 40;

ProcessResources CountSelf() {
    return ReadProcessResources(::GetCurrentProcess(), ::GetCurrentProcessId());
}

// The first count, event and brush make the process set up things of its
// own (GDI's stock objects, ntdll's handles); only then are counts stable.
class ProcessResourceCount : public ::testing::Test {
protected:
    void SetUp() override {
        ::DeleteObject(::CreateSolidBrush(RGB(1, 2, 3)));
        const KernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        static_cast<void>(CountSelf());
    }
};

TEST_F(ProcessResourceCount, KernelHandleCountSeesHandlesComeAndGo) {
    const ProcessResources before = CountSelf();
    ASSERT_TRUE(before.kernelHandles.has_value()) << before;
    std::vector<KernelHandle> events;
    for (DWORD i = 0; i < kObjects; ++i) {
        events.emplace_back(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    }
    const ProcessResources holding = CountSelf();
    events.clear();
    const ProcessResources after = CountSelf();
    EXPECT_EQ(*holding.kernelHandles, *before.kernelHandles + kObjects);
    EXPECT_EQ(*after.kernelHandles, *before.kernelHandles);
}

TEST_F(ProcessResourceCount, GdiTableCountSeesObjectsComeAndGo) {
    const ProcessResources before = CountSelf();
    ASSERT_TRUE(before.gdiTableEntries.has_value()) << before;
    std::vector<HBRUSH> brushes;
    for (DWORD i = 0; i < kObjects; ++i) {
        brushes.push_back(::CreateSolidBrush(RGB(i, 0, 0)));
    }
    const ProcessResources holding = CountSelf();
    for (HBRUSH brush : brushes) {
        ::DeleteObject(brush);
    }
    const ProcessResources after = CountSelf();
    EXPECT_EQ(*holding.gdiTableEntries, *before.gdiTableEntries + kObjects);
    EXPECT_EQ(*after.gdiTableEntries, *before.gdiTableEntries);
}

TEST_F(ProcessResourceCount, HeapBlockCountSeesBlocksComeAndGo) {
    const std::optional<DWORD> before = CountOwnHeapBlocks();
    ASSERT_TRUE(before.has_value());
    std::vector<void*> blocks;
    for (DWORD i = 0; i < kObjects; ++i) {
        blocks.push_back(::HeapAlloc(::GetProcessHeap(), 0, 100));
    }
    const std::optional<DWORD> holding = CountOwnHeapBlocks();
    for (void* block : blocks) {
        ::HeapFree(::GetProcessHeap(), 0, block);
    }
    const std::optional<DWORD> after = CountOwnHeapBlocks();
    ASSERT_TRUE(holding && after);
    // The vector's own buffer is one more block while it holds them.
    EXPECT_GE(*holding, *before + kObjects);
    EXPECT_LE(*holding, *before + kObjects + 1);
    EXPECT_EQ(*after, *before + 1);
}

}  // namespace
}  // namespace kestrava::e2e
