// What any Windows program with a window pays under Wine before it does its own work: the
// process start, the window system's first connection and the first window shown and painted.
// Shows a window of the main window's size, handles what the show queued, writes one line to
// standard error (as the program writes its failure line) and ends.
//
// Built by bench/compare_windows_build.sh with mingw-w64 and timed under Wine beside the
// program, in the same prefix, up to that line.
#include <windows.h>

#include <cstdio>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    TextOutA(dc, 10, 10, "0%", 2);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int main() {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = "WineWindowStart";
  if (RegisterClassA(&window_class) == 0) return 1;
  HWND window = CreateWindowExA(0, window_class.lpszClassName, "start", WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 433, 183, nullptr, nullptr,
                                window_class.hInstance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  std::fputs("zered: shown\n", stderr);
  std::fflush(stderr);
  DestroyWindow(window);
  return 0;
}
