// A console tool for the end-to-end tests under Wine: it reads and answers the program's windows
// from outside, as a person at the screen would.
//
//   window_probe box [seconds]    waits for a message box, prints its title and its text on two
//                                 lines, presses its OK button; exit code 1 when none appears
//   window_probe close [seconds]  asks the main window ("TForm1") to close; 1 when none is there
//   window_probe layout [seconds] prints the main window's DPI ("dpi N"), its client area
//                                 ("client W H") and one line per control ("control CLASS ID
//                                 LEFT TOP RIGHT BOTTOM" in client coordinates, in Z order)
//   window_probe press            presses the Send button as a click does
//   window_probe shot FILE        copies the main window's client area from the screen into
//                                 FILE, a 24-bit BMP
//   window_probe frame FILE       the same with the whole window, its frame and caption too
// Before the command, "--desktop NAME" makes the probe look in that desktop (one that Wine's
// explorer /desktop=NAME made) instead of the default one.
// The probe sees the screen in physical pixels: it declares itself aware of the DPI, so that
// Windows does not translate what it reads to 96 dpi.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Found {
  HWND window = nullptr;
};

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(window, text.data(), length + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

BOOL CALLBACK FindMessageBox(HWND window, LPARAM data) {
  if (!IsWindowVisible(window) || ClassOf(window) != "#32770") return TRUE;
  reinterpret_cast<Found*>(data)->window = window;
  return FALSE;
}

// The box's message: the text of its Static child that is not the icon.
std::string MessageOf(HWND box) {
  std::string message;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == "Static" && GetWindowTextLengthA(child) > 0) message = TextOf(child);
  }
  return message;
}

template <typename Find>
HWND WaitFor(Find find, int seconds) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  for (;;) {
    if (HWND window = find()) return window;
    if (GetTickCount64() >= deadline) return nullptr;
    Sleep(50);
  }
}

// The main window once it is shown, so laid out, and has handled what was sent to it before.
HWND MainWindow(int seconds) {
  HWND main_window = WaitFor(
      [] {
        HWND found = FindWindowA("TForm1", nullptr);
        return found != nullptr && IsWindowVisible(found) ? found : nullptr;
      },
      seconds);
  DWORD_PTR ignored = 0;
  if (main_window != nullptr) {
    SendMessageTimeoutA(main_window, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &ignored);
  }
  return main_window;
}

template <typename Function>
Function User32Function(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

void BecomeDpiAware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (auto set_context = User32Function<SetContext>("SetProcessDpiAwarenessContext")) {
    if (set_context(reinterpret_cast<HANDLE>(-4))) return;  // per monitor, version 2
  }
  SetProcessDPIAware();
}

BOOL CALLBACK PrintControl(HWND control, LPARAM parent) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, reinterpret_cast<HWND>(parent), reinterpret_cast<POINT*>(&rect), 2);
  std::printf("control %s %d %ld %ld %ld %ld\n", ClassOf(control).c_str(), GetDlgCtrlID(control),
              rect.left, rect.top, rect.right, rect.bottom);
  return TRUE;
}

int PrintLayout(HWND main_window) {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  const auto dpi_for_window = User32Function<DpiForWindow>("GetDpiForWindow");
  std::printf("dpi %u\n", dpi_for_window != nullptr ? dpi_for_window(main_window) : 0U);
  RECT client{};
  GetClientRect(main_window, &client);
  std::printf("client %ld %ld\n", client.right, client.bottom);
  EnumChildWindows(main_window, &PrintControl, reinterpret_cast<LPARAM>(main_window));
  return 0;
}

// The client area (or the whole window) as the screen shows it, written bottom row first as
// BMP files keep it.
int Shoot(HWND main_window, const char* file, bool whole_window) {
  RedrawWindow(main_window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(500);
  RECT area{};
  GetClientRect(main_window, &area);
  MapWindowPoints(main_window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  if (whole_window) GetWindowRect(main_window, &area);
  const POINT origin{area.left, area.top};
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3U;
  const DWORD image_size = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;  // "BM"
  header.bfOffBits = sizeof header + sizeof info.bmiHeader;
  header.bfSize = header.bfOffBits + image_size;
  info.bmiHeader.biSizeImage = image_size;
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), image_size);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return out.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  BecomeDpiAware();
  if (argc > 2 && std::strcmp(argv[1], "--desktop") == 0) {
    const char* name = argv[2];
    // It appears when explorer has started, which may be after the probe.
    HDESK desktop = nullptr;
    for (int tries = 0; desktop == nullptr && tries < 300; ++tries) {
      desktop = OpenDesktopA(name, 0, FALSE, GENERIC_ALL);
      if (desktop == nullptr) Sleep(100);
    }
    if (desktop == nullptr || !SetThreadDesktop(desktop)) return 1;
    argc -= 2;
    argv += 2;
  }
  const std::string command = argc > 1 ? argv[1] : "";
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
  if (command == "box") {
    HWND box = WaitFor(
        [] {
          Found found;
          EnumWindows(&FindMessageBox, reinterpret_cast<LPARAM>(&found));
          return found.window;
        },
        seconds);
    if (box == nullptr) return 1;
    std::printf("%s\n%s\n", TextOf(box).c_str(), MessageOf(box).c_str());
    std::fflush(stdout);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
  }
  if (command == "close") {
    HWND main_window = MainWindow(seconds);
    if (main_window == nullptr) return 1;
    PostMessageA(main_window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == "layout") {
    HWND main_window = MainWindow(seconds);
    return main_window != nullptr ? PrintLayout(main_window) : 1;
  }
  if (command == "press") {
    HWND main_window = MainWindow(30);
    HWND send = main_window != nullptr ? GetDlgItem(main_window, 102) : nullptr;
    if (send == nullptr) return 1;
    PostMessageA(main_window, WM_COMMAND, MAKEWPARAM(102, BN_CLICKED),
                 reinterpret_cast<LPARAM>(send));
    return 0;
  }
  if ((command == "shot" || command == "frame") && argc > 2) {
    HWND main_window = MainWindow(30);
    return main_window != nullptr ? Shoot(main_window, argv[2], command == "frame") : 1;
  }
  std::fprintf(stderr, "usage: window_probe box|close|layout [seconds], press, shot|frame FILE\n");
  return 2;
}
