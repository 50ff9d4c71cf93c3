// The background paint of the main window against its two parts done alone,
// on a real window under Wine (or Windows):
//   paint:        what the dialogs do on WM_PAINT (ShadeBackgroundPaint): a
//                 new kind-7 pattern generated and written through the
//                 palette into the dialog's kept 32-bit DIB section, copied
//                 to the window with one BitBlt (in a GetDC/ReleaseDC of its
//                 own, as a paint is in BeginPaint/EndPaint);
//   generate:     only the pattern generated into a buffer of that size;
//   ready BitBlt: only the copy of a memory bitmap prepared once.
// The goal is a paint that costs little more than generate + ready BitBlt.
// For comparison, in the same run, the paint as it was before the dialogs
// kept their buffer: a packed palette bitmap generated, a memory context and
// compatible bitmap made, the bitmap drawn into it (SetDIBitsToDevice) and
// copied with BitBlt, everything made and freed on every paint.
// Each is timed over many repetitions in interleaved rounds; the best
// round's time per paint is reported in microseconds, then the ratios:
//   paint:        the paint into a window context held throughout (what a
//                 WM_PAINT does between BeginPaint and EndPaint), against
//   generate, ready: the pattern alone, and the BitBlt of a ready bitmap;
//   paint+GetDC:  the same paint in a GetDC/ReleaseDC of its own;
//   section:      the BitBlt of the kept section alone;
//   old paint:    the paint with everything made and freed each time (in
//                 its own GetDC/ReleaseDC), and old/new against paint+GetDC.
//
//   paint_benchmark.exe [rounds]     (inside tests/wine-session.sh)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/shade_background_paint.h"
#include "framework/gdi.h"
#include "shade/palette_bitmap.h"
#include "shade/shade_patterns.h"

namespace {

using kestrava::Bitmap;
using kestrava::MemoryDC;
using kestrava::SelectObjectGuard;
using kestrava::WindowDC;

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

template <typename Paint>
double SecondsPerPaint(int repetitions, Paint paint) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < repetitions; ++i) paint();
    GdiFlush();
    QueryPerformanceCounter(&end);
    return Seconds(start, end) / repetitions;
}

// The paint as it was: everything made and freed on every paint.
void PerPaintObjectsPaint(HWND window, CPaletteBitmap& background, int w, int h) {
    WindowDC dc(window);
    FillShadeBackground(background, SHADE_BEVEL, w, h);
    MemoryDC memory(dc.Get());
    Bitmap surface(CreateCompatibleBitmap(dc.Get(), w, h));
    SelectObjectGuard selected(memory.Get(), surface.Get());
    background.Draw(memory.Get(), 0, 0);
    BitBlt(dc.Get(), 0, 0, w, h, memory.Get(), 0, 0, SRCCOPY);
}

struct Result {
    double paint = 1e9, generate = 1e9, ready = 1e9, perPaintObjects = 1e9;
    // Where a paint goes: the same paint on a context held throughout (no
    // GetDC/ReleaseDC around it), and the BitBlt of the kept section alone.
    double paintHeldDc = 1e9, sectionBlt = 1e9;
};

Result Measure(HWND window, int w, int h, int rounds) {
    WindowDC windowDc(window);
    HDC dc = windowDc.Get();
    MemoryDC readyMemory(dc);
    Bitmap readySurface(CreateCompatibleBitmap(dc, w, h));
    SelectObjectGuard readySelected(readyMemory.Get(), readySurface.Get());
    CPaletteBitmap background;
    FillShadeBackground(background, SHADE_BEVEL, w, h);
    background.Draw(readyMemory.Get(), 0, 0);
    std::vector<std::uint8_t> rows(std::size_t(background.GetRowBytes()) * std::size_t(h));
    const ShadeRows generated{rows.data(), std::size_t(background.GetRowBytes()), w, h};
    kestrava::ShadeBackgroundPaint paint;

    // About a tenth of a second per measurement and round.
    const int repetitions = std::max(3, int(20'000'000 / (std::max(w * h, 1) * 10)));
    Result best;
    for (int round = 0; round < rounds; ++round) {
        best.paint = std::min(best.paint, SecondsPerPaint(repetitions, [&] {
                                  WindowDC paintDc(window);
                                  paint.Paint(paintDc.Get(), SHADE_BEVEL, w, h);
                              }));
        best.generate = std::min(best.generate, SecondsPerPaint(repetitions, [&] {
                                     FillShadeRows(generated, SHADE_BEVEL);
                                 }));
        best.ready = std::min(best.ready, SecondsPerPaint(repetitions, [&] {
                                  BitBlt(dc, 0, 0, w, h, readyMemory.Get(), 0, 0, SRCCOPY);
                              }));
        best.paintHeldDc = std::min(best.paintHeldDc, SecondsPerPaint(repetitions, [&] {
                                        paint.Paint(dc, SHADE_BEVEL, w, h);
                                    }));
        best.sectionBlt = std::min(best.sectionBlt, SecondsPerPaint(repetitions, [&] {
                                       BitBlt(dc, 0, 0, w, h, paint.Buffer().Context(), 0, 0, SRCCOPY);  // the kept section
                                   }));
        best.perPaintObjects = std::min(best.perPaintObjects, SecondsPerPaint(repetitions, [&] {
                                            PerPaintObjectsPaint(window, background, w, h);
                                        }));
    }
    return best;
}

LRESULT CALLBACK BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
        ValidateRect(window, nullptr);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = BenchWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KestravaPaintBenchmark";
    RegisterClassA(&windowClass);

    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    // The main dialog's client area at 96 DPI, and a window filling the screen.
    const int sizes[][2] = {{515, 353}, {screenW, screenH}};

    std::printf("%-12s %9s %9s %9s %18s %14s %12s %14s %12s\n", "client", "paint", "generate", "ready", "paint/(gen+ready)",
                "paint+GetDC", "section", "old paint", "old/new");
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Kestrava paint benchmark", WS_POPUP | WS_VISIBLE,
                                      0, 0, w, h, nullptr, nullptr, windowClass.hInstance, nullptr);
        if (window == nullptr) {
            std::printf("cannot create a %d x %d window\n", w, h);
            return 1;
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        const Result r = Measure(window, w, h, rounds);
        char client[32];
        std::snprintf(client, sizeof client, "%dx%d", w, h);
        std::printf("%-12s %9.1f %9.1f %9.1f %18.2f %14.1f %12.1f %14.1f %12.1f\n", client, r.paintHeldDc * 1e6,
                    r.generate * 1e6, r.ready * 1e6, r.paintHeldDc / (r.generate + r.ready), r.paint * 1e6,
                    r.sectionBlt * 1e6, r.perPaintObjects * 1e6, r.perPaintObjects / r.paint);
        DestroyWindow(window);
    }
    return 0;
}
