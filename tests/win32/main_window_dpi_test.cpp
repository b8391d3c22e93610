// The main window follows the DPI of its monitor: created at the system's DPI, then taken by
// Windows to monitors of 144 and 192 dpi and back, as Windows tells it (WM_GETDPISCALEDSIZE for
// the size it wants there, then WM_DPICHANGED with the rectangle that makes). Under Wine, which
// never moves a window between DPIs by itself, the test sends both messages as Windows would.
// Windows then draws the frame at the new DPI as well; Wine keeps the frame of the DPI the
// window really has, so there the client area is checked through the window's size: the frame
// at the new DPI (AdjustWindowRectExForDpi) around the client area the layout gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "win32/folder_field.h"
#include "win32/main_window.h"

namespace zered {
namespace {

struct Layout {
  int dpi;
  SIZE client;
  RECT edit, send, bar;
  LONG font_height, send_font_height;  // LOGFONT heights: Tahoma 8 and 10 point
};

// The window's layout at 96 dpi and as it must look on the two monitors.
const Layout kLayouts[] = {
    {96, {507, 100}, {8, 21, 351, 42}, {365, 8, 494, 47}, {8, 60, 494, 80}, -11, -13},
    {144, {761, 150}, {12, 32, 527, 64}, {548, 12, 742, 71}, {12, 90, 741, 120}, -16, -20},
    {192, {1014, 200}, {16, 42, 702, 84}, {730, 16, 988, 94}, {16, 120, 988, 160}, -21, -27},
};

RECT RectIn(HWND parent, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

LONG FontHeight(HWND control) {
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

std::string Text(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
         std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

class MainWindowDpiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As the manifest makes the program: aware of each monitor's DPI (version 2).
    using SetContext = HANDLE(WINAPI*)(HANDLE);
    set_context_ = reinterpret_cast<SetContext>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext")));
    ASSERT_NE(set_context_, nullptr);
    old_context_ = set_context_(reinterpret_cast<HANDLE>(-4));
    // The window keeps its folder in the runner's window settings file; a file the test made
    // goes again.
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    settings_ = program;
    settings_.replace(settings_.rfind('.'), std::string::npos, ".INI");
    settings_existed_ = GetFileAttributesA(settings_.c_str()) != INVALID_FILE_ATTRIBUTES;

    window_ = std::make_unique<TMainWindow>(std::vector<std::string>{});
    ASSERT_TRUE(window_->Create(SW_SHOWNOACTIVATE)) << "no window (is there an X display?)";
    handle_ = window_->Handle();
  }

  void TearDown() override {
    window_.reset();
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    if (!settings_existed_) DeleteFileA(settings_.c_str());
    if (set_context_ != nullptr) set_context_(old_context_);
  }

  // What Windows does when the window reaches a monitor of `dpi`.
  RECT MoveToDpi(int dpi) {
    SIZE size{};
    EXPECT_TRUE(SendMessageA(handle_, WM_GETDPISCALEDSIZE, static_cast<WPARAM>(dpi),
                             reinterpret_cast<LPARAM>(&size)));
    RECT now{};
    GetWindowRect(handle_, &now);
    RECT suggested{now.left + 10, now.top + 10, now.left + 10 + size.cx, now.top + 10 + size.cy};
    SendMessageA(handle_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    return suggested;
  }

  void ExpectLayout(const Layout& expected) {
    SCOPED_TRACE(std::to_string(expected.dpi) + " dpi");
    RECT window{};
    GetWindowRect(handle_, &window);
    RECT frame{0, 0, expected.client.cx, expected.client.cy};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrA(handle_, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(GetWindowLongPtrA(handle_, GWL_EXSTYLE)),
                             static_cast<UINT>(expected.dpi));
    EXPECT_EQ(window.right - window.left, frame.right - frame.left);
    EXPECT_EQ(window.bottom - window.top, frame.bottom - frame.top);
    if (expected.dpi == static_cast<int>(GetDpiForWindow(handle_))) {
      RECT client{};
      GetClientRect(handle_, &client);
      EXPECT_EQ(client.right, expected.client.cx);
      EXPECT_EQ(client.bottom, expected.client.cy);
    }
    HWND edit = FindWindowExA(handle_, nullptr, "Edit", nullptr);
    HWND send = GetDlgItem(handle_, 102);
    HWND browse = GetDlgItem(handle_, TFolderField::kBrowseButtonId);
    HWND bar = FindWindowExA(handle_, nullptr, "TsuiProgressBar", nullptr);
    ASSERT_TRUE(edit && send && browse && bar);
    EXPECT_EQ(Text(RectIn(handle_, edit)), Text(expected.edit));
    EXPECT_EQ(Text(RectIn(handle_, send)), Text(expected.send));
    EXPECT_EQ(Text(RectIn(handle_, bar)), Text(expected.bar));
    EXPECT_EQ(FontHeight(edit), expected.font_height);
    EXPECT_EQ(FontHeight(send), expected.send_font_height);

    // The browse button, 18 pixels wide at 96 dpi, inside the field's right end, and the text
    // stops before it.
    const int button_width = MulDiv(18, expected.dpi, 96);
    const RECT field = RectIn(handle_, edit);
    const RECT button = RectIn(handle_, browse);
    EXPECT_EQ(button.right - button.left, button_width);
    EXPECT_GT(button.left, field.left);
    EXPECT_LT(button.right, field.right);
    EXPECT_GT(button.top, field.top);
    EXPECT_LT(button.bottom, field.bottom);
    EXPECT_EQ(HIWORD(SendMessageA(edit, EM_GETMARGINS, 0, 0)), button_width);
  }

  using SetContext = HANDLE(WINAPI*)(HANDLE);
  SetContext set_context_ = nullptr;
  HANDLE old_context_ = nullptr;
  std::string settings_;
  bool settings_existed_ = false;
  std::unique_ptr<TMainWindow> window_;
  HWND handle_ = nullptr;
};

TEST_F(MainWindowDpiTest, LayoutFollowsEveryMoveAndComesBackUnchanged) {
  const int start_dpi = static_cast<int>(GetDpiForWindow(handle_));
  const Layout* start = nullptr;
  for (const Layout& layout : kLayouts) {
    if (layout.dpi == start_dpi) start = &layout;
  }
  ASSERT_NE(start, nullptr) << "the Wine prefix's DPI is " << start_dpi;
  ExpectLayout(*start);

  for (const int dpi : {144, 192, 96, 192, 144}) {
    const RECT suggested = MoveToDpi(dpi);
    const Layout& layout = *std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                         [dpi](const Layout& l) { return l.dpi == dpi; });
    ExpectLayout(layout);
    // The window took the suggested rectangle.
    RECT now{};
    GetWindowRect(handle_, &now);
    EXPECT_EQ(Text(now), Text(suggested));
  }
}

}  // namespace
}  // namespace zered
