#pragma once

#include <windows.h>

namespace zered {

// Dots per inch of windows and screens, and the layout's scaling from 96 dpi. The functions that
// Windows 7 lacks (GetDpiForWindow, GetSystemMetricsForDpi, AdjustWindowRectExForDpi) are looked
// up at run time; where one is missing, the system's DPI and metrics take its place, which is
// what such a system gives the window.

inline constexpr int kLayoutDpi = 96;

// `pixels` at 96 dpi at `dpi`, rounded to the nearest pixel.
int ScaleToDpi(int pixels, int dpi);

// The system's DPI: the screen's logical pixels per inch (96 when it cannot be read).
int SystemDpi();

// The DPI of `window`'s monitor as Windows gives it to the window (GetDpiForWindow), or the
// system's where that function does not exist.
int WindowDpi(HWND window);

// GetSystemMetrics(`index`) for a window at `dpi`; the system's value where Windows cannot give
// it for another DPI (there the system does not scale a window's frame either).
int SystemMetricForDpi(int index, int dpi);

// The window rectangle around a client area of `client` with `style` and `ex_style` (no menu),
// with the frame's metrics at `dpi` where Windows gives them, the system's otherwise.
RECT WindowRectForClient(SIZE client, DWORD style, DWORD ex_style, int dpi);

}  // namespace zered
