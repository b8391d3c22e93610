/*
 * Looks up user32's per-DPI functions once and has each public function call the found one, or the
 * system-wide call when it is missing. The lookup runs inside a function-local static, so it
 * happens only at the first call of WindowDpi, SystemMetricForDpi or WindowRectForClient.
 */
#include "win32/dpi.h"

namespace zered {

namespace {

// The entry points of user32 that appeared with Windows 10 (1607), found once.
struct DpiFunctions {
  UINT(WINAPI* dpi_for_window)(HWND) = nullptr;
  int(WINAPI* metrics_for_dpi)(int, UINT) = nullptr;
  BOOL(WINAPI* adjust_for_dpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
};

// A name that user32 does not export leaves the pointer nullptr, because GetProcAddress then
// returns null.
template <typename Function>
void Find(HMODULE module, const char* name, Function& function) {
  // GetProcAddress gives a generic pointer; the names above say what each one is.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const DpiFunctions& Functions() {
  static const DpiFunctions functions = [] {
    DpiFunctions found;
    // GetModuleHandleA does not load user32; if it is not loaded, all three pointers stay nullptr
    // and every caller falls back.
    if (HMODULE user32 = GetModuleHandleA("user32.dll")) {
      Find(user32, "GetDpiForWindow", found.dpi_for_window);
      Find(user32, "GetSystemMetricsForDpi", found.metrics_for_dpi);
      Find(user32, "AdjustWindowRectExForDpi", found.adjust_for_dpi);
    }
    return found;
  }();
  return functions;
}

}  // namespace

// MulDiv rounds, so 13 pixels at 120 dpi is 13 * 120 / 96 = 16.25, giving 16.
int ScaleToDpi(int pixels, int dpi) { return MulDiv(pixels, dpi, kLayoutDpi); }

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kLayoutDpi;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // A reading of zero or less is treated as unreadable.
  return dpi > 0 ? dpi : kLayoutDpi;
}

int WindowDpi(HWND window) {
  if (Functions().dpi_for_window != nullptr && window != nullptr) {
    const UINT dpi = Functions().dpi_for_window(window);
    // GetDpiForWindow gives 0 for an invalid window, which falls through to the system's DPI.
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

int SystemMetricForDpi(int index, int dpi) {
  if (Functions().metrics_for_dpi != nullptr) {
    return Functions().metrics_for_dpi(index, static_cast<UINT>(dpi));
  }
  return GetSystemMetrics(index);
}

RECT WindowRectForClient(SIZE client, DWORD style, DWORD ex_style, int dpi) {
  // The frame grows outward from the client rectangle at the origin, so left and top become
  // negative.
  RECT frame{0, 0, client.cx, client.cy};
  if (Functions().adjust_for_dpi != nullptr) {
    Functions().adjust_for_dpi(&frame, style, FALSE, ex_style, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  }
  return frame;
}

}  // namespace zered
